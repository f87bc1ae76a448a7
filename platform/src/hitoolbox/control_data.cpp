// Control data by tag, titles and font styles.
#include <algorithm>
#include <cstring>

#include "cf/string_object.h"
#include "hitoolbox/controls_internal.h"
#include "hitoolbox/draw.h"
#include "quickdraw/text.h"

using hitb::live;

namespace hitb {

// Collapses the selection to a caret after the last UTF-16 unit. For example, "abc" leaves
// selStart and selEnd both at 3, so typing after a set appends.
void setEditText(ControlRef c, std::u16string text) {
  c->text = std::move(text);
  c->selStart = c->selEnd = int(c->text.size());
}

std::u16string bullets(const std::u16string& text) {
  // Low surrogates (0xDC00–0xDFFF) are not counted, so a character stored as a surrogate pair
  // yields one bullet rather than two. For example, 'a' followed by such a pair is 3 units and
  // gives 2 bullets.
  size_t count = 0;
  for (char16_t unit : text)
    if (unit < 0xDC00 || unit > 0xDFFF) ++count;
  return std::u16string(count, u'\u2022');
}

namespace {

// Bytes means the tag carries raw encoded text, String means it carries a CFStringRef value, and
// Other means the tag is not a text tag for this control.
enum class Form { Bytes, String, Other };

// The text a tag reads on the control, and in which form; false when the
// kind does not take the tag.
bool textFor(ControlRef c, UInt32 tag, std::u16string& text, Form& form) {
  // Static and edit text both answer the plain text tags, but only edit text answers the password
  // tags.
  const bool stxt = c->kind == kControlKindStaticText, etxt = c->kind == kControlKindEditText;
  if ((stxt || etxt) && (tag == kControlEditTextTextTag || tag == kControlEditTextCFStringTag)) {
    // On a password field the plain text tags read bullets, so the real characters come out only
    // through the password tags.
    text = (etxt && c->password) ? bullets(c->text) : c->text;
    form = tag == kControlEditTextTextTag ? Form::Bytes : Form::String;
    return true;
  }
  if (etxt && (tag == kControlEditTextPasswordTag || tag == kControlEditTextPasswordCFStringTag)) {
    text = c->text;
    form = tag == kControlEditTextPasswordTag ? Form::Bytes : Form::String;
    return true;
  }
  form = Form::Other;
  return false;
}

// Shares textFor's acceptance rule, so SetControlData and GetControlData agree on which kind and
// tag pairs are text.
bool isTextTag(ControlRef c, UInt32 tag) {
  std::u16string unused;
  Form form;
  return textFor(c, tag, unused, form);
}

// Size-query convention: actualSize is set first, and a null buffer succeeds as a pure size query.
// A smaller buffer fails with nothing written; a larger one receives sizeof(T) bytes.
template <class T>
OSStatus copyOut(const T& value, Size bufferSize, void* buffer, Size* actualSize) {
  if (actualSize) *actualSize = sizeof(T);
  if (!buffer) return noErr;
  if (bufferSize < Size(sizeof(T))) return errDataSizeMismatch;
  std::memcpy(buffer, &value, sizeof(T));
  return noErr;
}

// Unlike copyOut, the size must match exactly; a larger or smaller buffer is rejected and value is
// left untouched.
template <class T>
bool copyIn(T& value, Size size, const void* data) {
  if (!data || size != Size(sizeof(T))) return false;
  std::memcpy(&value, data, sizeof(T));
  return true;
}

}  // namespace
}  // namespace hitb

extern "C" {

// UPPs here are the plain function pointers, so creating one returns proc and disposing does
// nothing.
ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr proc) { return proc; }
void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}

