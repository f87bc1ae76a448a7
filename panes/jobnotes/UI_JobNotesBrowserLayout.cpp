// Building, laying out and scrolling the job-notes browser.
#include <cstring>
#include <new>

#include "UI_JobNotesBrowser.h"
#include "VEKControl.h"
#include "VEKJobNoteList.h"
#include "ppd/PPDXJobNote.h"

namespace {

// Stops drawing of every browser from re-entering itself through the
// fields it shows and hides while it draws.
bool gInDraw = false;

// Width in pixels of the switch column; it is both the column's minimum and maximum, so the column
// never resizes, and it is taken off the width left for the field column.
constexpr short kCheckBoxWidth = 26;
// Its measured width caps the title column: when the widest title plus 30 pixels is wider, the
// column is clamped to this width and the browser font drops to 9 points.
constexpr const char* kThirtyM = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";

// Draws in the window's port, then puts back the port found.
class PortOf {
 public:
  // Saves the current port before switching, so the destructor puts that same port back when the
  // guard leaves scope in measuring, drawing and scrolling.
  explicit PortOf(WindowRef window) {
    GetPort(&mSaved);
    SetPortWindowPort(window);
  }
  ~PortOf() { SetPort(mSaved); }
  // Copying is deleted so that two guards never restore one saved port twice.
  PortOf(const PortOf&) = delete;
  PortOf& operator=(const PortOf&) = delete;

 private:
  GrafPtr mSaved = nullptr;
};

// Takes the rect by value, so the caller's rect is unchanged; mBounds inset by 3 is the drawing
// clip, and inset by 6 is the area a field must fit in.
Rect inset(Rect r, short by) {
  InsetRect(&r, by, by);
  return r;
}

// True when r lies wholly within area; touching edges still count as inside.
bool inside(const Rect& r, const Rect& area) {
  return r.top >= area.top && r.left >= area.left && r.bottom <= area.bottom && r.right <= area.right;
}

bool same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A platform string of a C text in the system encoding; null for none.
CFStringRef stringOf(const char* text) {
  // Empty text gives null just as null text does, so callers supply their own fallback; a non-null
  // result belongs to the caller, who must CFRelease it.
  return text && *text ? CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8) : nullptr;
}

}  // namespace

// BaseInit runs first so the defaults hold even when InitializeJobNotes returns early on a null
// list.
UI_JobNotesBrowser::UI_JobNotesBrowser(WindowRef window, ControlRef embedding, Rect& bounds, VEKJobNoteList* notes,
                                       bool visible, bool draw, bool checkBoxes) {
  BaseInit();
  mNotes = notes;
  InitializeJobNotes(window, embedding, bounds, notes, visible, draw, checkBoxes);
}

// Handlers are removed before their UPPs are disposed, so no event reaches a disposed UPP;
// mCurrent points at one of the fields, so it is cleared before the list is deleted.
UI_JobNotesBrowser::~UI_JobNotesBrowser() {
  RemoveEventHandler();
  if (mBrowserEventUPP) DisposeEventHandlerUPP(mBrowserEventUPP);
  if (mWindowEventUPP) DisposeEventHandlerUPP(mWindowEventUPP);
  if (mDrawUPP) DisposeDataBrowserDrawItemUPP(mDrawUPP);
  mCurrent = nullptr;
  delete mFields;
  if (mKeyFilterUPP) DisposeEventHandlerUPP(mKeyFilterUPP);
}

// Defaults are 4 rows of 64 pixels until AdjustBounds measures the font; the first and last
// visible rows hold the largest 32-bit value until scrollToPosition computes them.
void UI_JobNotesBrowser::BaseInit() {
  mVisibleRows = 4;
  mRowHeight = 64;
  mFieldOffset = 0;
  mRowCount = 0;
  mLastTop = mLastLeft = 0;
  mFirstVisible = mLastVisible = 0xFFFFFFFF;
  mRowsBuilt = mInScroll = mInvalidKey = mCheckBoxes = false;
}

