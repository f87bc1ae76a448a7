// The data browser in list view, headless.
//
// Geometry: the content rectangle is the browser's bounds inset by the
// 1-pixel frame, less the header (its height, 0 for none) at the top and the
// vertical scroll bar (15 pixels, when it has one) at the right. Columns sit
// side by side from the content's left, minus the horizontal scroll
// position. The cell of row i (0-based, in item order) has
//   top = content top + i * row height - scroll top, bottom = top + row height
// (coordinates beyond the 16-bit range are pinned to it, so far cells stay
// out of view).
// GetDataBrowserItemPartBounds gives that cell for any item of the browser,
// also one scrolled out of view (its rectangle then lies outside the
// content); an item or column the browser does not hold gives
// errDataBrowserItemNotFound or errDataBrowserPropertyNotFound.
//
// Drawing (Draw1Control) erases the bounds, frames them, then walks the rows
// whose cells meet the content rectangle, top to bottom; for each row, column
// by column: a text or check-box column asks the item-data callback for the
// value (a get request) and draws it; a custom column calls the custom draw
// callback with the cell rectangle. Then the vertical scroll bar, when the
// browser has one: its track (the 15 pixels right of the content, as high
// as the content) and, when the rows need more height than the content
// has, its thumb at the scroll position: as long as the track times the
// share of the rows in view (at least 16 pixels), and as far down the rest
// of the track as the scroll position is down the rows' hidden height.
// Visible embedded controls are drawn last.
//
// Column widths start at their minimum; AutoSizeDataBrowserListViewColumns
// gives the space left in the content width to the columns, last first,
// each up to its maximum.
//
// A click on the scroll bar's track above or below the thumb
// (platform/testing.h) scrolls up or down a page: the whole rows the
// content shows (its height when it shows less than one row).
//
// A click on a cell (platform/testing.h) selects the row (notifications
// kDataBrowserItemDeselected for the old selection, kDataBrowserItemSelected,
// then kDataBrowserSelectionSetChanged); on a mutable check-box column it
// also reads the button value (get request) and sets it toggled (set
// request).
#pragma once

#include "platform/hitoolbox/controls.h"