OSStatus SetControlData(ControlRef c, ControlPartCode, UInt32 tag, Size size, const void* data) {
  if (!live(c)) return errUnknownControl;
  // Negative sizes are rejected, while a zero size with null data is accepted and sets empty byte
  // text.
  if (size < 0 || (size > 0 && !data)) return paramErr;
  if (hitb::isTextTag(c, tag)) {
    std::u16string text;
    // Byte tags decode the buffer through qd::decodeBytes. CFString tags expect the buffer to hold
    // the CFStringRef itself, exactly one pointer in size.
    const bool bytes = tag == kControlEditTextTextTag || tag == kControlEditTextPasswordTag;
    if (bytes) {
      text = qd::decodeBytes(std::string_view(static_cast<const char*>(data), size_t(size)));
    } else {
      CFStringRef string = nullptr;
      if (!hitb::copyIn(string, size, data)) return errDataSizeMismatch;
      text = cf::str::chars(string);
    }
    // Whichever tag was used, the field stores the real text; edit fields also move the caret to
    // the end.
    if (c->kind == kControlKindEditText)
      hitb::setEditText(c, std::move(text));
    else
      c->text = std::move(text);
    return noErr;
  }
  if (c->kind == kControlKindEditText && tag == kControlEditTextSelectionTag) {
    ControlEditTextSelectionRec sel;
    if (!hitb::copyIn(sel, size, data)) return errDataSizeMismatch;
    // The start is pinned to [0, length] and the end to [start, length], so the end never precedes
    // the start. With length 5, {7, 2} becomes {5, 5} and {-1, 3} becomes {0, 3}.
    const int length = int(c->text.size());
    c->selStart = std::clamp<int>(sel.selStart, 0, length);
    c->selEnd = std::clamp<int>(sel.selEnd, c->selStart, length);
    return noErr;
  }
  if (c->kind == kControlKindUserPane && tag == kControlUserPaneDrawProcTag) {
    return hitb::copyIn(c->drawProc, size, data) ? OSStatus(noErr) : OSStatus(errDataSizeMismatch);
  }
  // The pop-up takes ownership of the menu. Setting its current menu again is a no-op, and a menu
  // owned elsewhere is refused. Otherwise the old menu is deleted and the new one, or null, is
  // adopted and marked with this owner.
  if (c->kind == kControlKindPopupButton && tag == kControlPopupButtonMenuHandleTag) {
    MenuRef menu = nullptr;
    if (!hitb::copyIn(menu, size, data)) return errDataSizeMismatch;
    if (menu == c->menu) return noErr;
    if (menu && menu->owner) return paramErr;  // another pop-up owns it
    delete c->menu;
    c->menu = menu;
    if (menu) menu->owner = c;
    return noErr;
  }
  return errDataNotSupported;
}

// The part code is ignored, as in SetControlData.
OSStatus GetControlData(ControlRef c, ControlPartCode, UInt32 tag, Size bufferSize, void* buffer, Size* actualSize) {
  if (!live(c)) return errUnknownControl;
  std::u16string text;
  hitb::Form form;
  if (hitb::textFor(c, tag, text, form)) {
    // The CFString form hands out a newly made string and reports its size as one pointer. A
    // too-small buffer fails before any string is created.
    if (form == hitb::Form::String) {
      Size needed = sizeof(CFStringRef);
      if (actualSize) *actualSize = needed;
      if (!buffer) return noErr;
      if (bufferSize < needed) return errDataSizeMismatch;
      CFStringRef string = cf::str::fromUnits(std::move(text));
      if (!string) return memFullErr;
      std::memcpy(buffer, &string, sizeof string);
      return noErr;
    }
    // The byte form reports the full UTF-8 length but copies at most bufferSize bytes, with no
    // terminator, and still returns noErr. For example, 10 bytes into a 4-byte buffer copies 4 and
    // reports 10.
    const std::string bytes = qd::toUTF8(text);
    if (actualSize) *actualSize = Size(bytes.size());
    if (buffer && bufferSize > 0) std::memcpy(buffer, bytes.data(), std::min<size_t>(size_t(bufferSize), bytes.size()));
    return noErr;
  }
  // Selection offsets are narrowed to SInt16 for the record.
  if (c->kind == kControlKindEditText && tag == kControlEditTextSelectionTag)
    return hitb::copyOut(ControlEditTextSelectionRec{SInt16(c->selStart), SInt16(c->selEnd)}, bufferSize, buffer,
                         actualSize);
  if (c->kind == kControlKindUserPane && tag == kControlUserPaneDrawProcTag)
    return hitb::copyOut(c->drawProc, bufferSize, buffer, actualSize);
  if (c->kind == kControlKindPopupButton && tag == kControlPopupButtonMenuHandleTag)
    return hitb::copyOut(c->menu, bufferSize, buffer, actualSize);
  return errDataNotSupported;
}

