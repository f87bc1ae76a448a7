// UI_JobNotesBrowser: the list of job notes the user edits. A list-view data
// browser with one row per note: the note's title in one column and, over
// the cell beside it, the note's edit field. UI_JobNotesBrowserLayout.cpp
// builds, lays out and scrolls it; UI_JobNotesBrowserEditing.cpp holds the
// editing: the current field, the key filter, the checks made when the user
// leaves a field or presses OK, and the warnings. Dialog thread only; the
// platform calls its callbacks and handlers on that thread.
#pragma once

#include <cstdint>

#include "UI_DataBrowser.h"
#include "UI_EditControl.h"

class UI_MessageBox;
class VEKJobNote;
class VEKJobNoteList;

// The columns: the on/off switch (only with check boxes), the title, the
// edit field's cell.
enum : DataBrowserPropertyID {
  kJobNotesSwitchColumn = FOUR_CHAR_CODE("onex"),
  kJobNotesTitleColumn = FOUR_CHAR_CODE("twox"),
  kJobNotesFieldColumn = FOUR_CHAR_CODE("foux"),
};

class UI_JobNotesBrowser : public UI_DataBrowser {
 public:
  // Builds the browser in window, embedded in `embedding`, for the notes (not
  // owned; they must outlive the rows). bounds becomes the browser's actual
  // bounds.
  UI_JobNotesBrowser(WindowRef window, ControlRef embedding, Rect& bounds, VEKJobNoteList* notes, bool visible,
                     bool draw, bool checkBoxes);
  ~UI_JobNotesBrowser() override;

  // ---- Building and layout ----------------------------------------------
  OSStatus InitializeJobNotes(WindowRef window, ControlRef embedding, Rect& bounds, VEKJobNoteList* notes,
                              bool visible, bool draw, bool checkBoxes);
  // Refills an emptied browser for a valid list: paramErr when the rows
  // stand, the list is null or not valid.
  OSStatus UpdateDataBrowserItems(VEKJobNoteList* notes);
  // Empties the browser (fields, rows, columns); the control stays.
  OSStatus ResetDataBrowser();
  virtual OSStatus RemoveDataBrowserCols();
  virtual OSStatus RemoveDataBrowserRows();
  virtual OSStatus InitializeCellValue(DataBrowserPropertyID property, DataBrowserItemID item, void* itemData);
  virtual OSStatus UpdateCellValue(DataBrowserPropertyID property, DataBrowserItemID item, void* itemData);
  // Scrolls the field's row into view when it is not wholly visible;
  // paramErr for null.
  OSStatus scrollToEditControl(UI_EditControl* field);
  // The field's 1-based place in the list of fields; -1 when absent.
  int getEditControlIndex(UI_EditControl* field) const;
  // The pixel width of text and its terminating zero in the window's current
  // text font, size and face.
  short calcTextWidth(const char* text);
  // The widest note title.
  short calculateJobNotesColWidth();
  // The browser control's font style (each value that is not negative);
  // paramErr without control.
  OSStatus setFontInfo(short font, short size, short face);
  void draw() override;
  void RemoveEventHandler();