extern "C" {

// An item identifier often holds the address of the caller's record for the
// row, so it is pointer-sized.
typedef uintptr_t DataBrowserItemID;
typedef UInt32 DataBrowserPropertyID;
typedef OSType DataBrowserPropertyType;
typedef UInt32 DataBrowserPropertyFlags;
typedef OSType DataBrowserPropertyPart;
typedef UInt32 DataBrowserItemState;
typedef UInt32 DataBrowserItemNotification;
typedef UInt32 DataBrowserSelectionFlags;
typedef UInt32 DataBrowserSetOption;
typedef UInt32 DataBrowserRevealOptions;
typedef UInt16 DataBrowserSortOrder;
typedef UInt32 DataBrowserTableViewColumnIndex;
typedef UInt32 DataBrowserTableViewRowIndex;
typedef OSType DataBrowserViewStyle;
typedef struct OpaqueDataBrowserItemDataRef* DataBrowserItemDataRef;
typedef SInt16 ThemeButtonValue;

enum : UInt32 {
  kDataBrowserListView = FOUR_CHAR_CODE("lstv"),
  kDataBrowserNoView = FOUR_CHAR_CODE("????"),
  kDataBrowserCustomType = FOUR_CHAR_CODE("????"),
  kDataBrowserTextType = FOUR_CHAR_CODE("text"),
  kDataBrowserCheckboxType = FOUR_CHAR_CODE("chbx"),
  kDataBrowserItemIsEditableProperty = FOUR_CHAR_CODE("edit"),
  kDataBrowserItemIsSelectableProperty = FOUR_CHAR_CODE("sele"),
  kDataBrowserPropertyEnclosingPart = 0,
  kDataBrowserPropertyContentPart = FOUR_CHAR_CODE("----"),
  kDataBrowserPropertyTextPart = FOUR_CHAR_CODE("text"),
  kDataBrowserPropertyCheckboxPart = FOUR_CHAR_CODE("chbx"),
};
enum { kDataBrowserNoItem = 0, kDataBrowserItemNoProperty = 0 };
enum {
  kDataBrowserDefaultPropertyFlags = 0,
  kDataBrowserPropertyIsMutable = 1 << 0,
  kDataBrowserListViewSelectionColumn = 1 << 16,
  kDataBrowserListViewMovableColumn = 1 << 17,
  kDataBrowserListViewSortableColumn = 1 << 18,
  kDataBrowserListViewDefaultColumnFlags = kDataBrowserListViewMovableColumn | kDataBrowserListViewSortableColumn
};
enum {
  kDataBrowserItemAdded = 1,
  kDataBrowserItemRemoved = 2,
  kDataBrowserEditStarted = 3,
  kDataBrowserEditStopped = 4,
  kDataBrowserItemSelected = 5,
  kDataBrowserItemDeselected = 6,
  kDataBrowserItemDoubleClicked = 7,
  kDataBrowserSelectionSetChanged = 14
};
enum { kDataBrowserItemNoState = 0, kDataBrowserItemIsSelected = 1 << 0 };
enum {
  kDataBrowserDragSelect = 1 << 0,
  kDataBrowserSelectOnlyOne = 1 << 1,
  kDataBrowserResetSelection = 1 << 2,
  kDataBrowserCmdTogglesSelection = 1 << 3,
  kDataBrowserNoDisjointSelection = 1 << 4,
  kDataBrowserAlwaysExtendSelection = 1 << 5,
  kDataBrowserNeverEmptySelectionSet = 1 << 6
};
enum { kDataBrowserItemsAdd = 0, kDataBrowserItemsAssign = 1, kDataBrowserItemsToggle = 2, kDataBrowserItemsRemove = 3 };
enum { kDataBrowserRevealOnly = 0, kDataBrowserRevealAndCenterInView = 1 << 0, kDataBrowserRevealWithoutSelecting = 1 << 1 };
enum { kDataBrowserOrderUndefined = 0, kDataBrowserOrderIncreasing = 1, kDataBrowserOrderDecreasing = 2 };
enum { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2 };
enum : UInt32 { kDataBrowserListViewAppendColumn = 0xFFFFFFFFu };
enum { kDataBrowserListViewLatestHeaderDesc = 0 };
enum { kDataBrowserLatestCallbacks = 0, kDataBrowserLatestCustomCallbacks = 0 };
enum { kControlContentTextOnly = 0 };
enum {
  errDataBrowserNotConfigured = -4970,
  errDataBrowserItemNotFound = -4971,
  errDataBrowserPropertyNotFound = -4972,
  errDataBrowserInvalidPropertyPart = -4973,
  errDataBrowserInvalidPropertyData = -4974,
  errDataBrowserPropertyNotSupported = -4979
};

typedef OSStatus (*DataBrowserItemDataProcPtr)(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, DataBrowserItemDataRef itemData,
                                               Boolean setValue);
typedef DataBrowserItemDataProcPtr DataBrowserItemDataUPP;
typedef void (*DataBrowserItemNotificationProcPtr)(ControlRef browser, DataBrowserItemID item,
                                                   DataBrowserItemNotification message);
typedef DataBrowserItemNotificationProcPtr DataBrowserItemNotificationUPP;
typedef void (*DataBrowserDrawItemProcPtr)(ControlRef browser, DataBrowserItemID item,
                                           DataBrowserPropertyID property, DataBrowserItemState itemState,
                                           const Rect* theRect, SInt16 gdDepth, Boolean colorDevice);
typedef DataBrowserDrawItemProcPtr DataBrowserDrawItemUPP;
DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr proc);
void DisposeDataBrowserItemDataUPP(DataBrowserItemDataUPP upp);
DataBrowserItemNotificationUPP NewDataBrowserItemNotificationUPP(DataBrowserItemNotificationProcPtr proc);
void DisposeDataBrowserItemNotificationUPP(DataBrowserItemNotificationUPP upp);
DataBrowserDrawItemUPP NewDataBrowserDrawItemUPP(DataBrowserDrawItemProcPtr proc);
void DisposeDataBrowserDrawItemUPP(DataBrowserDrawItemUPP upp);

