/*
 * Implements the colour item abstraction. The base class supplies the shared operations
 * (platform-string wrappers, summary info, lookups by position and keyword, the on/off search and
 * the PostScript size protocol) on top of the virtual option walks. Two subclasses adapt a PPD
 * pop-up and a PPD boolean. Positions are 1-based and are found by walking from
 * getFirstItem/getFirstKeyword and counting each getNext call, so every lookup restarts the
 * control's cursor and costs time in proportion to the position. The boolean item overrides
 * getNthItemName with 0-based indexing.
 */
#include "PigmoraItem.h"

#include <climits>
#include <cstring>

#include "PigmoraText.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"

using pigmora::CopyInto;
using pigmora::CreateString;

PigmoraItem::~PigmoraItem() = default;

// ---- The operations every item shares --------------------------------------

bool PigmoraItem::getFeatureDisplayName(CFStringRef& name) {
  // name is written only on success, so the caller's previous value survives a missing display
  // name.
  CFStringRef made = CreateString(getFeatureDisplayName());
  if (!made) return false;
  name = made;
  return true;
}

bool PigmoraItem::getFeatureKeyword(CFStringRef& keyword) {
  CFStringRef made = CreateString(getFeatureKeyword());
  if (!made) return false;
  keyword = made;
  return true;
}

// The C form copies name before it checks the value, so name may already be written when the
// result is false.
bool PigmoraItem::getFeatureSummaryInfo(char* name, char* value, size_t size, bool& enabled) {
  const char* displayName = getFeatureDisplayName();
  if (!displayName || !name) return false;
  CopyInto(name, size, displayName);
  if (!getValueItemName(value, size)) return false;
  enabled = mEnabled;
  return true;
}

bool PigmoraItem::getFeatureSummaryInfo(CFStringRef& name, CFStringRef& value, bool& enabled) {
  if (!getFeatureDisplayName(name)) return false;
  // Passing no buffer asks getValueItemName for the text alone, with no copy.
  CFStringRef made = CreateString(getValueItemName(nullptr, 0));
  if (!made) return false;
  value = made;
  enabled = mEnabled;
  return true;
}

// For n = 3 the walk calls getFirstItem and then getNextItem twice, as count goes 1→2→3. If the
// walk ends first, the result is null.
const char* PigmoraItem::getNthItemName(int32_t n) {
  if (n < 1) return nullptr;
  const char* name = getFirstItem();
  for (int32_t count = 1; name && count < n; ++count) name = getNextItem();
  return name;
}

const char* PigmoraItem::getValueKeyword() {
  // A value above INT32_MAX cannot be a position and is treated as no selection instead of
  // wrapping negative. A value of 0 also gives null, through the n < 1 check in getNthKeyword.
  const uint32_t value = getValue();
  return value <= INT32_MAX ? getNthKeyword(int32_t(value)) : nullptr;
}

uint32_t PigmoraItem::getValueByKeyword(const char* keyword) {
  if (!keyword) return 0;
  // The position is counted in step with the walk, so the first keyword is 1.
  uint32_t position = 1;
  // Null buffers read each keyword without copying it.
  for (const char* k = getFirstKeyword(nullptr, nullptr, 0); k; k = getNextKeyword(nullptr, nullptr, 0), ++position) {
    if (std::strcmp(k, keyword) == 0) return position;
  }
  return 0;
}

CFStringRef PigmoraItem::getValueKeywordCFString() { return CreateString(getValueKeyword()); }

// Same counting walk as getNthItemName, but over keywords instead of display names.
const char* PigmoraItem::getNthKeyword(int32_t n) {
  if (n < 1) return nullptr;
  const char* keyword = getFirstKeyword(nullptr, nullptr, 0);
  for (int32_t count = 1; keyword && count < n; ++count) keyword = getNextKeyword(nullptr, nullptr, 0);
  return keyword;
}

const char* PigmoraItem::getValueItemName(char* out, size_t size) {
  const uint32_t value = getValue();
  const char* name = value <= INT32_MAX ? getNthItemName(int32_t(value)) : nullptr;
  if (name && out) CopyInto(out, size, name);
  return name;
}

uint32_t PigmoraItem::getOnOffValue(bool on) {
  // For keywords "False","True" and on: there is no "On", so the fallback "True" at position 2 is
  // returned.
  return on ? findKeywordNoCase("On", "True") : findKeywordNoCase("Off", "False");
}

uint32_t PigmoraItem::findKeywordNoCase(const char* first, const char* second) {
  // An exact match of first returns at once, even if second appeared earlier. With "True","On" and
  // on, the result is 2 ("On"), not 1. Only the first position that matches second is kept as the
  // fallback.
  uint32_t fallback = 0;
  uint32_t position = 1;
  for (const char* k = getFirstKeyword(nullptr, nullptr, 0); k; k = getNextKeyword(nullptr, nullptr, 0), ++position) {
    if (pigmora::EqualNoCase(k, first)) return position;
    if (!fallback && pigmora::EqualNoCase(k, second)) fallback = position;
  }
  return fallback;
}

int32_t PigmoraItem::ControlPostScript(PPDXControl* control, unsigned char* buffer, int32_t size) {
  if (!control) return 0;
  // The first call asks the control for the length without a buffer.
  const int32_t length = control->PostScript(nullptr);
  // A negative result marks a size query under the protocol.
  if (!buffer) return -length;
  // A buffer that is too small gets the needed length and is not written, so the caller can retry
  // with enough room.
  if (size < length) return length;
  return control->PostScript(buffer);
}

// ---- Pop-up items -----------------------------------------------------------