OSStatus UI_JobNotesBrowser::InitializeJobNotes(WindowRef window, ControlRef embedding, Rect& bounds,
                                                VEKJobNoteList* notes, bool visible, bool draw, bool checkBoxes) {
  // A null list is not an error: nothing is built and mRowsBuilt keeps its value.
  if (!notes) return noErr;
  mNotes = notes;
  mCheckBoxes = checkBoxes;
  const OSStatus status = InitializeDataBrowser(window, embedding, bounds, visible, draw);
  // Rows count as built only when the browser setup succeeded; UpdateDataBrowserItems refuses to
  // run while this is true.
  mRowsBuilt = status == noErr;
  return status;
}

// ---- Building ---------------------------------------------------------------

// Measures the edit font with a probe field off-screen: rows hold a field
// and 22 pixels, and the browser shows whole rows only.
OSStatus UI_JobNotesBrowser::AdjustBounds() {
  // The probe's font is measured in the window's port.
  PortOf port(mWindow);
  // Rect far off the window's top-left, so the probe field is never seen.
  Rect far = {-1000, -1000, -980, -900};
  UI_EditControl probe(mWindow, nullptr, nullptr);
  CFStringRef text = CFStringCreateWithCString(nullptr, "FOOO", kCFStringEncodingUTF8);
  OSStatus status = probe.Initialize(&far, text, false, false, false);
  if (text) CFRelease(text);
  // When the probe fails, the row height and the bounds stay as they were; a probe with no field
  // returns noErr this way.
  if (status != noErr || !probe.Field()) return status;
  FontInfo info{};
  status = probe.getFontInfo(&info);
  if (status == noErr) {
    // Example: ascent 12, descent 3, leading 0 gives 12+3+0+22 = 37, which is odd and becomes 38.
    mRowHeight = uint32_t(info.ascent + info.descent + info.leading + 22);
    if (mRowHeight % 2) ++mRowHeight;
  }
  // Integer division keeps whole rows: a 200-pixel browser with 38-pixel rows shows 5 rows, and
  // bottom becomes top + 5*38 + 9 = top + 199.
  mVisibleRows = uint32_t(mBounds.bottom - mBounds.top) / mRowHeight;
  mBounds.bottom = SInt16(mBounds.top + mVisibleRows * mRowHeight + 9);
  // The probe is hidden before it goes out of scope.
  SetControlVisibility(probe.Field(), false, false);
  return status;
}

OSStatus UI_JobNotesBrowser::InitializeBrowserSettings() {
  // The reference is stored as the UI_DataBrowser base pointer, and JobNotesItemDrawCustomProc
  // casts it back along the same path, so both casts must stay in step.
  SetControlReference(mBrowser, static_cast<UI_DataBrowser*>(this));
  AdvanceKeyboardFocus(mWindow);
  SetDataBrowserHasScrollBars(mBrowser, false, true);
  SetDataBrowserSortOrder(mBrowser, kDataBrowserOrderIncreasing);
  SetDataBrowserSelectionFlags(mBrowser, kDataBrowserSelectOnlyOne);
  SetDataBrowserListViewUsePlainBackground(mBrowser, true);
  // The same two event kinds, command process and control click, are installed on both the browser
  // and the window.
  static const EventTypeSpec kTypes[] = {{kEventClassCommand, kEventCommandProcess},
                                         {kEventClassControl, kEventControlClick}};
  // UPPs are made once and reused if the settings are applied again; the destructor disposes of
  // them.
  if (!mBrowserEventUPP) mBrowserEventUPP = NewEventHandlerUPP(DataBrowserEventHandler);
  if (!mWindowEventUPP) mWindowEventUPP = NewEventHandlerUPP(WindowEventHandler);
  // The handler refs are kept for RemoveEventHandler; only the status of the window install is
  // returned.
  InstallEventHandler(GetControlEventTarget(mBrowser), mBrowserEventUPP, GetEventTypeCount(kTypes), kTypes, this,
                      &mBrowserHandler);
  return InstallEventHandler(GetWindowEventTarget(mWindow), mWindowEventUPP, GetEventTypeCount(kTypes), kTypes, this,
                             &mWindowHandler);
}

bool UI_JobNotesBrowser::InitializeOurCustomBrowserCallbacks(DataBrowserCustomCallbacks* callbacks) {
  // Made lazily and kept for later calls; false only when the UPP cannot be made, and this
  // callback is what places the fields over their cells.
  if (!mDrawUPP) mDrawUPP = NewDataBrowserDrawItemUPP(JobNotesItemDrawCustomProc);
  if (!mDrawUPP) return false;
  callbacks->u.v1.drawItemCallback = mDrawUPP;
  return true;
}

