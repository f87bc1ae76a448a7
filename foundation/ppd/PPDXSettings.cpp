// Saving and restoring the document's header values (tag 1000).
#include <cstring>
#include <new>

#include "ppd/PPDFile.h"
#include "ppd/PPDX.h"
#include "ppd/PPDXRecords.h"
#include "ppd/PSBlock.h"
#include "settings/Settings.h"

namespace {

constexpr int32_t kFlatSpecSize = 70;

// The file specification with its numbers big-endian, as every saved
// number is.
void FlattenSpec(const FSSpec& spec, uint8_t (&out)[kFlatSpecSize]) {
  uint16_t volume = uint16_t(spec.vRefNum);
  uint32_t parent = uint32_t(spec.parID);
  out[0] = uint8_t(volume >> 8);
  out[1] = uint8_t(volume);
  for (int i = 0; i < 4; ++i) out[2 + i] = uint8_t(parent >> (24 - 8 * i));
  std::memcpy(out + 6, spec.name, sizeof spec.name);
}

}  // namespace

bool PPDX::Save(Settings& settings) {
  using namespace ppdrec;
  OSStatus status = PutInt32(settings, kTagPPD, kMemAlloc, kMemAllocValue);
  if (status == noErr && mFile) {
    uint8_t spec[kFlatSpecSize];
    FlattenSpec(mFile->getFileInfo(), spec);
    status = PutBytes(settings, kTagPPD, kFSSpec, spec, kFlatSpecSize);
  }
  const struct {
    int32_t id;
    const std::unique_ptr<CString>& value;
  } kTexts[] = {
      {kFormatVersionStr, mFormatVersion},       {kFileVersionStr, mFileVersion},
      {kPCFileNameStr, mPCFileName},             {kLanguageVersionStr, mLanguageVersion},
      {kLanguageEncodingStr, mLanguageEncoding}, {kModelNameStr, mModelName},
  };
  for (const auto& t : kTexts) {
    if (status != noErr) break;
    if (t.value) status = PutText(settings, kTagPPD, t.id, *t.value);
  }
  return status == noErr;
}

void PPDX::BuildFromSettings(Settings& settings, CFURLRef url) {
  using namespace ppdrec;
  int32_t memAlloc;
  if (GetInt32(settings, kTagPPD, kMemAlloc, memAlloc) != noErr) {
    // Without its header the record cannot be checked against the printer
    // list: it is not taken as a model.
    mValidName = false;
    KeepNames(nullptr);
    return;
  }
  mErrors.reset(new (std::nothrow) PPDXErrors);
  PSBlock spec;
  if (GetBytes(settings, kTagPPD, kFSSpec, spec) && spec.Length() == kFlatSpecSize) {
    // The path resolved once, on the open file, which the name check then
    // reads; closed at once when there is none.
    FSSpec file{};
    int16_t fork = 0;
    if (!openURLMakeFSSpec(url, &file, &fork)) convertURLtoFSSpec(url, &file);
    mFile.reset(new (std::nothrow) PPDFile(file));
    if (fork && mFile && mNames) {
      mFile->AdoptOpenFork(fork);
    } else if (fork) {
      FSClose(fork);
    }
  }
  mPCFileName = GetText(settings, kTagPPD, kPCFileNameStr);
  if (mNames) {
    mValidName = mFile && ValidateAgainstPCFilename(mNames, mFile.get());
    KeepNames(nullptr);
  }
  if (!mValidName) return;
  mFormatVersion = GetText(settings, kTagPPD, kFormatVersionStr);
  mFileVersion = GetText(settings, kTagPPD, kFileVersionStr);
  mLanguageVersion = GetText(settings, kTagPPD, kLanguageVersionStr);
  mLanguageEncoding = GetText(settings, kTagPPD, kLanguageEncodingStr);
  mModelName = GetText(settings, kTagPPD, kModelNameStr);
}
