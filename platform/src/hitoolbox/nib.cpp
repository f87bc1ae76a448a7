// Building windows from interface files (format: platform/hitoolbox/nib.h).
#include "platform/hitoolbox/nib.h"

#include <cstring>
#include <initializer_list>

#include "cf/string_object.h"
#include "cf/url_object.h"
#include "hitoolbox/controls_internal.h"
#include "nib/nib_ref.h"

namespace hitb {
namespace {

// buildChildren refuses a Children array once the parent's depth exceeds this, which bounds the
// recursion over nested controls.
constexpr int kMaxDepth = 32;

// The result is null for an absent value and for a value of another type, so each caller checks
// absence first and then treats null as the wrong form.
template <class Ref>
Ref typed(CFTypeRef value, CFTypeID type) {
  return value && CFGetTypeID(value) == type ? static_cast<Ref>(value) : nullptr;
}

CFTypeRef valueOf(CFDictionaryRef dict, const char* key) {
  return CFDictionaryGetValue(dict, CFStringMakeConstantString(key));
}

// Each reader leaves `out` alone and returns true when the key is absent,
// and returns false when the value is of the wrong form.
bool readInt(CFDictionaryRef dict, const char* key, SInt32& out) {
  CFTypeRef value = valueOf(dict, key);
  if (!value) return true;
  auto number = typed<CFNumberRef>(value, CFNumberGetTypeID());
  // A number that CFNumberGetValue cannot convert exactly to SInt32 counts as the wrong form.
  return number && CFNumberGetValue(number, kCFNumberSInt32Type, &out);
}

bool readBool(CFDictionaryRef dict, const char* key, bool& out) {
  CFTypeRef value = valueOf(dict, key);
  if (!value) return true;
  auto boolean = typed<CFBooleanRef>(value, CFBooleanGetTypeID());
  if (!boolean) return false;
  out = CFBooleanGetValue(boolean);
  return true;
}

bool readText(CFDictionaryRef dict, const char* key, std::u16string& out) {
  CFTypeRef value = valueOf(dict, key);
  if (!value) return true;
  auto string = typed<CFStringRef>(value, CFStringGetTypeID());
  if (!string) return false;
  out = cf::str::chars(string);
  return true;
}

// A four-character code from a string of up to four characters (padded
// with spaces) or from a number.
bool readCode(CFDictionaryRef dict, const char* key, UInt32& out) {
  CFTypeRef value = valueOf(dict, key);
  if (!value) return true;
  if (auto number = typed<CFNumberRef>(value, CFNumberGetTypeID())) {
    SInt32 n = 0;
    if (!CFNumberGetValue(number, kCFNumberSInt32Type, &n)) return false;
    // A number is taken bit for bit, so -1 becomes 0xFFFFFFFF.
    out = UInt32(n);
    return true;
  }
  auto string = typed<CFStringRef>(value, CFStringGetTypeID());
  if (!string) return false;
  const std::u16string& chars = cf::str::chars(string);
  if (chars.empty()) {
    out = 0;
    return true;
  }
  if (chars.size() > 4) return false;
  UInt32 code = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char16_t c = i < chars.size() ? chars[i] : u' ';
    if (c > 0xFF) return false;
    // Characters are packed first to last into the high to low bytes. For example "OK" pads to
    // 'O','K',' ',' ' and gives 0x4F4B2020. A character above 0xFF, or more than four characters,
    // fails.
    code = code << 8 | c;
  }
  out = code;
  return true;
}

bool readRect(CFDictionaryRef dict, const char* key, Rect& out, bool required) {
  CFTypeRef value = valueOf(dict, key);
  // Whether a missing rectangle is an error is up to the caller. Kind and window Bounds pass true.
  if (!value) return !required;
  auto array = typed<CFArrayRef>(value, CFArrayGetTypeID());
  if (!array || CFArrayGetCount(array) != 4) return false;
  SInt16 sides[4];
  for (CFIndex i = 0; i < 4; ++i) {
    auto number = typed<CFNumberRef>(CFArrayGetValueAtIndex(array, i), CFNumberGetTypeID());
    SInt32 n = 0;
    if (!number || !CFNumberGetValue(number, kCFNumberSInt32Type, &n) || n < -32768 || n > 32767) return false;
    sides[i] = SInt16(n);
  }
  // The four numbers fill the Rect in its field order (top, left, bottom, right), and each must
  // fit an SInt16.
  out = Rect{sides[0], sides[1], sides[2], sides[3]};
  return true;
}

// A kind not listed here fails the control and, through buildWindow, the whole window.
bool knownKind(UInt32 kind) {
  for (UInt32 k : {kControlKindPushButton, kControlKindCheckBox, kControlKindRadioButton, kControlKindRadioGroup,
                   kControlKindPopupButton, kControlKindStaticText, kControlKindEditText, kControlKindUserPane,
                   kControlKindGroupBox, kControlKindPlacard, kControlKindIcon, kControlKindChasingArrows,
                   kControlKindProgressBar, kControlKindDataBrowser, kControlKindSeparator})
    if (k == kind) return true;
  return false;
}

bool readFont(CFDictionaryRef desc, ControlFontStyleRec& style) {
  CFTypeRef value = valueOf(desc, "Font");
  if (!value) return true;
  auto dict = typed<CFDictionaryRef>(value, CFDictionaryGetTypeID());
  if (!dict) return false;
  struct Field {
    const char* key;
    SInt16* field;
    SInt16 flag;
  } fields[] = {{"Font", &style.font, kControlUseFontMask},
                {"Style", &style.style, kControlUseFaceMask},
                {"Size", &style.size, kControlUseSizeMask},
                {"Justification", &style.just, kControlUseJustMask},
                {"ThemeFont", &style.font, kControlUseThemeFontIDMask}};
  for (const auto& f : fields) {
    // The sentinel shows whether readInt found the key, since readInt leaves n alone when the key
    // is absent.
    SInt32 n = 0x7FFFFFFF;
    if (!readInt(dict, f.key, n)) return false;
    if (n == 0x7FFFFFFF) continue;
    *f.field = SInt16(n);
    // Each key found sets both its field and its flag. Font and ThemeFont both write style.font,
    // and ThemeFont is read last, so it wins while both flags stay set.
    style.flags = SInt16(style.flags | f.flag);
  }
  if (CFTypeRef color = valueOf(dict, "ForeColor")) {
    auto array = typed<CFArrayRef>(color, CFArrayGetTypeID());
    // ForeColor must be exactly three numbers, red, green and blue, each 0 to 65535.
    if (!array || CFArrayGetCount(array) != 3) return false;
    UInt16* parts[] = {&style.foreColor.red, &style.foreColor.green, &style.foreColor.blue};
    for (CFIndex i = 0; i < 3; ++i) {
      auto number = typed<CFNumberRef>(CFArrayGetValueAtIndex(array, i), CFNumberGetTypeID());
      SInt32 n = 0;
      if (!number || !CFNumberGetValue(number, kCFNumberSInt32Type, &n) || n < 0 || n > 0xFFFF) return false;
      *parts[i] = UInt16(n);
    }
    style.flags = SInt16(style.flags | kControlUseForeColorMask);
  }
  return true;
}

bool readItems(CFDictionaryRef desc, ControlRef c) {
  CFTypeRef value = valueOf(desc, "Items");
  if (!value) return true;
  auto array = typed<CFArrayRef>(value, CFArrayGetTypeID());
  // Items are accepted only on a control that has a menu. On any other control they fail the
  // build.
  if (!array || !c->menu) return false;
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    OpaqueMenuRef::Item entry;
    if (auto title = typed<CFStringRef>(item, CFStringGetTypeID())) {
      entry.text = cf::str::chars(title);
    } else if (auto dict = typed<CFDictionaryRef>(item, CFDictionaryGetTypeID())) {
      // A plain string gives a title with command 0. A dictionary may give Title and Command, and
      // any other entry fails.
      if (!readText(dict, "Title", entry.text) || !readCode(dict, "Command", entry.command)) return false;
    } else {
      return false;
    }
    c->menu->items.push_back(std::move(entry));
  }
  // Three items make maximum 3. buildControl keeps this unless the file gives its own Maximum.
  c->maximum = SInt32(c->menu->items.size());
  return true;
}