OSStatus UI_JobNotesBrowser::AddColumn(DataBrowserPropertyID property, DataBrowserPropertyType type,
                                       DataBrowserPropertyFlags flags, UInt16 minimum, UInt16 maximum) {
  // Each column gets an empty title and a fixed width range; since columns are appended, the order
  // of calls sets their order from left to right.
  DataColumnDescription column;
  column.SetColumnDefaults();
  column.SetPropertyID(property);
  column.SetPropertyType(type);
  column.SetPropertyFlags(flags);
  DataBrowserListViewHeaderDesc& header = column.Column().headerBtnDesc;
  header.titleOffset = 0;
  header.titleString = CFSTR("");
  header.minimumWidth = minimum;
  header.maximumWidth = maximum;
  return AddDataBrowserListViewColumn(mBrowser, &column.Column(), kDataBrowserListViewAppendColumn);
}

// The switch column when asked for, the title column as wide as the widest
// title (at most thirty M, in a smaller font then), and the field column
// taking the rest.
OSStatus UI_JobNotesBrowser::DefineDataBrowserCols() {
  // Columns cannot be sized without the notes, whose titles set the title column's width.
  if (!mNotes) return paramErr;
  const short width = short(mBounds.right - mBounds.left);
  short checkBoxes = 0;
  if (mCheckBoxes) {
    // The switch column is mutable, which lets UpdateCellValue receive clicks, and it serves as
    // the selection column.
    AddColumn(kJobNotesSwitchColumn, kDataBrowserCheckboxType,
              kDataBrowserListViewDefaultColumnFlags | kDataBrowserPropertyIsMutable |
                  kDataBrowserListViewSelectionColumn,
              kCheckBoxWidth, kCheckBoxWidth);
    checkBoxes = kCheckBoxWidth;
  }
  // Both widths are measured before the browser font is set. Example: a widest title of 180 gives
  // 210; against a thirty-M width of 300 it stays 210 at 12 points, while a widest title of 320
  // gives 350, clamped to 300 at 9 points.
  const short widthOfM = calcTextWidth(kThirtyM);
  short titleWidth = short(calculateJobNotesColWidth() + 30);
  short size = 12;
  if (titleWidth > widthOfM) {
    titleWidth = widthOfM;
    size = 9;
  }
  setFontInfo(systemFont, size, normal);
  AddColumn(kJobNotesTitleColumn, kDataBrowserTextType, kDataBrowserListViewDefaultColumnFlags, UInt16(titleWidth),
            UInt16(titleWidth));
  // Example: a 400-pixel browser with switches and a 210-pixel title column leaves 400-210-26 =
  // 164; a negative remainder becomes 0, and the column may grow 100 beyond it.
  const int rest = width - titleWidth - checkBoxes;
  const UInt16 minimum = UInt16(rest > 0 ? rest : 0);
  const OSStatus status = AddColumn(kJobNotesFieldColumn, kDataBrowserCustomType, kDataBrowserDefaultPropertyFlags,
                                    minimum, UInt16(minimum + 100));
  AutoSizeDataBrowserListViewColumns(mBrowser);
  // A header height of zero hides the empty column titles.
  SetDataBrowserListViewHeaderBtnHeight(mBrowser, 0);
  return status;
}

// One row per note, each with its field (embedded in the browser, made when
// its row is first drawn); the item of a row is its field's address.
OSStatus UI_JobNotesBrowser::InitializedDataBrowserRows() {
  // Allocation failure gives memFullErr instead of an exception.
  mFields = new (std::nothrow) UI_EditControlList;
  if (!mFields) return memFullErr;
  OSStatus status = noErr;
  // The loop stops at the first failure, so mRowCount counts only the rows actually added.
  for (VEKJobNote* note = mNotes ? mNotes->FirstNote() : nullptr; note && status == noErr;
       note = VEKJobNoteList::NextNote(note)) {
    auto* field = new (std::nothrow) UI_EditControl(mWindow, mBrowser, note);
    if (!field) {
      status = memFullErr;
      break;
    }
    // The field's address serves as the item ID, which fieldOf(item) searches for, so a field must
    // outlive its row.
    const DataBrowserItemID item = reinterpret_cast<DataBrowserItemID>(field);
    status = AddDataBrowserItems(mBrowser, kDataBrowserNoItem, 1, &item, kDataBrowserItemNoProperty);
    // A field whose row failed is not in the list yet, so it is deleted here.
    if (status != noErr) {
      delete field;
      break;
    }
    mFields->add(field);
    ++mRowCount;
    // With switches shown, each note starts switched on.
    if (mCheckBoxes) note->SwitchOn(true);
  }
  if (status != noErr) return status;
  return SetDataBrowserTableViewRowHeight(mBrowser, UInt16(mRowHeight));
}

