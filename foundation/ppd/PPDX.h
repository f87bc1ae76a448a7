// PPDX: the abstract base of a parsed PPD document. It owns the PPD file, the
// parse errors, the six standard header values and the text converter; it
// checks the PPD's *PCFileName against the plug-in's list of supported PPDs
// before anything is parsed; it offers the tokenizer every keyword handler
// reads its line with; and it saves and restores its header values.
//
// A document is reference-counted: its creator holds the first reference
// without calling Retain, and the Release that drops the count to 0 deletes
// it. Used on the print dialog's thread.
#pragma once

#include <cstdint>
#include <memory>

#include "base/CString.h"
#include "platform/corefoundation.h"
#include "platform/system/files.h"
#include "ppd/PPDXErrors.h"

class PPDFile;
class PPDStream;
class Settings;
class TextConverter;

// A delimiter set of the tokenizer: its characters, and what every byte is
// to a token, worked out when the set is made (for the sets below, at
// compile time): most bytes go into a token; a delimiter (never NUL) ends
// it, and so do the line breaks, each in its own way (NextToken).
class Delimiters {
 public:
  // A NUL byte goes into a token like most bytes, but the scanner notes it.
  enum Kind : uint8_t { kStore = 0, kDelimiter, kLineFeed, kCR, kDelimiterCR, kNul };
  constexpr explicit Delimiters(const char* characters) : mCharacters(characters) {
    for (const char* d = characters; d && *d; ++d) mKind[static_cast<unsigned char>(*d)] = kDelimiter;
    mKind[uint8_t('\r')] = mKind[uint8_t('\r')] == kDelimiter ? kDelimiterCR : kCR;
    mKind[uint8_t('\n')] = kLineFeed;
    mKind[0] = kNul;
    // The bytes that stop a run, each spread over a block of kBlock bytes;
    // NUL fills the places left over.
    int count = 0;
    for (int c = 0; c < 256; ++c) {
      if (mKind[c] == kStore) continue;
      if (count == kMaxStops) {
        count = 0;
        break;
      }
      for (auto& byte : mStops[count]) byte = uint8_t(c);
      ++count;
    }
    mBlocks = count > 0;
  }
  constexpr operator const char*() const { return mCharacters; }
  uint8_t KindOf(char c) const { return mKind[static_cast<unsigned char>(c)]; }

  // Copies the bytes of [p, limit) that go into a token, up to the first
  // that does not, to out, and returns the position after them. The bytes
  // up to end (≥ limit) may be read, and out written up to outEnd (≥ out +
  // limit - p), beyond the run.
  const char* CopyRun(const char* p, const char* limit, const char* end, char*& out, const char* outEnd) const;

  static constexpr int kBlock = 16;
  // Whether CopyBlock can be used.
  bool HasBlocks() const;
  // Copies the kBlock bytes at p to out; returns the index of the first that
  // does not go into a token, kBlock when all do.
  int CopyBlock(const char* p, char* out) const;

 private:
  static constexpr int kMaxStops = 8;
  const char* mCharacters;
  uint8_t mKind[256] = {};
  bool mBlocks = false;  // whether mStops lists every stopping byte
  alignas(16) uint8_t mStops[kMaxStops][kBlock] = {};
};

// Delimiter sets of the keyword handlers.
inline constexpr Delimiters kMainKeywordDelimiters{" \t:"};
inline constexpr Delimiters kOptionKeywordDelimiters{"/:"};
inline constexpr Delimiters kTranslationStringDelimiters{":"};
inline constexpr Delimiters kSpecialOptionKeywordDelimiter{":"};
inline constexpr Delimiters kEndofLineDelimiters{"\n\r"};
inline constexpr Delimiters kFlagKeywordDelimiters{"|:\""};
inline constexpr Delimiters kRangeStringDelimiters{";()"};
inline constexpr Delimiters kConstraintDelimiters{" \t"};

// A token or a line holds at most 255 characters: token and line buffers
// hold kTokenSize bytes.
inline constexpr int kTokenSize = 256;
// Buffer sizes for quoted header values and for PostScript values.
inline constexpr unsigned long kLineSizeLimit = 256;
inline constexpr unsigned long kQuotesStringSizeLimit = 4096;

class PPDX {
 public:
  // Makes the file and, when names is given, checks the file's *PCFileName
  // against it (IsValidPrinterName). names is retained for that check only.
  PPDX(CFURLRef url, CFArrayRef names);
  // Restores the header values saved by Save; the file is the one url names.
  PPDX(Settings& settings, CFURLRef url, CFArrayRef names);
  // Reads the given file, without a name check: for a PPD that is not on
  // disk (the fuzz target feeds the parser from memory through it).
  explicit PPDX(std::unique_ptr<PPDFile> file);
  PPDX(const PPDX&) = delete;
  PPDX& operator=(const PPDX&) = delete;
  virtual ~PPDX();

  virtual void Retain();
  // Drops a reference; deletes the document and returns true when none is
  // left.
  virtual bool Release();
  // Reads the file into the model; run once by the subclass's build.
  virtual void Parse() = 0;
  // The standard header keywords: *PCFileName, *FormatVersion,
  // *FileVersion, *LanguageVersion, *ModelName, *LanguageEncoding. Never an
  // error (null); other keywords are ignored.
  virtual PPDXErrorObj* ParsePSKeywords(PPDStream& s, const char* keyword);

