// Windows from interface files.
//
// An interface file (Contents/Resources/<name>.nib of a bundle) is an XML
// property list:
//
//   <dict>
//     <key>Windows</key>
//     <dict>
//       <key>window name</key>
//       <dict>
//         Class     string: "document", "plain", "modal", "movable-modal",
//                   "alert", "movable-alert", "floating", "utility", "sheet",
//                   "sheet-alert" (default "document"), or the class number
//         Title     string (default empty)
//         Bounds    array of integers: top, left, bottom, right (content)
//         Controls  array of controls (below), embedded in the root in order
//       </dict>
//     </dict>
//   </dict>
//
// A control is a dictionary:
//   Kind         string, required: the four-character kind of
//                platform/hitoolbox/controls.h ("push", "cbox", "rdio",
//                "rgrp", "popb", "stxt", "etxt", "upan", "grpb", "plac",
//                "icon", "carr", "prgb", "datb", "sepa")
//   Bounds       array of integers, required: top, left, bottom, right,
//                window-local whatever the embedding
//   Signature    string of up to four characters, padded with spaces; with
//   ID           integer, the ControlID (default {0, 0})
//   Command      string of up to four characters (default 0)
//   Title        string; Text: string (static text and edit fields)
//   Password     boolean (edit fields)
//   Value, Minimum, Maximum   integers (default: the kind's)
//   Visible, Enabled, Active  booleans (default true)
//   Font         dictionary: Font, Size, Style, Justification (integers),
//                ThemeFont (integer, a theme font id), ForeColor (array of
//                three 16-bit integers); each key present sets its use flag
//   Items        pop-up buttons: array of item titles (strings) or of
//                dictionaries {Title, Command}; the maximum defaults to the
//                number of items
//   Icon         icon controls: integer, the icon's resource id; the icon
//                is drawn from the image Icons/<id>.png of the interface
//                file's Resources folder (a PNG, scaled to the bounds), and
//                as a grey square when there is none
//   Children     array of controls embedded in this one
// Every user pane of an interface file can embed controls. Nesting deeper
// than 32 controls is refused.
#pragma once

#include "platform/hitoolbox/windows.h"
#include "platform/nib.h"

extern "C" {

enum { kIBCarbonRuntimeObjectNotOfRequestedType = -10961, kIBCarbonRuntimeCantFindObject = -10962 };

// A new hidden window built from the named window of the interface file,
// with its control tree; the caller disposes of it. paramErr for null
// arguments; kIBCarbonRuntimeCantFindNibFile when the file cannot be read
// or is not a property list; kIBCarbonRuntimeCantFindObject when it has no
// such window; kIBCarbonRuntimeObjectNotOfRequestedType when the window's
// description is malformed (then no window is made); memFullErr.
OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef name, WindowRef* outWindow);

}  // extern "C"
