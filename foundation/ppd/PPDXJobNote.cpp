/*
 * Implements job notes and a process-wide table of output converters shared by reference count. A
 * note acquires the converter for its target encoding in its constructor and releases it in its
 * destructor. PostScript builds the note's block once into mCache, either by injecting the job
 * text into the note's code or through BuildPDLString's comment form. It then reuses that block
 * until SetNotes drops it.
 */
#include "ppd/PPDXJobNote.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ppd/PSText.h"
#include "ppd/TextConverter.h"

const JobNoteFlagWord jnFlags[22] = {
    {"Alpha", kJNFlagAlpha},
    {"Numeric", kJNFlagNumeric},
    {"Decimal", kJNFlagDecimal},
    {"Required", kJNFlagRequired},
    {"Remembered", kJNFlagRemembered},
    {"Password", kJNFlagPassword},
    {"AlwaysDisplay", kJNFlagAlwaysDisplay},
    {"Resume", kJNFlagResume},
    {"Member", kJNFlagMember},
    {"OnOfSwitch", kJNFlagOnOffSwitch},
    {"LengthReq", kJNFlagLengthReq},
    {"SecPrint", kJNFlagSecPrint},
    {"Command", kJNFlagCommand},
    {"Space", kJNFlagSpace},
    {"Negative", kJNFlagNegative},
    {"Encrypt", kJNFlagEncrypt},
    {"MultiSpace", kJNFlagMultiSpace},
    {"MultiComma", kJNFlagMultiComma},
    {"LCD", kJNFlagLCD},
    {"Hyphen", kJNFlagHyphen},
    {"TwoCharField", kJNFlagTwoCharField},
    {"NoComma", kJNFlagNoComma},
};

namespace {

// The output converters of the bundle, one per target encoding, each with
// the number of job notes that use it. No lock: job notes live on the
// dialog's thread.
struct SharedConverter {
  TextEncoding target;
  std::unique_ptr<TextConverter> converter;
  int32_t refs;
};

// Never destroyed, so a job note that outlives static destruction (a model
// kept in a process-wide registry) can still count itself out.
std::vector<SharedConverter>& OutConverters() {
  static auto* table = new std::vector<SharedConverter>;
  return *table;
}

SharedConverter* FindShared(TextEncoding target) {
  for (SharedConverter& shared : OutConverters()) {
    if (shared.target == target) return &shared;
  }
  return nullptr;
}

// With no known encoding there is no converter, and JobText then reports the system encoding. An
// existing entry gains a reference; otherwise a new converter from the system encoding is added
// with one reference.
TextConverter* AcquireConverter(TextEncoding target) {
  if (target == TextConverter::kNoEncoding) return nullptr;
  if (SharedConverter* shared = FindShared(target)) {
    ++shared->refs;
    return shared->converter.get();
  }
  std::unique_ptr<TextConverter> converter(
      new (std::nothrow) TextConverter(TextConverter::GetCurrentEncoding(), target));
  if (!converter) return nullptr;
  try {
    OutConverters().push_back(SharedConverter{target, std::move(converter), 1});
  } catch (const std::bad_alloc&) {
    // The moved converter dies with the temporary SharedConverter, so nothing is left in the table
    // or leaked.
    return nullptr;  // the note's text goes out unconverted
  }
  // The returned pointer is the converter itself, not the vector slot, so it stays valid when
  // later push_backs reallocate the vector.
  return OutConverters().back().converter.get();
}

void ReleaseConverter(TextEncoding target) {
  std::vector<SharedConverter>& table = OutConverters();
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it->target == target) {
      // Returning right after erase is required: the iterator is invalid once the entry is
      // removed.
      if (--it->refs <= 0) table.erase(it);
      return;
    }
  }
}

// One byte for the NUL: with size 512, JobText keeps at most the 511 bytes of kJobTextLimit.
constexpr size_t kWorkSize = PPDXJobNote::kJobTextLimit + 1;

}  // namespace

PPDXJobNote::PPDXJobNote(const char* keyword, const char* userName, PointerList& flags,
                         unsigned char* psData, const int32_t& psLength, CString* defaultText,
                         const char* languageEncoding, const bool& visible,
                         const int32_t& maxLength, const JobNoteFlag& flagWord)
    : PPDXControl(keyword, userName, flags, psData, psLength, visible),
      mMaxLength(maxLength),
      mFlags(flagWord),
      mDefault(defaultText) {
  SetType(kCntlJobNote);
  // The current text starts as a copy of the default; with a null default, GetNotes stays null.
  SetNotes(GetDefaultNotes());
  ShareConverter(languageEncoding);
}

PPDXJobNote::~PPDXJobNote() {
  // Only a note whose acquire succeeded held a reference. A null mConverter (no encoding or no
  // memory) has nothing to release.
  if (mConverter) ReleaseConverter(mTarget);
}

void PPDXJobNote::ShareConverter(const char* languageEncoding) {
  mTarget = TextConverter::LanguageStringToEncoding(languageEncoding);
  mConverter = AcquireConverter(mTarget);
}