  void SetToDefaults() override;
  OSStatus DefineDataBrowserCols() override;
  OSStatus InitializedDataBrowserRows() override;
  OSStatus InitializeOurBrowserCallbacks(DataBrowserCallbacks*) override { return noErr; }
  OSStatus InitializeBrowserSettings() override;
  bool ItemIsEditable(void* itemData, DataBrowserItemID item, DataBrowserPropertyID property) override;
  OSStatus DataBrowserHandler(DataBrowserPropertyID property, DataBrowserItemID item, void* itemData, bool setValue,
                              bool& handled) override;
  OSStatus AdjustBounds() override;
  bool InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks* callbacks) override;

  // ---- Editing ------------------------------------------------------------
  virtual OSStatus RevertSettings() { return noErr; }
  // Updates the current field's note, then copies the text of every
  // non-empty field into its note and redraws; true.
  virtual bool SaveSettings();

  // The key filter: true lets the key through to the field. The text of
  // one event is taken or refused whole, every UTF-16 unit of it checked.
  bool ProcessKey(EventRef event);
  // The keys that always pass: enter, return, escape, the arrows, home,
  // end, page up, page down and forward delete (backspace passes too).
  static bool ForwardKey(UniChar character);
  // Composes and shows the warning for a refused key.
  void keyboardWarningErrors(UI_EditControl* field, const UniChar* character);
  // Moves the editing to field (null: none); false when the current field
  // fails its checks (it stays current, brought into view) or field is
  // disabled.
  bool setCurrentEditControl(UI_EditControl* field);
  // Tab and Shift-Tab: the next (previous) field, wrapping around.
  void tabEditControl(bool backwards);
  // True when the field fails a check; with message (kMessageSize bytes)
  // the warning is written into it. Without message only the Required,
  // TwoCharField and encryption checks run. A field whose row was never
  // drawn is checked with its note's text.
  bool checkRequiredJobNote(UI_EditControl* field, char* message);
  bool invalidFieldRanges(VEKJobNote* note);
  // Runs the checks and shows the first failure with a beep; true when one
  // failed.
  bool reportWarnings(UI_EditControl* field);
  // True when there is no current field or it passes its checks; otherwise
  // beeps, shows the warning and brings the field into view.
  bool checkRequiredEntry();
  // OK's check: the current field, then every switched-on note's field; the
  // first that fails becomes current, in view, with its warning and a beep.
  // True when all pass.
  bool checkEveryField();
  // Whether a click, or OK, must be swallowed.
  bool checkValidClick(EventRef event);
  OSStatus DataBrowserHandleClick(EventHandlerCallRef call, EventRef event);
  static OSStatus WindowEventHandler(EventHandlerCallRef call, EventRef event, void* browser);
  static OSStatus DataBrowserEventHandler(EventHandlerCallRef call, EventRef event, void* browser);
  static OSStatus JobNotesKeyFilterHandler(EventHandlerCallRef call, EventRef event, void* browser);
  // Remembers the pane's message box (not owned) and draws it.
  void AttachMessage_UI(UI_MessageBox* box);
  void PostMessage(const char* text);
  // The field's text becomes its note's (no text for an empty field);
  // memFullErr when the copy cannot be had.
  OSStatus UpdateEditControl(UI_EditControl* field);
  // Deactivates the current field.
  void FinishEditing();

  // A warning holds at most this many bytes with its terminator.
  static constexpr int kMessageSize = 512;

  UI_EditControl* CurrentEditControl() const { return mCurrent; }
  UI_EditControlList* EditControls() const { return mFields; }
  uint32_t VisibleRows() const { return mVisibleRows; }
  uint32_t RowHeight() const { return mRowHeight; }
  uint32_t RowCount() const { return mRowCount; }
  bool RowsBuilt() const { return mRowsBuilt; }

 private:
  void BaseInit();
  // The field of a row, when the item is one of this browser's.
  UI_EditControl* fieldOf(DataBrowserItemID item) const;
  UI_EditControl* fieldOf(VEKJobNote* note) const;
  UI_EditControl* fieldAt(int place) const;
  OSStatus AddColumn(DataBrowserPropertyID property, DataBrowserPropertyType type, DataBrowserPropertyFlags flags,
                     UInt16 minimum, UInt16 maximum);
  OSStatus SetupKeywordField(DataBrowserItemDataRef itemData, VEKJobNote* note);
  OSStatus InitializeEditControl(DataBrowserPropertyID property, DataBrowserItemID item);
  OSStatus InstallKeyFilterEventHandler(UI_EditControl* field);
  bool rowIsVisible(int place);
  static void JobNotesItemDrawCustomProc(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                         DataBrowserItemState state, const Rect* cell, SInt16 depth,
                                         Boolean colorDevice);
  void adjustScrollRange();
  OSStatus scrollToPosition(uint32_t top, uint32_t left, bool redraw);
  void adjustEditControlPosition(UI_EditControl* field, const Rect& cell);
  // Shows or hides a field without drawing: the browser draws it.
  static void showField(UI_EditControl* field, bool shown);
  // Hides a field; a shown one leaves its place erased and to be drawn
  // again, so that nothing of it stays where it no longer is.
  static void leavePlace(UI_EditControl* field);
  void eraseMessage();
  void warn(const char* text);
  // Scrolls the current field into view and makes it active again.
  void revealCurrent();

  uint32_t mVisibleRows = 4;
  uint32_t mRowHeight = 64;
  EventHandlerRef mBrowserHandler = nullptr;
  EventHandlerRef mWindowHandler = nullptr;
  UI_EditControlList* mFields = nullptr;  // owned
  VEKJobNoteList* mNotes = nullptr;       // not owned
  EventHandlerUPP mBrowserEventUPP = nullptr;
  EventHandlerUPP mKeyFilterUPP = nullptr;
  EventHandlerUPP mWindowEventUPP = nullptr;
  DataBrowserDrawItemUPP mDrawUPP = nullptr;
  UI_EditControl* mCurrent = nullptr;
  UI_MessageBox* mMessage = nullptr;  // not owned
  uint32_t mFieldOffset = 0;
  uint32_t mRowCount = 0;
  uint32_t mLastTop = 0;
  uint32_t mLastLeft = 0;
  uint32_t mFirstVisible = 0xFFFFFFFF;
  uint32_t mLastVisible = 0xFFFFFFFF;
  bool mRowsBuilt = false;
  bool mInScroll = false;
  bool mInvalidKey = false;
  bool mCheckBoxes = false;
};