namespace {

// An option's display name; an option the PPD gave no translation shows
// its keyword, as PPD readers do, so that a walk of the names never ends
// early.
const char* DisplayNameOf(const _PopupItem* option) {
  // A null option ends the walk. Otherwise the user name, then the keyword, then "" is returned,
  // so each existing option yields a non-null text.
  if (!option) return nullptr;
  if (option->UserName()) return option->UserName();
  return option->Keyword() ? option->Keyword() : "";
}

const char* CopyOption(const _PopupItem* option, char* keyword, char* name, size_t size) {
  if (!option) return nullptr;
  // An option without a keyword still yields "", so keyword walks do not stop at it.
  const char* text = option->Keyword() ? option->Keyword() : "";
  if (keyword) CopyInto(keyword, size, text);
  if (name) CopyInto(name, size, DisplayNameOf(option));
  return text;
}

}  // namespace

PigmoraPPDItem::PigmoraPPDItem(PPDXControl* control)
    : mControl(control && control->Type() == kCntlPopup ? static_cast<PPDXPopupControl*>(control) : nullptr) {}

// A negative control value converts to a number above INT32_MAX, which the position guards then
// treat as no selection.
uint32_t PigmoraPPDItem::getValue() { return mControl ? uint32_t(mControl->GetValue()) : 0; }

uint32_t PigmoraPPDItem::getDefaultValue() { return mControl ? uint32_t(mControl->DefaultValue()) : 0; }

const char* PigmoraPPDItem::getFeatureDisplayName() { return mControl ? mControl->UserName() : nullptr; }

const char* PigmoraPPDItem::getFeatureKeyword() { return mControl ? mControl->Keyword() : nullptr; }

void PigmoraPPDItem::setValue(uint32_t value) {
  // A position beyond the control's range selects nothing, as 0 does.
  if (mControl) mControl->SetValue(value <= INT32_MAX ? int32_t(value) : 0);
}

int32_t PigmoraPPDItem::getFeaturePostScript(unsigned char* buffer, int32_t size) {
  // The value check comes before the size query, so even a null buffer gives 0 here. Callers must
  // read 0 as nothing to send, not as a length.
  if (!mControl || mControl->GetValue() == 0) return 0;
  return ControlPostScript(mControl, buffer, size);
}

const char* PigmoraPPDItem::getFirstItem() { return mControl ? DisplayNameOf(mControl->FirstItem()) : nullptr; }

const char* PigmoraPPDItem::getNextItem() { return mControl ? DisplayNameOf(mControl->NextItem()) : nullptr; }

PPDXControl* PigmoraPPDItem::getPPDXControl() { return mControl; }

const char* PigmoraPPDItem::getFirstKeyword(char* keyword, char* name, size_t size) {
  return mControl ? CopyOption(mControl->FirstItem(), keyword, name, size) : nullptr;
}

const char* PigmoraPPDItem::getNextKeyword(char* keyword, char* name, size_t size) {
  return mControl ? CopyOption(mControl->NextItem(), keyword, name, size) : nullptr;
}

// Only pop-up items report a count; boolean items keep the base 0.
int32_t PigmoraPPDItem::itemCount() { return mControl ? mControl->ItemCount() : 0; }

// ---- Boolean items ----------------------------------------------------------

PigmoraBooleanItem::PigmoraBooleanItem(PPDXControl* control)
    : mControl(control && control->Type() == kCntlBoolean ? static_cast<PPDXBooleanControl*>(control) : nullptr) {}

uint32_t PigmoraBooleanItem::getValue() { return mControl && mControl->IsTrue() ? 1 : 0; }

uint32_t PigmoraBooleanItem::getDefaultValue() { return mControl && mControl->DefaultState() ? 1 : 0; }

const char* PigmoraBooleanItem::getFeatureDisplayName() { return mControl ? mControl->UserName() : nullptr; }

const char* PigmoraBooleanItem::getFeatureKeyword() { return mControl ? mControl->Keyword() : nullptr; }

void PigmoraBooleanItem::setValue(uint32_t value) {
  if (mControl) mControl->SetValue(value != 0);
}

// Unlike a pop-up, a boolean sends its PostScript whatever its value, because there is no value
// check here.
int32_t PigmoraBooleanItem::getFeaturePostScript(unsigned char* buffer, int32_t size) {
  return ControlPostScript(mControl, buffer, size);
}

const char* PigmoraBooleanItem::getFirstItem() { return mControl ? mControl->FalseDisplayText() : nullptr; }

// This always returns the true text and never null, which is why the class indexes its names
// through its own getNthItemName.
const char* PigmoraBooleanItem::getNextItem() { return mControl ? mControl->TrueDisplayText() : nullptr; }

PPDXControl* PigmoraBooleanItem::getPPDXControl() { return mControl; }

const char* PigmoraBooleanItem::getFirstKeyword(char* keyword, char*, size_t size) {
  // The only keyword. getValueByKeyword with the main keyword gives position 1, which is true.
  const char* main = mControl ? mControl->Keyword() : nullptr;
  if (main && keyword) CopyInto(keyword, size, main);
  return main;
}

// Always null, so keyword walks see exactly one entry.
const char* PigmoraBooleanItem::getNextKeyword(char*, char*, size_t) { return nullptr; }

// Zero-based: through getValueItemName, value 0 shows the false text and value 1 shows the true
// text.
const char* PigmoraBooleanItem::getNthItemName(int32_t n) {
  if (n == 0) return getFirstItem();
  if (n == 1) return getNextItem();
  return nullptr;
}
