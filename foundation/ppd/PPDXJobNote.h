// PPDXJobNote: a free-text field the PPD declares for the job (an account
// number, a password, an instruction), with its flag word; and the flag
// word's bits with the PPD words that name them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/system/textencoding.h"
#include "ppd/PPDXControl.h"

class TextConverter;

// The job-note flag word.
typedef uint32_t JobNoteFlag;
enum : JobNoteFlag {
  kJNFlagAlpha = 0x1,             // letters may be typed
  kJNFlagNumeric = 0x2,           // digits; the text is sent unconverted
  kJNFlagDecimal = 0x4,           // digits, "," and "."; no space under MultiSpace
  kJNFlagRequired = 0x8,          // may not be left empty
  kJNFlagRemembered = 0x10,       // kept and saved only
  kJNFlagPassword = 0x20,         // masked: a secret (IsSecret)
  kJNFlagAlwaysDisplay = 0x40,    // kept and saved only
  kJNFlagResume = 0x80,           // comment prefix "%%PersPassword: "; a secret
  kJNFlagMember = 0x100,          // comment prefix "%%DeptPassword: "; a secret
  kJNFlagOnOffSwitch = 0x200,     // the note has a switch of its own
  kJNFlagLengthReq = 0x400,       // a text must have exactly the maximum length
  kJNFlagSecPrint = 0x800,        // kept and saved only
  kJNFlagCommand = 0x1000,        // kept and saved only
  kJNFlagSpace = 0x2000,          // a space may be typed
  kJNFlagNegative = 0x4000,       // "-" may be typed
  kJNFlagEncrypt = 0x8000,        // the comment text is encrypted; a secret
  kJNFlagMultiSpace = 0x10000,    // a space may be typed unless Decimal
  kJNFlagMultiComma = 0x20000,    // "," may be typed
  kJNFlagLCD = 0x40000,           // only digits, letters, space and ",-._"
  kJNFlagHyphen = 0x80000,        // "-" may be typed
  kJNFlagTwoCharField = 0x100000, // no run of digits longer than 2
  kJNFlagNoComma = 0x200000,      // "," may not be typed
};
// The character bits whose absence lets any printable key through.
constexpr JobNoteFlag kJNAnyTextMask = kJNFlagAlpha | kJNFlagNumeric | kJNFlagDecimal |
                                       kJNFlagSpace | kJNFlagNegative | kJNFlagMultiSpace |
                                       kJNFlagMultiComma;

// The PPD words of the flag bits, in the parser's table order (the position
// decides the parser's level check).
struct JobNoteFlagWord {
  const char* word;
  JobNoteFlag bit;
};
extern const JobNoteFlagWord jnFlags[22];

class PPDXJobNote : public PPDXControl {
 public:
  // Takes over the malloc PostScript block and the default text (may be
  // null); the current text starts as a copy of the default. The note
  // converts its text for PostScript from the system's encoding to the one
  // languageEncoding (the PPD's *LanguageEncoding value, may be null) names,
  // through the converter it shares with every job note of that encoding.
  PPDXJobNote(const char* keyword, const char* userName, PointerList& flags,
              unsigned char* psData, const int32_t& psLength, CString* defaultText,
              const char* languageEncoding, const bool& visible, const int32_t& maxLength,
              const JobNoteFlag& flagWord);
  PPDXJobNote(Settings& settings, const int32_t& id, const char* languageEncoding);
  ~PPDXJobNote() override;

  // Filters 0 and 1 see visible notes, filters 2 and 3 every note: a job
  // note without a parent is still shown.
  bool OkayToDisplay(const _DISPLAY_OPTIONS_& options) const override;

  // Replaces the text (null leaves it empty: GetNotes() is then null) and
  // drops the cached PostScript.
  void SetNotes(const char* text);
  const char* GetNotes() const { return mText ? (const char*)*mText : nullptr; }
  const char* GetDefaultNotes() const { return mDefault ? (const char*)*mDefault : nullptr; }
  void ResetToDefaultValue() override { SetNotes(GetDefaultNotes()); }
  int32_t MaxLength() const { return mMaxLength; }
  JobNoteFlag Flags() const { return mFlags; }
  bool GetNotesOnValue() const { return mOn; }
  void SetNotesOnValue(bool on) { mOn = on; }

