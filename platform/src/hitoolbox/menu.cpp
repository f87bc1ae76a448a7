// Menus of pop-up buttons.
#include <algorithm>

#include "cf/string_object.h"
#include "hitoolbox/model.h"
#include "quickdraw/text.h"

namespace {

// Menu item indices are 1-based: with three items only 1, 2 and 3 pass, while 0, anything past the
// count, or a null menu fail.
bool validItem(MenuRef menu, MenuItemIndex item) { return menu && item >= 1 && item <= menu->items.size(); }

}  // namespace

extern "C" {

// The attributes are ignored. A menu made here has no owner, so DisposeMenu deletes it.
OSStatus CreateNewMenu(MenuID id, MenuAttributes, MenuRef* outMenu) {
  if (!outMenu) return paramErr;
  *outMenu = new (std::nothrow) OpaqueMenuRef;
  if (!*outMenu) return memFullErr;
  (*outMenu)->id = id;
  return noErr;
}

void DisposeMenu(MenuRef menu) {
  // A menu owned by a pop-up button is freed by that control's destructor, so DisposeMenu leaves
  // it alone.
  if (menu && !menu->owner) delete menu;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  return hitb::live(control) && control->kind == kControlKindPopupButton ? control->menu : nullptr;
}

UInt16 CountMenuItems(MenuRef menu) { return menu ? UInt16(menu->items.size()) : 0; }

void DeleteMenuItems(MenuRef menu, MenuItemIndex first, UInt32 count) {
  if (!menu || first < 1 || first > menu->items.size()) return;
  const size_t from = first - 1;
  // The count is clamped to the items left. With five items, first 4 and count 10 give from 3 and
  // n 2, so items 4 and 5 go. A first of 0 or past the end deletes nothing.
  const size_t n = std::min<size_t>(count, menu->items.size() - from);
  menu->items.erase(menu->items.begin() + long(from), menu->items.begin() + long(from + n));
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes, MenuCommand command,
                                        MenuItemIndex* outIndex) {
  if (!menu) return paramErr;
  // The cap keeps the count within the UInt16 that CountMenuItems returns.
  if (menu->items.size() >= 0xFFFF) return memFullErr;
  menu->items.push_back(OpaqueMenuRef::Item{cf::str::chars(text), command});
  // The new size is the 1-based index of the item just appended.
  if (outIndex) *outIndex = MenuItemIndex(menu->items.size());
  return noErr;
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
  if (!validItem(menu, item)) return paramErr;
  menu->items[item - 1].text = cf::str::chars(text);
  return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
  if (!validItem(menu, item) || !outText) return paramErr;
  *outText = cf::str::fromUnits(menu->items[item - 1].text);
  return *outText ? noErr : memFullErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand) {
  if (!validItem(menu, item) || !outCommand) return paramErr;
  *outCommand = menu->items[item - 1].command;
  return noErr;
}

void CalcMenuSize(MenuRef) {}

SInt16 GetMenuWidth(MenuRef menu) {
  if (!menu) return 0;
  const qd::TextStyle style{systemFont, 13, normal};
  int widest = 0;
  for (const auto& item : menu->items) widest = std::max(widest, qd::textWidth(item.text, style));
  // The width is the widest item text in the 13-point system font plus 28 pixels, so an empty menu
  // measures 28.
  return SInt16(widest + 28);
}

}  // extern "C"