bool buildControl(WindowRef window, ControlRef parent, CFTypeRef value, int depth);

bool buildChildren(WindowRef window, ControlRef parent, CFDictionaryRef desc, const char* key, int depth) {
  CFTypeRef value = valueOf(desc, key);
  if (!value) return true;
  auto array = typed<CFArrayRef>(value, CFArrayGetTypeID());
  // Children on a control that is not an embedder fail. One failing child fails them all, with the
  // ones already built left in place for buildWindow to dispose of.
  if (!array || depth > kMaxDepth || !parent->embedder) return false;
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    if (!buildControl(window, parent, CFArrayGetValueAtIndex(array, i), depth + 1)) return false;
  return true;
}

bool buildControl(WindowRef window, ControlRef parent, CFTypeRef value, int depth) {
  auto desc = typed<CFDictionaryRef>(value, CFDictionaryGetTypeID());
  UInt32 kind = 0;
  Rect bounds{};
  // Kind and Bounds are required. Everything else is optional, but a value present in the wrong
  // form fails.
  if (!desc || !readCode(desc, "Kind", kind) || !knownKind(kind) || !readRect(desc, "Bounds", bounds, true))
    return false;
  // The control is linked into the window before its other keys are read, so a later failure
  // leaves it there until buildWindow disposes of the window.
  ControlRef c = makeControl(window, kind, &bounds, parent);
  if (!c) return false;
  // User panes become embedders so that they may hold Children.
  if (kind == kControlKindUserPane) c->embedder = true;
  std::u16string text;
  bool ok = readCode(desc, "Signature", c->id.signature) && readInt(desc, "ID", c->id.id) &&
            readCode(desc, "Command", c->command) && readText(desc, "Title", c->title) &&
            readText(desc, "Text", text) && readBool(desc, "Password", c->password) &&
            readBool(desc, "Visible", c->visible) && readBool(desc, "Enabled", c->enabled) &&
            readBool(desc, "Active", c->active) && readFont(desc, c->fontStyle) && readItems(desc, c) &&
            readInt(desc, "Icon", c->iconID) && buildChildren(window, c, desc, "Children", depth);
  if (!ok) return false;
  if (kind == kControlKindIcon && valueOf(desc, "Icon")) {
    // The path is built only when an Icon key is present. For example Icon 128 gives
    // "Icons/128.png" under the window's Resources folder.
    c->iconName = "Icons/" + std::to_string(c->iconID) + ".png";
    c->iconFile = window->resources + "/" + c->iconName;
  }
  if (kind == kControlKindEditText)
    setEditText(c, std::move(text));
  else
    c->text = std::move(text);
  // Limits and value last: an item list or the buttons of a group set the
  // default maximum.
  SInt32 minimum = c->minimum, maximum = c->maximum, initial = c->value;
  // The reads start from the current values, so absent keys keep the defaults that items or group
  // buttons set. The limits are stored before setValue so that it sees the final limits.
  if (!readInt(desc, "Minimum", minimum) || !readInt(desc, "Maximum", maximum) || !readInt(desc, "Value", initial))
    return false;
  c->minimum = minimum;
  c->maximum = maximum;
  setValue(c, initial);
  return true;
}