// Callback records; unused slots stay null.
typedef struct DataBrowserCallbacks {
  UInt32 version;
  union {
    struct {
      DataBrowserItemDataUPP itemDataCallback;
      void* itemCompareCallback;
      DataBrowserItemNotificationUPP itemNotificationCallback;
      void* addDragItemCallback;
      void* acceptDragCallback;
      void* receiveDragCallback;
      void* postProcessDragCallback;
      void* itemHelpContentCallback;
      void* getContextualMenuCallback;
      void* selectContextualMenuCallback;
    } v1;
  } u;
} DataBrowserCallbacks;
typedef struct DataBrowserCustomCallbacks {
  UInt32 version;
  union {
    struct {
      DataBrowserDrawItemUPP drawItemCallback;
      void* editTextCallback;
      void* hitTestCallback;
      void* trackingCallback;
      void* dragRegionCallback;
      void* acceptDragCallback;
      void* receiveDragCallback;
    } v1;
  } u;
} DataBrowserCustomCallbacks;
// Clear the record and set its version.
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks);
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks);
OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks);
OSStatus GetDataBrowserCustomCallbacks(ControlRef browser, DataBrowserCustomCallbacks* callbacks);

typedef struct ControlButtonContentInfo {
  SInt16 contentType;
  union {
    SInt16 resID;
    void* data;
  } u;
} ControlButtonContentInfo;
typedef struct DataBrowserPropertyDesc {
  DataBrowserPropertyID propertyID;
  DataBrowserPropertyType propertyType;
  DataBrowserPropertyFlags propertyFlags;
} DataBrowserPropertyDesc;
typedef DataBrowserPropertyDesc DataBrowserTableViewColumnDesc;
typedef struct DataBrowserListViewHeaderDesc {
  UInt32 version;
  UInt16 minimumWidth;
  UInt16 maximumWidth;
  SInt16 titleOffset;
  CFStringRef titleString;
  DataBrowserSortOrder initialOrder;
  ControlFontStyleRec btnFontStyle;
  ControlButtonContentInfo btnContentInfo;
} DataBrowserListViewHeaderDesc;
typedef struct DataBrowserListViewColumnDesc {
  DataBrowserTableViewColumnDesc propertyDesc;
  DataBrowserListViewHeaderDesc headerBtnDesc;
} DataBrowserListViewColumnDesc;

// A list-view browser with no columns and no items, row height 18, header
// height 17, both scroll bars.
OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, DataBrowserViewStyle style,
                                  ControlRef* outControl);

// Columns. A property may appear once.
OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* column,
                                      DataBrowserTableViewColumnIndex position);
OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserPropertyID column);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* outCount);
OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column,
                                                 UInt16* outWidth);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserPropertyID column, UInt16 width);
OSStatus SetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16 height);
OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16* outHeight);

// Items, in the order added. `container` must be kDataBrowserNoItem (a list
// has no containers). Adding an item already held, or item 0, fails with
// paramErr; removing 0 items removes them all.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                 DataBrowserItemState state, UInt32* outCount);

// Rows and scrolling. Scroll positions are pinned to what the rows need.
OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height);
OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* outHeight);
OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left);
OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* outTop, UInt32* outLeft);
OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horizontal, Boolean vertical);
OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                      DataBrowserPropertyPart part, Rect* outBounds);
// Scrolls the least that shows the whole row (centred with
// kDataBrowserRevealAndCenterInView) and redraws; the selection is left
// alone.
OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                               DataBrowserRevealOptions options);

// Appearance settings that are only kept.
OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order);
OSStatus SetDataBrowserListViewUsePlainBackground(ControlRef browser, Boolean usePlain);

// Selection.
OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags flags);
OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* outFlags);
OSStatus SetDataBrowserSelectedItems(ControlRef browser, UInt32 numItems, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation);
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);

// Item data, inside the item-data callback. Get requests fill the record,
// set requests read it.
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef text);
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* outText);
OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue value);
OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue* outValue);
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean value);
OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* outValue);
OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* outProperty);

}  // extern "C"
