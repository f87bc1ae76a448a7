// UI_DataBrowser: the base of a list-view data browser whose platform
// callbacks are routed to virtual operations of the object (the browser
// control's reference); and DataColumnDescription, a list-view column
// description with its defaults. Dialog thread only; the platform calls
// the callbacks on that thread.
#pragma once

#include "platform/hitoolbox.h"

class UI_DataBrowser {
 public:
  UI_DataBrowser() = default;
  // Disposes of both callbacks and the browser control.
  virtual ~UI_DataBrowser();
  UI_DataBrowser(const UI_DataBrowser&) = delete;
  UI_DataBrowser& operator=(const UI_DataBrowser&) = delete;

  // Builds the browser once (later calls return 0 at once): AdjustBounds,
  // the control at the bounds, InitializeBrowserSettings,
  // InitializeCallbacks, DefineDataBrowserCols (each failure returned at
  // once) and InitializedDataBrowserRows, whose status is the result unless
  // the browser is embedded in `embedding`. The control's actual bounds are
  // written back into the object and bounds; it is shown or hidden as
  // asked.
  virtual OSStatus InitializeDataBrowser(WindowRef window, ControlRef embedding, Rect& bounds, bool visible,
                                         bool draw);
  virtual void draw() {}
  // Installs TextDataCallback and TextDataNotifierCallback (and what
  // InitializeOurBrowserCallbacks adds), and the custom callbacks when
  // InitializeOurCustomBrowserCallbacks makes them.
  virtual OSStatus InitializeCallbacks();
  virtual void SetToDefaults() = 0;
  virtual OSStatus DefineDataBrowserCols() = 0;
  virtual OSStatus InitializedDataBrowserRows() = 0;
  virtual OSStatus InitializeOurBrowserCallbacks(DataBrowserCallbacks* callbacks) = 0;
  virtual OSStatus InitializeBrowserSettings() = 0;
  virtual bool ItemIsEditable(void* itemData, DataBrowserItemID item, DataBrowserPropertyID property) = 0;
  // Answers a get or set request for the property of the item; handled
  // says whether the defaults of TextDataCallback are to be skipped.
  virtual OSStatus DataBrowserHandler(DataBrowserPropertyID property, DataBrowserItemID item, void* itemData,
                                      bool setValue, bool& handled) = 0;
  virtual OSStatus AdjustBounds() { return noErr; }
  virtual DataBrowserViewStyle GetDataBrowserStyle() { return kDataBrowserListView; }
  virtual bool InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks*) { return false; }
  virtual void ItemStartEditing(DataBrowserItemID) {}
  virtual void ItemStopEditing(DataBrowserItemID) {}
  virtual void ItemIsSelected(bool) { draw(); }

  // Embeds the browser in container and remembers it, when both a control
  // and a window exist; 0.
  OSStatus EmbedDataBrowserControl(ControlRef container);

  // The platform callbacks; the object is the browser control's reference.
  static OSStatus TextDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                   DataBrowserItemDataRef itemData, Boolean setValue);
  static void TextDataNotifierCallback(ControlRef browser, DataBrowserItemID item,
                                       DataBrowserItemNotification message);

  ControlRef BrowserControl() const { return mBrowser; }
  WindowRef Window() const { return mWindow; }
  const Rect& Bounds() const { return mBounds; }

 protected:
  Rect mBounds = {0, 0, 0, 0};
  ControlRef mBrowser = nullptr;
  WindowRef mWindow = nullptr;
  ControlRef mEmbedding = nullptr;
  bool mInitialized = false;
  DataBrowserItemDataUPP mItemDataUPP = nullptr;
  DataBrowserItemNotificationUPP mNotificationUPP = nullptr;
};

// A list-view column description of the platform with defaults.
class DataColumnDescription {
 public:
  DataColumnDescription() = default;
  virtual ~DataColumnDescription() = default;
  // Header version 0; theme font -4 (font style flags 0x80); text-only
  // content; increasing initial order.
  virtual void SetColumnDefaults();
  virtual void SetPropertyType(DataBrowserPropertyType type) { mColumn.propertyDesc.propertyType = type; }
  virtual void SetPropertyID(DataBrowserPropertyID id) { mColumn.propertyDesc.propertyID = id; }
  virtual void SetPropertyFlags(DataBrowserPropertyFlags flags) { mColumn.propertyDesc.propertyFlags = flags; }

  DataBrowserListViewColumnDesc& Column() { return mColumn; }

 private:
  DataBrowserListViewColumnDesc mColumn{};
};