WindowClass classOf(const std::u16string& name) {
  struct Named {
    const char16_t* name;
    WindowClass windowClass;
  } names[] = {{u"document", kDocumentWindowClass},
               {u"plain", kPlainWindowClass},
               {u"modal", kModalWindowClass},
               {u"movable-modal", kMovableModalWindowClass},
               {u"alert", kAlertWindowClass},
               {u"movable-alert", kMovableAlertWindowClass},
               {u"floating", kFloatingWindowClass},
               {u"utility", kUtilityWindowClass},
               {u"sheet", kSheetWindowClass},
               {u"sheet-alert", kSheetAlertWindowClass}};
  for (const auto& n : names)
    if (name == n.name) return n.windowClass;
  // An unknown name gives 0, which readClass treats as a failure.
  return 0;
}

bool readClass(CFDictionaryRef desc, WindowClass& out) {
  CFTypeRef value = valueOf(desc, "Class");
  if (!value) return true;
  if (auto string = typed<CFStringRef>(value, CFStringGetTypeID())) {
    out = classOf(cf::str::chars(string));
    // A class may be a known name or a positive number. When absent, the caller's document default
    // stays.
    return out != 0;
  }
  SInt32 n = 0;
  if (!readInt(desc, "Class", n) || n <= 0) return false;
  out = WindowClass(n);
  return true;
}