TextConverter* PPDXJobNote::OutConverter(TextEncoding target) {
  SharedConverter* shared = FindShared(target);
  return shared ? shared->converter.get() : nullptr;
}

bool PPDXJobNote::OkayToDisplay(const _DISPLAY_OPTIONS_& options) const {
  // Any filter from kDisplayNoOrphans up shows hidden notes too. Lower filters show only visible
  // ones.
  return options >= kDisplayNoOrphans || IsVisible();
}

bool PPDXJobNote::IsSecret() const {
  constexpr JobNoteFlag kSecretFlags = kJNFlagPassword | kJNFlagMember | kJNFlagResume | kJNFlagEncrypt;
  const char* keyword = Keyword();
  return (mFlags & kSecretFlags) != 0 ||
         (keyword && (std::strcmp(keyword, "*Resume") == 0 || std::strcmp(keyword, "*DeptPassword") == 0));
}

void PPDXJobNote::SetNotes(const char* text) {
  // Dropping the cache first makes the next PostScript rebuild from the new text.
  mCache.Reset();
  if (!mText) mText.reset(new (std::nothrow) CString);
  if (mText) mText->SetBuffer(text);
}

TextEncoding PPDXJobNote::JobText(char* out, size_t size) const {
  const char* text = GetNotes();
  const TextEncoding system = TextConverter::GetCurrentEncoding();
  if (!out || size == 0) return system;
  // WholeCharacters cuts the text to at most size - 1 bytes without splitting a character, so out
  // always has room for the terminator.
  const size_t length = text ? WholeCharacters(system, text, std::strlen(text), size - 1) : 0;
  if (length) std::memcpy(out, text, length);
  out[length] = '\0';
  // Numeric notes, notes without a converter and empty texts stay in the system encoding. A failed
  // conversion also reports the system encoding.
  if (IsNumeric() || !mConverter || length == 0) return system;
  return mConverter->Convert(out, long(size)) == noErr ? mConverter->destination() : system;
}

int32_t PPDXJobNote::PostScript(unsigned char* buffer) {
  const char* text = GetNotes();
  if (!text || !Keyword()) return 0;
  // The cache is empty when it was never built, was dropped by SetNotes, or a previous build
  // failed to allocate; in each case it is built again.
  if (mCache.Empty()) {
    mCache.Reset();
    char work[kWorkSize];
    mCacheEncoding = JobText(work, sizeof work);
    // A secret goes into the code only, never into a comment that echoes it.
    mCacheText.SetBuffer(IsSecret() ? "" : work);
    const PSBlock& code = PostScriptData();
    if (code.Length() >= 1) {
      unsigned char* block = nullptr;
      // Inject puts the job text in place of the code's placeholder and hands back a new block,
      // which mCache takes over.
      int32_t size = Inject(Keyword(), code.Data(), code.Length(), work, block);
      mCache.Take(block, size);
    } else {
      BuildPDLString(work);
    }
  }
  // The cached code and comment text feed the feature block, which carries the encoding recorded
  // when the cache was built.
  return GeneratePSOutputData(buffer, mCache.Data(), mCache.Length(), mCacheText, true, mCacheEncoding);
}

void PPDXJobNote::BuildPDLString(const char* text) {
  const char* keyword = Keyword() ? Keyword() : "";
  const char* prefix = nullptr;
  if (Resume()) {
    prefix = "%%PersPassword: ";
  } else if (IsMember()) {
    prefix = "%%DeptPassword: ";
  } else if (std::strcmp(keyword, "*Notes1") == 0) {
    prefix = "%%VEKCustom1: ";
  } else if (std::strcmp(keyword, "*Notes2") == 0) {
    prefix = "%%VEKCustom2: ";
  } else if (std::strcmp(keyword, "*Instruc") == 0) {
    prefix = "%%VEKCustom3: ";
  }
  static const char kEmptyOption[] = "%%EmptyOption\n\n";
  // The block holds no NUL. For "%%PersPassword: " (16 bytes) and a comment text that writes 2
  // bytes, size is 16 + 2 + 1 = 19, where the last byte is the newline.
  const size_t size = prefix ? std::strlen(prefix) + pstext::WriteCommentText(nullptr, text) + 1
                             : std::strlen(kEmptyOption);
  auto* block = static_cast<unsigned char*>(std::malloc(size));
  // With no block the cache stays empty: PostScript then emits no code and tries again on the next
  // call.
  if (!block) {
    mCache.Reset();
    return;
  }
  if (prefix) {
    size_t n = pstext::WriteBytes(block, prefix, std::strlen(prefix));
    n += pstext::WriteCommentText(block + n, text);
    block[n] = '\n';
  } else {
    // Copies exactly strlen bytes, so the terminating NUL is left out, as Take's length expects.
    pstext::WriteBytes(block, kEmptyOption, size);
  }
  mCache.Take(block, int32_t(size));
}