// Linear search of the fields by address; null when there is no list or no match.
UI_EditControl* UI_JobNotesBrowser::fieldOf(DataBrowserItemID item) const {
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f))
    if (reinterpret_cast<DataBrowserItemID>(f) == item) return f;
  return nullptr;
}

UI_EditControl* UI_JobNotesBrowser::fieldOf(VEKJobNote* note) const {
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f))
    if (f->Note() == note) return f;
  return nullptr;
}

// Places count from 1, as in getEditControlIndex and the visible range; 0 or a place past the last
// field gives null.
UI_EditControl* UI_JobNotesBrowser::fieldAt(int place) const {
  int at = 1;
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f), ++at)
    if (at == place) return f;
  return nullptr;
}

// 1-based place of the field, or -1 when it is not in the list.
int UI_JobNotesBrowser::getEditControlIndex(UI_EditControl* field) const {
  int place = 1;
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f), ++place)
    if (f == field) return place;
  return -1;
}

// ---- Cell values ----------------------------------------------------------

OSStatus UI_JobNotesBrowser::DataBrowserHandler(DataBrowserPropertyID property, DataBrowserItemID item,
                                                void* itemData, bool setValue, bool& handled) {
  // Only the switch and title columns are served here; the field column is custom drawn, and
  // handled stays false for it.
  handled = false;
  if (property != kJobNotesSwitchColumn && property != kJobNotesTitleColumn) return noErr;
  handled = true;
  return setValue ? UpdateCellValue(property, item, itemData) : InitializeCellValue(property, item, itemData);
}

OSStatus UI_JobNotesBrowser::InitializeCellValue(DataBrowserPropertyID property, DataBrowserItemID item,
                                                 void* itemData) {
  UI_EditControl* field = fieldOf(item);
  VEKJobNote* note = field ? field->Note() : nullptr;
  if (!note) return noErr;
  auto data = static_cast<DataBrowserItemDataRef>(itemData);
  if (property == kJobNotesSwitchColumn) {
    // The switch shows on only when the note has a control that reports its notes as on.
    const bool on = note->Control() && note->Control()->GetNotesOnValue();
    return SetDataBrowserItemDataButtonValue(data, on ? kThemeButtonOn : kThemeButtonOff);
  }
  if (property != kJobNotesTitleColumn) return noErr;
  // Asking for a row's title is also what builds its field, the first time only, and each request
  // re-enables the field.
  const OSStatus status = SetupKeywordField(data, note);
  InitializeEditControl(property, item);
  field->Enable(true);
  return status;
}

OSStatus UI_JobNotesBrowser::UpdateCellValue(DataBrowserPropertyID property, DataBrowserItemID item, void* itemData) {
  UI_EditControl* field = fieldOf(item);
  // Only the switch column takes values, matching ItemIsEditable.
  if (property != kJobNotesSwitchColumn || !field || !field->Note()) return noErr;
  ThemeButtonValue value = kThemeButtonOff;
  GetDataBrowserItemDataButtonValue(static_cast<DataBrowserItemDataRef>(itemData), &value);
  // The user's click is written back to the note.
  field->Note()->SwitchOn(value == kThemeButtonOn);
  return noErr;
}

bool UI_JobNotesBrowser::ItemIsEditable(void*, DataBrowserItemID, DataBrowserPropertyID property) {
  return property == kJobNotesSwitchColumn;
}

