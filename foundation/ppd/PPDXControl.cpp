/*
 * Shared machinery of all controls. The constructor moves the flag strings out of the caller's
 * list into mFlags, which the destructor deletes; a single cursor walks them, so FirstControlFlag
 * must come before NextControlFlag. ValidKeyword checks a keyword against the reserved table.
 * Inject builds a new malloc block from a template by putting a value where its placeholder
 * stands, escaping it inside string literals. GeneratePSOutputData frames code as a feature and,
 * with a null buffer, only counts bytes, which serves the two-call size protocol.
 */
#include "ppd/PPDXControl.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "ppd/PSText.h"

namespace {

// Keywords the colour plug-in and the settings it handles itself reserve;
// no ordinary control or shortcut may use them.
const char* const kInvalidKeywords[] = {
    "*QWPigmora",
    "*QW_PROP_COLORMODE",
    "*QW_PROP_PG_PURE_BLACK",
    "*QW_PROP_PG_OVER_PRINT",
    "*QW_PROP_PG_RGB_SEPARATION",
    "*QW_PROP_PG_SOURCE_PROFILES",
    "*QW_PROP_PG_SIMULATION",
    "*QW_PROP_PG_SPOTCOLORS",
    "*QW_PROP_PG_OUTPUT_PROFILE",
    "*QW_PROP_PG_SIM_SPEED",
    "*QW_PROP_PG_COLOR_SMART",
    "*QW_PROP_PG_GAMMA",
    "*QW_PROP_PG_WHITEPOINT",
    "*QW_PROP_PG_PHOSPHORS",
    "*QW_PROP_PG_CRD",
    "*QW_PROP_PG_CRD_IMAGES",
    "*QW_PROP_PG_CRD_GRAPHICS",
    "*QW_PROP_PG_CRD_TEXT",
    "*QW_PROP_PG_CRD_IMAGES_HT",
    "*QW_PROP_PG_CRD_GRAPHICS_HT",
    "*QW_PROP_PG_CRD_TEXT_HT",
    "*QW_LOCAL_PROP_FIRSTPAGESOURCE",
    "*QW_LOCAL_PROP_FIRSTPAGEMEDIA",
    "*QW_LOCAL_PROP_BACKPAGESOURCE",
    "*QW_LOCAL_PROP_BACKPAGEMEDIA",
    "*QW_PROP_WATERMARK_FIRSTPAGEONLY",
    "*QW_PROP_WATERMARK_FOREGROUND",
    "*QW_PROP_WATERMARK_OUTLINE",
    "*QW_PROP_WATERMARK",
    "*QW_PROP_LOCAL_QWLANDSCAPE",
};
// Adding or removing a reserved keyword means changing this count too.
static_assert(std::size(kInvalidKeywords) == 30);

constexpr char kEndFeature[] = "%%EndFeature\n";

// The placeholder's "<" in templ: the first "<" that does not begin a "<<"
// pair (a "<" right behind a pair is one); length when there is none.
size_t FindPlaceholder(const unsigned char* templ, size_t length) {
  size_t i = 0;
  while (i < length) {
    if (templ[i] != '<') {
      ++i;
    } else if (i + 1 < length && templ[i + 1] == '<') {
      i += 2;
      if (i < length && templ[i] == '<') return i;
    } else {
      return i;
    }
  }
  return length;
}

}  // namespace

PPDXControl::PPDXControl(const char* keyword, const char* userName, PointerList& flags,
                         unsigned char* psData, const int32_t& psLength, const bool& visible)
    : PPDXElement(keyword, userName, visible), mPSData(psData, psLength) {
  // Null entries are dropped rather than kept.
  for (PointerListItr it = flags.Begin(); it != flags.End(); ++it) {
    if (*it) mFlags.PushBack(*it);
  }
  // The caller's list is emptied because this control now deletes the strings.
  flags.MakeEmpty();
}

PPDXControl::~PPDXControl() { DeleteFlags(); }

void PPDXControl::DeleteFlags() {
  while (!mFlags.Empty()) {
    delete static_cast<CString*>(mFlags.Back());
    mFlags.PopBack();
  }
  // A default cursor makes NextControlFlag return null instead of stepping through nodes that no
  // longer exist.
  mFlagCursor = PointerListItr();
}

