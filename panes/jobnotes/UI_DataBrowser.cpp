/*
 * Builds a Carbon data browser control and routes its item-data and notification callbacks to the
 * UI_DataBrowser held as the control's reference value. InitializeDataBrowser runs a fixed
 * sequence: bounds, control creation, settings, callbacks, columns, rows, then embedding and
 * visibility, and the overridable steps fill in the subclass's behaviour. The static callbacks
 * find the object from the control, let it answer data requests first, and supply defaults for
 * selectability and editability.
 */
#include "UI_DataBrowser.h"

namespace {
UI_DataBrowser* browserObject(ControlRef browser) {
  // The result is null when the control has no reference value; both callbacks then do nothing.
  return browser ? static_cast<UI_DataBrowser*>(GetControlReference(browser)) : nullptr;
}
}  // namespace

UI_DataBrowser::~UI_DataBrowser() {
  if (mItemDataUPP) DisposeDataBrowserItemDataUPP(mItemDataUPP);
  if (mNotificationUPP) DisposeDataBrowserItemNotificationUPP(mNotificationUPP);
  if (mBrowser) DisposeControl(mBrowser);
}

OSStatus UI_DataBrowser::InitializeDataBrowser(WindowRef window, ControlRef embedding, Rect& bounds, bool visible,
                                               bool draw) {
  // mInitialized is set before any step runs, so a later call returns noErr without retrying, even
  // after a partial failure.
  if (mInitialized) return noErr;
  mBounds = bounds;
  mWindow = window;
  mInitialized = true;
  AdjustBounds();
  OSStatus status = CreateDataBrowserControl(window, &mBounds, GetDataBrowserStyle(), &mBrowser);
  if (status != noErr) return status;
  if ((status = InitializeBrowserSettings()) != noErr) return status;
  if ((status = InitializeCallbacks()) != noErr) return status;
  if ((status = DefineDataBrowserCols()) != noErr) return status;
  status = InitializedDataBrowserRows();
  // Embedding follows the row setup. The bounds are then read back from the control, so the
  // caller's rect holds the frame the browser actually has.
  if (embedding) status = EmbedDataBrowserControl(embedding);
  GetControlBounds(mBrowser, &mBounds);
  bounds = mBounds;
  SetControlVisibility(mBrowser, visible, draw);
  return status;
}

OSStatus UI_DataBrowser::EmbedDataBrowserControl(ControlRef container) {
  // Nothing is done unless the browser, a window and a container all exist; the result is noErr
  // either way.
  if (mBrowser && mWindow && container) {
    EmbedControl(mBrowser, container);
    mEmbedding = container;
  }
  return noErr;
}

OSStatus UI_DataBrowser::InitializeCallbacks() {
  DataBrowserCallbacks callbacks;
  OSStatus status = InitDataBrowserCallbacks(&callbacks);
  if (status == noErr) {
    // Each UPP is made once and kept for the object's life, so a repeated call reuses it. The
    // destructor disposes of them.
    if (!mItemDataUPP) mItemDataUPP = NewDataBrowserItemDataUPP(TextDataCallback);
    if (!mNotificationUPP) mNotificationUPP = NewDataBrowserItemNotificationUPP(TextDataNotifierCallback);
    callbacks.u.v1.itemDataCallback = mItemDataUPP;
    callbacks.u.v1.itemNotificationCallback = mNotificationUPP;
    // The subclass may change or add entries before the set is installed.
    InitializeOurBrowserCallbacks(&callbacks);
  }
  status = SetDataBrowserCallbacks(mBrowser, &callbacks);
  DataBrowserCustomCallbacks custom;
  // Custom callbacks are installed only when the subclass hook returns true, and they never change
  // the returned status.
  if (InitDataBrowserCustomCallbacks(&custom) == noErr && InitializeOurCustomBrowserCallbacks(&custom))
    SetDataBrowserCustomCallbacks(mBrowser, &custom);
  return status;
}

OSStatus UI_DataBrowser::TextDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                          DataBrowserItemDataRef itemData, Boolean setValue) {
  UI_DataBrowser* object = browserObject(browser);
  if (!object) return noErr;
  bool handled = false;
  // The subclass handler answers first. Only properties it leaves unhandled fall back to the
  // defaults: every item is selectable, and ItemIsEditable decides editability.
  OSStatus status = object->DataBrowserHandler(property, item, itemData, setValue, handled);
  if (handled) return status;
  if (property == kDataBrowserItemIsSelectableProperty)
    SetDataBrowserItemDataBooleanValue(itemData, true);
  else if (property == kDataBrowserItemIsEditableProperty)
    SetDataBrowserItemDataBooleanValue(itemData, object->ItemIsEditable(itemData, item, property));
  return status;
}

void UI_DataBrowser::TextDataNotifierCallback(ControlRef browser, DataBrowserItemID item,
                                              DataBrowserItemNotification message) {
  UI_DataBrowser* object = browserObject(browser);
  if (!object) return;
  switch (message) {
    case kDataBrowserEditStarted: object->ItemStartEditing(item); break;
    case kDataBrowserEditStopped: object->ItemStopEditing(item); break;
    case kDataBrowserItemSelected:
    // A changed selection set counts as a selection; messages other than these five are ignored.
    case kDataBrowserSelectionSetChanged: object->ItemIsSelected(true); break;
    case kDataBrowserItemDeselected: object->ItemIsSelected(false); break;
    default: break;
  }
}

void DataColumnDescription::SetColumnDefaults() {
  // Fills the header for a text-only column in the theme's view font, sorted in increasing order
  // at first.
  DataBrowserListViewHeaderDesc& header = mColumn.headerBtnDesc;
  header.version = kDataBrowserListViewLatestHeaderDesc;
  header.btnFontStyle.flags = kControlUseThemeFontIDMask;
  header.btnFontStyle.font = kControlFontViewSystemFont;
  header.btnContentInfo.contentType = kControlContentTextOnly;
  header.initialOrder = kDataBrowserOrderIncreasing;
}