OSStatus UI_JobNotesBrowser::SetupKeywordField(DataBrowserItemDataRef itemData, VEKJobNote* note) {
  char title[256] = {};
  // getTitle with null returns the size needed; a title needing more than 256 bytes is shown as
  // empty text.
  const uint32_t size = note->getTitle(nullptr);
  char* text = size <= sizeof title ? title : nullptr;
  if (text) note->getTitle(text);
  CFStringRef string = stringOf(text);
  const OSStatus status = SetDataBrowserItemDataText(itemData, string ? string : CFSTR(""));
  if (string) CFRelease(string);
  return status;
}

// Makes the row's field the first time its row is drawn: over the cell,
// holding the note's text, masked for secret notes, with the key filter,
// inactive; then places it over its own cell before it is ever drawn (shown
// where it is made, it would leave its frame around the note's title).
OSStatus UI_JobNotesBrowser::InitializeEditControl(DataBrowserPropertyID property, DataBrowserItemID item) {
  UI_EditControl* field = fieldOf(item);
  // Already built fields, and fields without a note, are left alone, so repeated title requests
  // cost nothing.
  if (!field || field->IsInitialized() || !field->Note()) return noErr;
  Rect cell;
  OSStatus status = GetDataBrowserItemPartBounds(mBrowser, item, property, kDataBrowserPropertyEnclosingPart, &cell);
  if (status != noErr) return status;
  // The field is cut to the row height less 3 pixels, whatever the cell's own height.
  cell.bottom = SInt16(cell.top + mRowHeight - 3);
  VEKJobNote* note = field->Note();
  CFStringRef text = stringOf(note->Control() ? note->Control()->GetNotes() : nullptr);
  // Masked only when the note has a control that says it is secret.
  const bool masked = note->Control() && note->Control()->IsSecret();
  status = field->Initialize(&cell, text, false, true, masked);
  if (text) CFRelease(text);
  if (status != noErr) return status;
  InstallKeyFilterEventHandler(field);
  // Fields start inactive; only the current field is active.
  field->Activate(false);
  Rect own;
  // If the field column's bounds cannot be had, the field stays where it was made.
  if (GetDataBrowserItemPartBounds(mBrowser, item, kJobNotesFieldColumn, kDataBrowserPropertyEnclosingPart, &own) ==
      noErr)
    adjustEditControlPosition(field, own);
  return noErr;
}

OSStatus UI_JobNotesBrowser::InstallKeyFilterEventHandler(UI_EditControl* field) {
  static const EventTypeSpec kTypes[] = {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                         {kEventClassCommand, kEventCommandProcess}};
  // One UPP is shared by the key filters of all fields.
  if (!mKeyFilterUPP) mKeyFilterUPP = NewEventHandlerUPP(JobNotesKeyFilterHandler);
  return field->InstallEditControlEventHandler(kTypes, int(GetEventTypeCount(kTypes)), mKeyFilterUPP, this);
}

// ---- Emptying and refilling -------------------------------------------------

OSStatus UI_JobNotesBrowser::RemoveDataBrowserRows() {
  // An empty item list with a count of zero removes every row.
  return RemoveDataBrowserItems(mBrowser, kDataBrowserNoItem, 0, nullptr, kDataBrowserItemNoProperty);
}

OSStatus UI_JobNotesBrowser::RemoveDataBrowserCols() {
  // All three removals are attempted; only the field column's status is returned.
  OSStatus status = RemoveDataBrowserTableViewColumn(mBrowser, kJobNotesSwitchColumn);
  status = RemoveDataBrowserTableViewColumn(mBrowser, kJobNotesTitleColumn);
  status = RemoveDataBrowserTableViewColumn(mBrowser, kJobNotesFieldColumn);
  return status;
}

OSStatus UI_JobNotesBrowser::ResetDataBrowser() {
  mCurrent = nullptr;  // it goes with the fields
  delete mFields;
  mFields = nullptr;
  // Clearing this lets UpdateDataBrowserItems build again.
  mRowsBuilt = false;
  mRowCount = 0;
  OSStatus status = RemoveDataBrowserRows();
  if (status == noErr) status = RemoveDataBrowserCols();
  return status;
}

OSStatus UI_JobNotesBrowser::UpdateDataBrowserItems(VEKJobNoteList* notes) {
  // Rows must be reset first: while rows are built, or for a null or invalid list, nothing changes
  // and paramErr is returned.
  if (mRowsBuilt || !notes || !notes->IsValid()) return paramErr;
  mNotes = notes;
  OSStatus status = DefineDataBrowserCols();
  if (status == noErr) status = InitializedDataBrowserRows();
  if (status == noErr) mRowsBuilt = true;
  return status;
}

