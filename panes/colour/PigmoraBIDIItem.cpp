/*
 * Makes the PostScript of a server-fed pop-up. For expert keywords 1 to 4 it builds the
 * dynamic-option block, which names the option and its selected value for the printer. For the
 * other keywords it uses the pop-up item's own feature code. The constructor strips the suffix
 * once, so every later lookup goes by the feature keyword.
 */
#include "PigmoraBIDIItem.h"

#include <cstring>

#include "PigmoraItemList.h"
#include "ppd/PSText.h"

namespace {

bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

int convertStringToPSString(char* out, const char* text, int length) {
  if (!out) return 0;
  char* at = out;
  // Reading stops after length bytes or at a terminator, whichever comes first. A null text is
  // never read, so the output is just the terminator.
  for (int i = 0; text && i < length && text[i]; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsControlByte(c)) {
      *at++ = '\\';
      *at++ = char('0' + ((c >> 6) & 7));
      *at++ = char('0' + ((c >> 3) & 7));
      *at++ = char('0' + (c & 7));
      continue;
    }
    if (c == '(' || c == ')' || c == '\\') *at++ = '\\';
    *at++ = char(c);
  }
  *at = '\0';
  // The count leaves out the terminator.
  return int(at - out);
}

PigmoraBIDIItem::PigmoraBIDIItem(PPDXControl* control) : PigmoraPPDItem(control) {
  const char* keyword = PigmoraPPDItem::getFeatureKeyword();
  if (!keyword) return;
  mFeatureKeyword = keyword;
  // When the keyword ends in the suffix, the resize keeps only what comes before it. For example,
  // "*QWSimulationBidi" becomes "*QWSimulation".
  if (isBidiKeyword(keyword)) mFeatureKeyword.resize(mFeatureKeyword.size() - std::strlen(kBidiKeyword));
  mHasFeatureKeyword = true;
}

const char* PigmoraBIDIItem::getFeatureKeyword() { return mHasFeatureKeyword ? mFeatureKeyword.c_str() : nullptr; }

const char* PigmoraBIDIItem::getBidiFeatureKeyword() { return PigmoraPPDItem::getFeatureKeyword(); }

bool PigmoraBIDIItem::isSpecialBidiKeyword() {
  // An index of -1 (not an expert keyword) falls below 1, so only indexes 1 to 4 pass.
  const int index = ExpertColorKeywords::findPigmoraKeywordIdx(getFeatureKeyword());
  return index >= 1 && index <= kLastDynamicIndex;
}

int32_t PigmoraBIDIItem::getFeaturePostScript(unsigned char* buffer, int32_t size) {
  return isSpecialBidiKeyword() ? getBidiPostScript(buffer, size) : PigmoraPPDItem::getFeaturePostScript(buffer, size);
}

std::string PigmoraBIDIItem::DynamicOptionBlock() {
  const char* keyword = getFeatureKeyword();
  const char* value = getValueKeyword();
  if (!keyword || !value) return {};
  const int length = int(std::strlen(value));
  // The buffer is sized for convertStringToPSString's worst case: four bytes per value byte plus
  // the terminator. The resize then trims it to the escaped length.
  std::string escaped(size_t(length) * 4 + 1, '\0');
  escaped.resize(size_t(convertStringToPSString(escaped.data(), value, length)));
  // The comment line is cut to a comment line's length; the string literal
  // keeps the value whole.
  const TextEncoding encoding = GetApplicationTextEncoding();
  // The first call, with no buffer, gives the length of the comment line. The second call fills a
  // string of exactly that length.
  std::string line(pstext::WriteBeginFeature(nullptr, keyword, value, encoding), '\0');
  pstext::WriteBeginFeature(reinterpret_cast<unsigned char*>(line.data()), keyword, value, encoding);
  // Only the value is escaped; the keyword goes into its literal as it stands.
  return line + " /KQZsetDynamicOption where\n" + "        { pop (" + keyword + ") (" + escaped +
         ") KQZsetDynamicOption } if\n%%EndFeature\n";
}

int32_t PigmoraBIDIItem::getBidiPostScript(unsigned char* buffer, int32_t size) {
  const std::string block = DynamicOptionBlock();
  const auto n = int32_t(block.size());
  // A negative answer tells the caller how many bytes to offer. An empty block gives 0 either way.
  if (!buffer || size < n) return -n;
  std::memcpy(buffer, block.data(), block.size());
  return n;
}