OSStatus buildWindow(CFDictionaryRef desc, const std::string& name, const std::string& resources,
                     WindowRef* outWindow) {
  WindowClass windowClass = kDocumentWindowClass;
  Rect bounds{};
  std::u16string title;
  if (!readClass(desc, windowClass) || !readRect(desc, "Bounds", bounds, true) || !readText(desc, "Title", title))
    return kIBCarbonRuntimeObjectNotOfRequestedType;
  WindowRef window = newWindow(windowClass, bounds);
  if (!window) return memFullErr;
  window->name = name;
  window->resources = resources;
  window->title = std::move(title);
  ControlRef root = rootOf(window, true);
  if (!root || !buildChildren(window, root, desc, "Controls", 0)) {
    // Disposing of the window also disposes of every control built so far, and *outWindow is left
    // untouched.
    disposeWindow(window);
    return root ? OSStatus(kIBCarbonRuntimeObjectNotOfRequestedType) : OSStatus(memFullErr);
  }
  *outWindow = window;
  return noErr;
}

}  // namespace
}  // namespace hitb

extern "C" {

OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow) {
  // Cleared first, so that the caller sees null on every failure.
  if (outWindow) *outWindow = nullptr;
  if (!nibRef || !name || !outWindow) return paramErr;
  CFDataRef data = nullptr;
  if (cf::url::readFile(nibRef->path, &data) != 0) return kIBCarbonRuntimeCantFindNibFile;
  cf::Holder<CFDataRef> bytes(data);
  cf::Holder<CFPropertyListRef> plist(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr));
  auto root = hitb::typed<CFDictionaryRef>(plist.get(), CFDictionaryGetTypeID());
  // An unreadable file and data that is not a dictionary both report
  // kIBCarbonRuntimeCantFindNibFile.
  if (!root) return kIBCarbonRuntimeCantFindNibFile;
  auto windows = hitb::typed<CFDictionaryRef>(hitb::valueOf(root, "Windows"), CFDictionaryGetTypeID());
  auto desc = windows ? hitb::typed<CFDictionaryRef>(CFDictionaryGetValue(windows, name), CFDictionaryGetTypeID())
                      : nullptr;
  if (!desc) return kIBCarbonRuntimeCantFindObject;
  const std::string& path = nibRef->path;
  // The Resources folder is the path up to its last '/'. "/a/b/Main.nib" gives "/a/b", and a path
  // with no '/' is kept whole, since rfind then returns npos.
  return hitb::buildWindow(desc, cf::str::toUTF8(name), path.substr(0, path.rfind('/')), outWindow);
}

}  // extern "C"
