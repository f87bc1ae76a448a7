// Menus of the headless platform: the menus of pop-up buttons. Items are
// numbered from 1.
#pragma once

#include "platform/hitoolbox/controls.h"

extern "C" {

typedef SInt16 MenuID;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;

// A new empty menu the caller releases with DisposeMenu, unless it hands it
// to a pop-up button, which then owns it.
OSStatus CreateNewMenu(MenuID id, MenuAttributes attributes, MenuRef* outMenu);
void DisposeMenu(MenuRef menu);

// The menu a pop-up button owns (null for other kinds).
MenuRef GetControlPopupMenuHandle(ControlRef control);
UInt16 CountMenuItems(MenuRef menu);
// Deletes `count` items from `first` on (those that exist).
void DeleteMenuItems(MenuRef menu, MenuItemIndex first, UInt32 count);
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                        MenuCommand command, MenuItemIndex* outIndex);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
// A new string the caller releases.
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommand);
// The width a menu needs: its widest item in the system font 13 plus 28
// pixels for the mark column and margins; 28 for an empty menu.
void CalcMenuSize(MenuRef menu);
SInt16 GetMenuWidth(MenuRef menu);

}  // extern "C"