  // Both constructors call it first.
  void Initialize();
  // Makes the error list and the file and runs the name check.
  void Build(CFURLRef url);
  // The same for the file of spec, whose data fork fork (0: none) is open.
  void Build(const FSSpec& spec, int16_t fork);

  // The result of the name check; true when no list of names was given.
  bool IsValidPrinterName() const { return mValidName; }
  // False until the header proved the file a PPD (or a model was restored);
  // then true exactly when no recorded error is fatal.
  bool IsValidPPD() const;

  const char* LanguageVersion() const { return Text(mLanguageVersion); }
  const char* LanguageEncoding() const { return Text(mLanguageEncoding); }
  const char* FormatVersion() const { return Text(mFormatVersion); }
  const char* FileVersion() const { return Text(mFileVersion); }
  const char* PCFileName() const { return Text(mPCFileName); }
  const char* ModelName() const { return Text(mModelName); }
  // The parse errors; null before the document was built.
  PPDXErrors* Errors() const { return mErrors.get(); }
  PPDFile* File() const { return mFile.get(); }
  // The converter of the PPD's texts; null until both language keywords
  // were read, and for a restored document.
  TextConverter* Converter() const { return mConverter.get(); }
  int32_t RetainCount() const { return mRefCount; }
  // The version of this document and model layout, as the job-notes panes
  // of one process share parsed documents: a shared entry is used only by
  // code of the same version.
  static int32_t PPDXManagerVersion() { return 5; }

  // True when names is null; otherwise the name check of the file (made
  // from url when none is given).
  static bool ValidateFileName(CFURLRef url, CFArrayRef names, PPDFile* file);
  // True when the quoted *PCFileName value within the first 4096 bytes of
  // the file equals one of names exactly (case-sensitive). False when the
  // file cannot be read, has no such value, or names holds none of it.
  static bool ValidateAgainstPCFilename(CFArrayRef names, PPDFile* file);

  // The tokenizer. NextToken reads up to a delimiter, an LF, a CR that no
  // LF follows, or the end of s's data, at most 255 characters, into buffer
  // (kTokenSize bytes); the ending character is consumed. False for an empty
  // token. With strip, blanks and tabs go from both ends.
  static bool NextToken(PPDStream& s, char* buffer, const char* delimiters, bool strip);
  static bool NextToken(PPDStream& s, char* buffer, const Delimiters& delimiters, bool strip);
  // The quoted value that follows in s, NUL-terminated in buffer (limit
  // bytes). A value that does not close on s's line continues on the lines
  // of the stream being parsed, up to a line beginning with '*'; a line break
  // is stored as NUL. Returns the bytes stored with the terminator, or 0 for
  // no value or an empty one.
  unsigned long GetQuotedString(PPDStream& s, char* buffer, const unsigned long& limit);
  // The quoted PostScript value that follows in s, continued like a quoted
  // value (a continuation line beginning "*%" loses those two characters and
  // counts as value; one beginning '*' otherwise ends it). The bytes always
  // end with LF and are not terminated; returns their count, at most limit,
  // or 0 for no value or an empty one.
  unsigned long GetPostscriptString(PPDStream& s, char* buffer, const unsigned long& limit);
  static void StripLeadingWhiteSpace(char* text);
  static void StripTrailingWhiteSpace(char* text);

  // Writes the header records; false when a record could not be added.
  bool Save(Settings& settings);

 protected:
  void BuildFromSettings(Settings& settings, CFURLRef url);
  // Adds an error to the list (taken; deleted when there is no list).
  void AddError(PPDXErrorObj* error);
  // Records a line skipped for the given reason (a code), with its keyword.
  void ReportSkippedLine(const char* line, short code);
  // The stream being parsed (not owned): multi-line values continue from it.
  void SetParseStream(PPDStream* stream) { mStream = stream; }
  PPDStream* ParseStream() const { return mStream; }
  void SetHeaderSeen() { mHeader = true; }
  bool HeaderSeen() const { return mHeader; }

 private:
  static const char* Text(const std::unique_ptr<CString>& s) {
    return s ? (const char*)*s : nullptr;
  }
  void KeepNames(CFArrayRef names);
  void CheckName();
  void ReplaceValue(std::unique_ptr<CString>& value, const char* text);
  void RemakeConverter();

  bool mHeader = false;
  bool mValidName = true;
  std::unique_ptr<PPDFile> mFile;
  std::unique_ptr<PPDXErrors> mErrors;
  std::unique_ptr<CString> mFormatVersion;
  std::unique_ptr<CString> mFileVersion;
  std::unique_ptr<CString> mPCFileName;
  std::unique_ptr<CString> mLanguageVersion;
  std::unique_ptr<CString> mLanguageEncoding;
  std::unique_ptr<CString> mModelName;
  std::unique_ptr<TextConverter> mConverter;
  PPDStream* mStream = nullptr;
  CFArrayRef mNames = nullptr;  // retained until the first build checked it
  int32_t mRefCount = 0;
};