  bool IsAlpha() const { return Has(kJNFlagAlpha); }
  bool IsNumeric() const { return Has(kJNFlagNumeric); }
  bool IsDecimal() const { return Has(kJNFlagDecimal); }
  bool IsRequired() const { return Has(kJNFlagRequired); }
  bool IsPassword() const { return Has(kJNFlagPassword); }
  bool Resume() const { return Has(kJNFlagResume); }
  bool IsMember() const { return Has(kJNFlagMember); }
  bool IsOnOffSwitch() const { return Has(kJNFlagOnOffSwitch); }
  bool IsLengthReq() const { return Has(kJNFlagLengthReq); }
  bool IsSpace() const { return Has(kJNFlagSpace); }
  bool IsNegative() const { return Has(kJNFlagNegative); }
  bool IsEncrypt() const { return Has(kJNFlagEncrypt); }
  bool IsMultiSpace() const { return Has(kJNFlagMultiSpace); }
  bool IsMultiComma() const { return Has(kJNFlagMultiComma); }
  bool IsLCD() const { return Has(kJNFlagLCD); }
  bool IsHyphen() const { return Has(kJNFlagHyphen); }
  bool IsTwoCharFields() const { return Has(kJNFlagTwoCharField); }
  bool IsNoComma() const { return Has(kJNFlagNoComma); }
  bool IsAnyText() const { return (mFlags & kJNAnyTextMask) == 0; }
  // A secret note: flagged Password, Member, Resume or Encrypt, or keyed
  // "*Resume" or "*DeptPassword". Its text is masked on screen, never
  // shown, printed or saved with the model; it goes only into the job.
  bool IsSecret() const;

  // The most of its text, in bytes as typed, that a note's code takes.
  static constexpr size_t kJobTextLimit = 511;

  // The text as it goes into the job: at most size - 1 bytes of it, cut on
  // a character boundary, converted to the PPD's encoding unless the note is
  // Numeric (a character that encoding lacks becomes "?"), written into out
  // (size bytes, terminated). Returns the encoding of what it wrote: the
  // PPD's, or the system's when the text could not be converted.
  TextEncoding JobText(char* out, size_t size) const;

  // The feature block: "%%BeginFeature: " keyword " " text "\n", the code
  // and "%%EndFeature\n". The code is the note's PostScript with its job
  // text (JobText, at most kJobTextLimit bytes) in place of its
  // placeholder, or the comment form of BuildPDLString. The comment line
  // carries the same job text, as far as a comment line holds it; a secret
  // note's carries none.
  // 0 without text or keyword.
  int32_t PostScript(unsigned char* buffer) override;
  // Builds the comment form into the cache, by the first row that applies:
  // Resume "%%PersPassword: ", Member "%%DeptPassword: ", keyword "*Notes1"
  // "%%VEKCustom1: ", "*Notes2" "%%VEKCustom2: ", "*Instruc"
  // "%%VEKCustom3: ", each followed by the text and "\n"; otherwise
  // "%%EmptyOption\n\n".
  void BuildPDLString(const char* text);

  // A secret note's text and default text are saved empty: they come back
  // empty.
  OSStatus Save(Settings& settings, const int32_t& id) override;
  // Replaces the text with the saved one ("jNtT"; missing: no text) and
  // drops the cached PostScript.
  OSStatus Restore(Settings& settings, const int32_t& id) override;

  // The converter job notes of that target encoding share; null when there
  // is none (an unknown encoding, no memory, or no note of it alive).
  static TextConverter* OutConverter(TextEncoding target);

 private:
  bool Has(JobNoteFlag bit) const { return (mFlags & bit) != 0; }
  void ShareConverter(const char* languageEncoding);

  std::unique_ptr<CString> mText;
  int32_t mMaxLength = 0;
  JobNoteFlag mFlags = 0;
  std::unique_ptr<CString> mDefault;
  bool mOn = false;
  PSBlock mCache;
  // The text of the cached block's comment line, and its encoding.
  CString mCacheText;
  TextEncoding mCacheEncoding = kTextEncodingUTF8;
  TextConverter* mConverter = nullptr;  // shared; see OutConverter
  TextEncoding mTarget = 0xFFFF;  // none until ShareConverter
};
