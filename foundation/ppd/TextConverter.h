// TextConverter: converts PPD texts, in place, from the PPD's language
// encoding to the system's (UTF-8), after decoding their hexadecimal runs; and
// the job notes' texts from the system's encoding to the PPD's. Used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CString.h"
#include "platform/system/textencoding.h"

// Languages whose PPD texts are always taken in the declared encoding.
class HexLanguageExceptions {
 public:
  // Exact, case-sensitive; false for null.
  bool IsException(const char* name) const;
};

class TextConverter {
 public:
  static constexpr TextEncoding kNoEncoding = 0xFFFF;
  enum : OSStatus { kEmptyText = 5000 };

  // The converter for a PPD's texts, from its *LanguageVersion and
  // *LanguageEncoding values: from the declared encoding to the system's.
  // Not ready when the encoding is not one of LanguageStringToEncoding's.
  TextConverter(const char* languageVersion, const char* languageEncoding);
  // A converter between two encodings, for texts that are not read from a
  // PPD (the job notes' output); no language. It converts a text as far as
  // it can: a character that the destination cannot hold becomes "?", and so
  // does each byte that begins no character of the source encoding.
  TextConverter(TextEncoding source, TextEncoding destination);
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;
  virtual ~TextConverter();

  // Both encodings none, no converter, status 0, not ready.
  void Initialize();
  // Creates the platform converter from source to destination; ready on 0.
  OSStatus Create();

  // Converts the NUL-terminated text in place; capacity is the size of its
  // buffer. The text changes only when the conversion succeeds, and then is
  // cut to capacity - 1 bytes at a character boundary. Returns the status: a
  // converter that is not ready returns its stored status and changes
  // nothing; -50 for no text; 5000 for an empty text; -108 without memory;
  // else the platform's.
  //
  // PPD texts: unless the language is one of mExceptionsList, a text with a
  // byte of 0x80 or above is taken as Mac OS Roman from then on, as the
  // system's PPDs have always been read; but a PPD that declares UTF-8 keeps
  // UTF-8 for every text that is valid UTF-8.
  OSStatus Convert(char* text, long capacity);

  OSStatus status() const { return mStatus; }
  bool ready() const { return mReady; }
  TextEncoding source() const { return mSource; }
  TextEncoding destination() const { return mDestination; }

  // The encoding of the system script; 0 when the platform gives none.
  static TextEncoding GetCurrentEncoding();
  // The text encoding of a *LanguageEncoding value; kNoEncoding for null or
  // an unknown name.
  static TextEncoding LanguageStringToEncoding(const char* name);
  // The *LanguageEncoding values LanguageStringToEncoding knows, in its
  // order: each names an encoding, every other value none.
  static std::vector<const char*> LanguageEncodingNames();

  static const HexLanguageExceptions mExceptionsList;

 private:
  struct ConverterDeleter {
    void operator()(TECObjectRef converter) const;
  };

  // The source this text needs (the Mac OS Roman rule for PPD texts).
  TextEncoding SourceFor(const char* text, size_t length) const;
  OSStatus Recreate(TextEncoding source);
  // Converts in (inLength bytes) into out, growing it as needed; *written
  // receives the bytes written.
  OSStatus ConvertText(const UInt8* in, ByteCount inLength, Handle out, ByteCount* written);
  // Puts a "?" for the source character at in (at most inLength bytes) that
  // could not be converted; *skipped receives its length.
  OSStatus Replace(const UInt8* in, ByteCount inLength, Handle out, ByteCount* written, ByteCount* left,
                   ByteCount step, ByteCount* skipped) const;

  TextEncoding mSource = kNoEncoding;
  TextEncoding mDestination = kNoEncoding;
  std::unique_ptr<OpaqueTECObjectRef, ConverterDeleter> mConverter;
  OSStatus mStatus = noErr;
  bool mReady = false;
  CString mLanguage;
  // Set for a PPD's converter: the encoding the PPD declares.
  TextEncoding mDeclared = kNoEncoding;
  bool mPPDText = false;
  // Set for a converter of texts going out: what it cannot convert becomes
  // "?" rather than failing the whole text.
  bool mReplaces = false;
};

// The longest prefix of text, at most limit bytes, that ends at a character
// boundary of the encoding (UTF-8 and Shift-JIS; other encodings are one
// byte per character).
size_t WholeCharacters(TextEncoding encoding, const char* text, size_t length, size_t limit);