bool PPDXControl::ValidKeyword(const char* keyword) {
  if (!keyword) return false;
  for (const char* reserved : kInvalidKeywords) {
    if (std::strcmp(keyword, reserved) == 0) return false;
  }
  return true;
}

const char* PPDXControl::FirstControlFlag() {
  mFlagCursor = mFlags.Begin();
  return mFlagCursor != mFlags.End() ? static_cast<const char*>(*static_cast<CString*>(*mFlagCursor))
                                     : nullptr;
}

const char* PPDXControl::NextControlFlag() {
  // Null before any FirstControlFlag call or once the walk has reached the end.
  if (!mFlagCursor.Node() || mFlagCursor == mFlags.End()) return nullptr;
  ++mFlagCursor;
  return mFlagCursor != mFlags.End() ? static_cast<const char*>(*static_cast<CString*>(*mFlagCursor))
                                     : nullptr;
}

int32_t PPDXControl::PostScript(unsigned char* buffer) {
  // Empty data gives 0 without touching buffer.
  if (mPSData.Empty()) return 0;
  pstext::WriteBytes(buffer, mPSData.Data(), size_t(mPSData.Length()));
  return mPSData.Length();
}

int32_t PPDXControl::Inject(const char* keyword, const unsigned char* templ, int32_t length,
                            const char* value, unsigned char*& out) {
  // Cleared first so every early return leaves the caller with no block.
  out = nullptr;
  if (!keyword || !templ || length < 1 || !value) return 0;
  const size_t size = size_t(length);
  const size_t open = FindPlaceholder(templ, size);
  // The template after the placeholder: behind its ">", or nothing when no
  // ">" follows (or there is no placeholder).
  size_t rest = size;
  // Example: "(<v>)" of 5 bytes gives open 1 and rest 4, so the block is "(" + value + ")".
  // Without a ">", rest stays at size and everything from the placeholder on is replaced; without
  // a placeholder, the value is appended.
  if (open < size) {
    const void* close = std::memchr(templ + open, '>', size - open);
    if (close) rest = size_t(static_cast<const unsigned char*>(close) - templ) + 1;
  }
  const bool escape = pstext::InsideStringLiteral(templ, open);
  const size_t valueLength = escape ? pstext::WriteEscaped(nullptr, value) : std::strlen(value);
  const size_t total = open + valueLength + (size - rest);
  // The count is returned as int32_t, so a larger block is refused.
  if (total > size_t(std::numeric_limits<int32_t>::max())) return 0;
  // A template that is only a placeholder and an empty value give total 0; one byte is still
  // allocated so a block can be handed back.
  auto* block = static_cast<unsigned char*>(std::malloc(total ? total : 1));
  if (!block) return 0;
  size_t n = pstext::WriteBytes(block, templ, open);
  n += escape ? pstext::WriteEscaped(block + n, value) : pstext::WriteBytes(block + n, value, valueLength);
  n += pstext::WriteBytes(block + n, templ + rest, size - rest);
  out = block;
  return int32_t(n);
}

int32_t PPDXControl::GeneratePSOutputData(unsigned char* buffer, const unsigned char* code,
                                          const int32_t& codeLength, const char* option,
                                          const bool& wrap, TextEncoding optionEncoding) const {
  // The feature comment needs the keyword, so nothing is produced without one.
  if (!Keyword()) return 0;
  // at(n) stays null for a null buffer, so every write below only counts.
  auto at = [&](size_t n) { return buffer ? buffer + n : nullptr; };
  const bool hasCode = code && codeLength > 0;
  size_t n = 0;
  if (wrap) n += pstext::WriteBeginFeature(at(n), Keyword(), option, optionEncoding);
  if (hasCode) {
    n += pstext::WriteBytes(at(n), code, size_t(codeLength));
  } else {
    n += pstext::WriteBytes(at(n), "\n", 1);
  }
  if (wrap) {
    // hasCode guarantees codeLength > 0 for this index; the extra "\n" puts %%EndFeature on its
    // own line.
    if (hasCode && code[codeLength - 1] != '\n') n += pstext::WriteBytes(at(n), "\n", 1);
    n += pstext::WriteBytes(at(n), kEndFeature, std::strlen(kEndFeature));
  }
  return int32_t(n);
}