// ---- Measuring --------------------------------------------------------------

short UI_JobNotesBrowser::calcTextWidth(const char* text) {
  if (!text || !mWindow) return 0;
  PortOf port(mWindow);
  return TextWidth(text, 0, short(std::strlen(text) + 1));
}

short UI_JobNotesBrowser::calculateJobNotesColWidth() {
  short widest = 0;
  for (VEKJobNote* note = mNotes ? mNotes->FirstNote() : nullptr; note; note = VEKJobNoteList::NextNote(note)) {
    char title[256];
    // Titles needing more than 256 bytes are skipped, so they never widen the column.
    if (note->getTitle(nullptr) > sizeof title) continue;
    note->getTitle(title);
    const short width = calcTextWidth(title);
    if (width > widest) widest = width;
  }
  return widest;
}

OSStatus UI_JobNotesBrowser::setFontInfo(short font, short size, short face) {
  if (!mBrowser) return paramErr;
  return SetControlFontParts(mBrowser, font, size, face);
}

// ---- Drawing and scrolling --------------------------------------------------

void UI_JobNotesBrowser::draw() {
  // The flag stops Draw1Control from re-entering draw through the field placement it triggers.
  if (gInDraw || !mBrowser) return;
  gInDraw = true;
  {
    PortOf port(mWindow);
    // The clip keeps the drawing 3 pixels inside the browser bounds.
    MyClipRect clip(inset(mBounds, 3));
    Draw1Control(mBrowser);
  }
  gInDraw = false;
}

void UI_JobNotesBrowser::RemoveEventHandler() {
  // Refs are checked and then nulled, so a second call, as from the destructor, does nothing.
  if (mBrowserHandler) ::RemoveEventHandler(mBrowserHandler);
  if (mWindowHandler) ::RemoveEventHandler(mWindowHandler);
  mBrowserHandler = mWindowHandler = nullptr;
}

void UI_JobNotesBrowser::showField(UI_EditControl* field, bool shown) {
  if (field && field->Field()) SetControlVisibility(field->Field(), shown, false);
}

void UI_JobNotesBrowser::leavePlace(UI_EditControl* field) {
  // Hides the field and redraws only if it was visible, so an already hidden field causes no
  // drawing.
  if (field && field->Field()) SetControlVisibility(field->Field(), false, IsControlVisible(field->Field()));
}

void UI_JobNotesBrowser::JobNotesItemDrawCustomProc(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID,
                                                    DataBrowserItemState, const Rect* cell, SInt16, Boolean) {
  // The control reference set in InitializeBrowserSettings leads back to this browser; null
  // arguments are ignored.
  auto* base = browser ? static_cast<UI_DataBrowser*>(GetControlReference(browser)) : nullptr;
  if (!item || !base || !cell) return;
  auto* self = static_cast<UI_JobNotesBrowser*>(base);
  // Each cell drawn snaps the scroll position to a row and places that row's field over the cell.
  self->adjustScrollRange();
  self->adjustEditControlPosition(self->fieldOf(item), *cell);
}

// Rows start at row boundaries: a scroll position within a row counts as
// the next row when it is more than a quarter down it.
void UI_JobNotesBrowser::adjustScrollRange() {
  UInt32 top = 0, left = 0;
  GetDataBrowserScrollPosition(mBrowser, &top, &left);
  const uint32_t h = mRowHeight;
  const uint32_t into = top % h;
  // Example: with rows of 38, top 50 is 12 into a row, over 38/4 = 9, so it becomes 50-12+38 = 76;
  // top 45 is 7 in and becomes 38; exactly 9 in rounds down.
  const uint32_t rounded = into > h / 4 ? top - into + h : top - into;
  scrollToPosition(rounded, left, true);
}