OSStatus GetControlDataSize(ControlRef c, ControlPartCode part, UInt32 tag, Size* size) {
  if (!size) return paramErr;
  // A null buffer makes GetControlData report the size only.
  return GetControlData(c, part, tag, 0, nullptr, size);
}

OSStatus SetControlTitleWithCFString(ControlRef c, CFStringRef title) {
  if (!live(c)) return errUnknownControl;
  c->title = cf::str::chars(title);
  hitb::redraw(c);
  return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef c, CFStringRef* outTitle) {
  // A null outTitle is reported as errUnknownControl, the same as a dead control.
  if (!live(c) || !outTitle) return errUnknownControl;
  *outTitle = cf::str::fromUnits(c->title);
  return *outTitle ? noErr : memFullErr;
}

// Properties are keyed by the (creator, tag) pair, and each set replaces any earlier bytes. A zero
// size stores an empty entry that GetControlProperty then finds, while creator 0 is refused.
OSStatus SetControlProperty(ControlRef c, OSType creator, OSType tag, ByteCount size, const void* data) {
  if (!live(c)) return errUnknownControl;
  if (creator == 0) return controlPropertyInvalid;
  if (size > 0 && !data) return paramErr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  c->properties[{creator, tag}].assign(bytes, bytes + size);
  return noErr;
}

OSStatus GetControlProperty(ControlRef c, OSType creator, OSType tag, ByteCount bufferSize, ByteCount* actualSize,
                            void* buffer) {
  if (!live(c)) return errUnknownControl;
  const auto found = c->properties.find({creator, tag});
  if (found == c->properties.end()) return controlPropertyNotFoundErr;
  const std::vector<uint8_t>& bytes = found->second;
  if (actualSize) *actualSize = bytes.size();
  // A null buffer is a size query; a smaller buffer fails without copying; an empty property
  // copies nothing and succeeds.
  if (!buffer) return noErr;
  if (bufferSize < bytes.size()) return errDataSizeMismatch;
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  return noErr;
}

OSStatus GetControlPropertySize(ControlRef c, OSType creator, OSType tag, ByteCount* size) {
  if (!size) return paramErr;
  return GetControlProperty(c, creator, tag, 0, size, nullptr);
}

OSStatus RemoveControlProperty(ControlRef c, OSType creator, OSType tag) {
  if (!live(c)) return errUnknownControl;
  // erase returns the number removed, so an absent key yields controlPropertyNotFoundErr.
  return c->properties.erase({creator, tag}) ? OSStatus(noErr) : OSStatus(controlPropertyNotFoundErr);
}

OSStatus SetControlFontStyle(ControlRef c, const ControlFontStyleRec* style) {
  // A null style is reported as errUnknownControl; the record is copied whole.
  if (!live(c) || !style) return errUnknownControl;
  c->fontStyle = *style;
  return noErr;
}

OSStatus GetControlFontStyle(ControlRef c, ControlFontStyleRec* style) {
  if (!live(c) || !style) return errUnknownControl;
  *style = c->fontStyle;
  return noErr;
}

}  // extern "C"
