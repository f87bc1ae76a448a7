#include "ppd/PPDX.h"

#include <cstring>
#include <new>

#include "ppd/PPDFile.h"
#include "ppd/PPDStream.h"
#include "ppd/TextConverter.h"

PPDX::PPDX(CFURLRef url, CFArrayRef names) {
  Initialize();
  KeepNames(names);
  Build(url);
}

PPDX::PPDX(Settings& settings, CFURLRef url, CFArrayRef names) {
  Initialize();
  KeepNames(names);
  BuildFromSettings(settings, url);
}

PPDX::PPDX(std::unique_ptr<PPDFile> file) {
  Initialize();
  mErrors.reset(new (std::nothrow) PPDXErrors);
  mFile = std::move(file);
}

PPDX::~PPDX() {
  if (mNames) CFRelease(mNames);
}

void PPDX::Initialize() {
  mFile.reset();
  mErrors.reset();
  mFormatVersion.reset();
  mFileVersion.reset();
  mPCFileName.reset();
  mLanguageVersion.reset();
  mLanguageEncoding.reset();
  mModelName.reset();
  mConverter.reset();
  mStream = nullptr;
  mHeader = false;
  mValidName = true;
  mRefCount = 0;
}

void PPDX::KeepNames(CFArrayRef names) {
  if (names) CFRetain(names);
  if (mNames) CFRelease(mNames);
  mNames = names;
}

void PPDX::Build(CFURLRef url) {
  // Opened as its FSSpec is made: one resolution of the path and
  // one open (without blocking, a regular file only) instead of two.
  FSSpec spec{};
  int16_t fork = 0;
  if (!openURLMakeFSSpec(url, &spec, &fork)) convertURLtoFSSpec(url, &spec);
  Build(spec, fork);
}

void PPDX::Build(const FSSpec& spec, int16_t fork) {
  mErrors.reset(new (std::nothrow) PPDXErrors);
  char name[sizeof spec.name];
  size_t length = spec.name[0] < sizeof name ? spec.name[0] : sizeof name - 1;
  std::memcpy(name, spec.name + 1, length);
  name[length] = '\0';
  mFile.reset(new (std::nothrow) PPDFile(spec.vRefNum, spec.parID, name));
  if (fork && mFile) mFile->AdoptOpenFork(fork);
  else if (fork) FSClose(fork);
  CheckName();
}

void PPDX::CheckName() {
  if (!mNames) return;
  mValidName = ValidateAgainstPCFilename(mNames, mFile.get());
  KeepNames(nullptr);
}

void PPDX::Retain() { ++mRefCount; }

bool PPDX::Release() {
  if (--mRefCount > 0) return false;
  delete this;
  return true;
}

bool PPDX::IsValidPPD() const {
  if (!mHeader) return false;
  return !mErrors || !mErrors->AnyFatal();
}

void PPDX::AddError(PPDXErrorObj* error) {
  if (mErrors) mErrors->Add(error);
  else delete error;
}

void PPDX::ReportSkippedLine(const char* line, short code) {
  // A file may hold any number of such lines: past the errors kept, each is
  // only counted.
  if (mErrors && !mErrors->Keeps(false)) {
    mErrors->CountNotKept();
    return;
  }
  PPDStream cut(line, long(std::strlen(line)));
  char keyword[kTokenSize];
  if (!NextToken(cut, keyword, kMainKeywordDelimiters, true)) keyword[0] = '\0';
  AddError(NewPPDError(code, keyword, false));
}

void PPDX::ReplaceValue(std::unique_ptr<CString>& value, const char* text) {
  value.reset(new (std::nothrow) CString(text));
}

void PPDX::RemakeConverter() {
  if (!mLanguageVersion || !mLanguageEncoding) return;
  mConverter.reset();
  mConverter.reset(new (std::nothrow) TextConverter(*mLanguageVersion, *mLanguageEncoding));
}

PPDXErrorObj* PPDX::ParsePSKeywords(PPDStream& s, const char* keyword) {
  // Quoted values first, then the two language keywords, whose values run
  // to the end of the line and make the converter once both are known.
  struct Quoted {
    const char* keyword;
    std::unique_ptr<CString> PPDX::*value;
  };
  static const Quoted kQuoted[] = {
      {"*PCFileName", &PPDX::mPCFileName},
      {"*FormatVersion", &PPDX::mFormatVersion},
      {"*FileVersion", &PPDX::mFileVersion},
      {"*ModelName", &PPDX::mModelName},
  };
  static const Quoted kLanguage[] = {
      {"*LanguageVersion", &PPDX::mLanguageVersion},
      {"*LanguageEncoding", &PPDX::mLanguageEncoding},
  };
  // Most lines of a PPD are none of these; their second character says so.
  if (!keyword || keyword[0] != '*') return nullptr;
  switch (keyword[1]) {
    case 'P': case 'F': case 'M': case 'L': break;
    default: return nullptr;
  }
  char buffer[kLineSizeLimit];
  for (const Quoted& q : kQuoted) {
    if (std::strcmp(keyword, q.keyword) != 0) continue;
    if (GetQuotedString(s, buffer, kLineSizeLimit) > 0) ReplaceValue(this->*q.value, buffer);
    return nullptr;
  }
  for (const Quoted& q : kLanguage) {
    if (std::strcmp(keyword, q.keyword) != 0) continue;
    if (NextToken(s, buffer, kEndofLineDelimiters, true)) ReplaceValue(this->*q.value, buffer);
    RemakeConverter();
    return nullptr;
  }
  return nullptr;
}