OSStatus UI_JobNotesBrowser::scrollToPosition(uint32_t top, uint32_t left, bool redraw) {
  // draw reaches JobNotesItemDrawCustomProc, which calls back here through adjustScrollRange; the
  // flag ends that loop.
  if (mInScroll) return noErr;
  mInScroll = true;
  PortOf port(mWindow);
  // An unchanged position changes nothing and draws nothing.
  if (top != mLastTop || left != mLastLeft) {
    // Example: top 76, rows of 38 and 5 visible rows give first 3 and last 7, then last is cut to
    // the row count.
    mFirstVisible = top / mRowHeight + 1;
    mLastVisible = mFirstVisible + mVisibleRows - 1;
    if (mLastVisible > mRowCount) mLastVisible = mRowCount;
    mLastTop = top;
    mLastLeft = left;
    if (mCurrent) {
      // Hidden first: a shown field would draw itself where it no longer
      // belongs.
      leavePlace(mCurrent);
      mCurrent->Activate(false);
    }
    int place = 1;
    for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f;
         f = UI_EditControlList::NextField(f), ++place) {
      // Fields in the visible range are shown; the others are hidden, with a redraw only where
      // they were showing.
      if (uint32_t(place) >= mFirstVisible && uint32_t(place) <= mLastVisible)
        showField(f, true);
      else
        leavePlace(f);
    }
    // Any drawing this starts that comes back through the draw callback is stopped by mInScroll.
    if (redraw) draw();
  }
  mInScroll = false;
  return noErr;
}

// Places a field over its cell when the whole field fits inside the
// browser, hiding it otherwise; the current field is taken out while it
// moves and made current again where it lands.
void UI_JobNotesBrowser::adjustEditControlPosition(UI_EditControl* field, const Rect& cell) {
  if (!field || !field->IsInitialized()) return;
  MyClipRect clip(inset(mBounds, 3));
  const Rect area = inset(mBounds, 6);
  // Worked out once, on the first placement: a 38-pixel row and a 22-pixel field leave 10, halved
  // to 5, and made even as 6; no spare room gives 0.
  if (mFieldOffset == 0) {
    const int32_t spare = int32_t(mRowHeight) - field->Height() - 6;
    mFieldOffset = spare > 0 ? uint32_t(spare) / 2 : 0;
    if (mFieldOffset % 2) ++mFieldOffset;
  }
  Rect place;
  place.left = cell.left;
  place.top = SInt16(cell.top + mFieldOffset);
  place.bottom = SInt16(place.top + field->Height());
  // The field ends 24 pixels short of the cell's right edge.
  place.right = SInt16(cell.right - 24);
  const bool fits = inside(place, area);
  Rect was;
  GetControlBounds(field->Field(), &was);
  // A field that stays put and still fits is not hidden, which avoids flicker.
  if (!fits || !same(place, was)) leavePlace(field);
  const bool current = field == mCurrent;
  // The current field is hidden and deactivated while it moves.
  if (current) {
    showField(field, false);
    field->Activate(false);
  }
  // A field that does not fit stays hidden and inactive; mCurrent is not changed.
  if (!fits) return;
  field->setBoundsRect(&place);
  // Shown before it is made current: only a shown field takes the focus.
  showField(field, true);
  if (current) setCurrentEditControl(field);
}

// A row counts as visible when its title cell lies within the bounds, 1 pixel in from top and
// bottom.
bool UI_JobNotesBrowser::rowIsVisible(int place) {
  UI_EditControl* field = fieldAt(place);
  Rect cell;
  if (!field || GetDataBrowserItemPartBounds(mBrowser, reinterpret_cast<DataBrowserItemID>(field),
                                             kJobNotesTitleColumn, kDataBrowserPropertyEnclosingPart,
                                             &cell) != noErr)
    return false;
  return cell.top >= mBounds.top + 1 && cell.bottom <= mBounds.bottom - 1;
}

OSStatus UI_JobNotesBrowser::scrollToEditControl(UI_EditControl* field) {
  if (!field) return paramErr;
  const int place = getEditControlIndex(field);
  // Fields not in the list, places past the row count and rows already in view give noErr without
  // scrolling.
  if (place < 1 || uint32_t(place) > mRowCount || rowIsVisible(place)) return noErr;
  // Reveals through the first column present: the switch column when shown, else the title column.
  return RevealDataBrowserItem(mBrowser, reinterpret_cast<DataBrowserItemID>(field),
                               mCheckBoxes ? kJobNotesSwitchColumn : kJobNotesTitleColumn, kDataBrowserRevealOnly);
}
