// The job-notes browser and panel: the layout, the key filter, the checks
// made when the user leaves a field or presses OK, moving between fields,
// scrolling, and emptying and refilling the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "../support/temp_folder.h"

#include "UI_MessageBox.h"
#include "UI_Panel.h"
#include "jobnotes_test_util.h"
#include "platform/system/memory.h"
#include "plugin/PDEBundle.h"

namespace {

using namespace jobnotes_test;

// A dialog window with OK and Cancel, recording which command got through
// the pane, and a list of notes parsed from PPD lines.
class Dialog {
 public:
  explicit Dialog(const std::string& noteLines) : mWindow(560, 780) {
    JobNotesBundle();
    mDoc = ppdparse::Open(mTexts.Write(ServedPPD(noteLines)), ppdparse::kKeepAll);
    mNotes = std::make_unique<VEKJobNoteList>(mDoc.get(), true);
    ok = button("OK", kHICommandOK, 700);
    cancel = button("Cancel", kHICommandCancel, 740);
    static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
    InstallEventHandler(GetWindowEventTarget(mWindow), Record, 1, kCommands, this, nullptr);
    pane = userPane(mWindow, rect(0, 0, 450, 525));
  }
  WindowRef window() const { return mWindow; }
  VEKJobNoteList& notes() { return *mNotes; }
  VEKPPD* model() { return mDoc.get(); }

  ControlRef pane = nullptr;
  ControlRef ok = nullptr;
  ControlRef cancel = nullptr;
  UInt32 command = 0;  // the last command the pane let through

 private:
  ControlRef button(const char* title, UInt32 command, short top) {
    ControlRef c = nullptr;
    Owned<CFStringRef> t(makeString(title));
    const Rect r = rect(top, 400, SInt16(top + 20), 500);
    CreatePushButtonControl(mWindow, &r, t, &c);
    SetControlCommandID(c, command);
    return c;
  }
  static OSStatus Record(EventHandlerCallRef, EventRef event, void* self) {
    static_cast<Dialog*>(self)->command = commandOf(event);
    return noErr;
  }
  TestWindow mWindow;
  ppdparse::Texts mTexts;
  Document mDoc;
  std::unique_ptr<VEKJobNoteList> mNotes;
};

// A browser tall enough to show every row at once, with its message box.
class Editing : public Dialog {
 public:
  explicit Editing(const std::string& noteLines, bool checkBoxes = false) : Dialog(noteLines) {
    Rect bounds = rect(0, 0, 680, 525);
    browser = std::make_unique<UI_JobNotesBrowser>(window(), pane, bounds, &notes(), true, false, checkBoxes);
    box = std::make_unique<UI_MessageBox>(window(), kMessageBoxPlain, rect(690, 0, 750, 300), 512, systemFont, 12);
    browser->AttachMessage_UI(box.get());
    headless::Redraw(window(), true);
    headless::ResetBeeps();
  }
  ~Editing() { browser.reset(); }
  UI_EditControl& field(const std::string& title) {
    UI_EditControl* f = FieldTitled(*browser, title);
    EXPECT_NE(f, nullptr) << title;
    return *f;
  }
  // Clicks the field and starts the next checks afresh.
  void click(const std::string& title) {
    headless::Click(field(title).Field());
    fresh();
  }
  void fresh() {
    box->post("");
    headless::ResetBeeps();
  }
  std::string message() const { return box->Text(); }

  std::unique_ptr<UI_MessageBox> box;
  std::unique_ptr<UI_JobNotesBrowser> browser;
};

const char kKeyNotes[] =
    "*%VEKJobNote *QWNum5/Five Digits: 5|Numeric\n*%DefaultQWNum5: 12345\n"
    "*%VEKJobNote *QWNum10/Ten Digits: 10|Numeric\n"
    "*%VEKJobNote *QWAlNum/Code: 10|Alpha|Numeric\n"
    "*%VEKJobNote *QWLCD/Display: 10|LCD\n"
    "*%VEKJobNote *QWDecSp/Amount: 10|Decimal|MultiSpace\n"
    "*%VEKJobNote *QWMulti/Spaced: 10|MultiSpace\n"
    "*%VEKJobNote *QWNoComma/No Comma: 10|NoComma\n"
    "*%VEKJobNote *QWFix/Fixed: 4|LengthReq|Numeric\n"
    "*%VEKJobNote *QWFree/Free: 0\n";

TEST(JobNotesKeys, EveryKeyPassesTheNoteFilter) {
  Editing pane(kKeyNotes);
  const struct {
    const char* title;
    UniChar key;
    bool accepted;
    const char* message;  // for a refused key
  } cases[] = {
      {"Five Digits", '6', false, "Five Digits takes at most 5 characters."},
      {"Ten Digits", 'a', false, "Ten Digits takes digits only. At most 10 characters."},
      {"Ten Digits", '7', true, ""},
      {"Code", '!', false, "Code: this character cannot be typed here. At most 10 characters."},
      {"Code", 'x', true, ""},
      {"Display", '_', true, ""},
      {"Display", '/', false, "Display: this character cannot be typed here. At most 10 characters."},
      {"Amount", ' ', false, "Amount: this character cannot be typed here. At most 10 characters."},
      {"Amount", ',', true, ""},
      {"Spaced", ' ', true, ""},
      {"Spaced", 'q', false, "Spaced takes at most 10 characters."},  // no character rule names it
      {"No Comma", ',', false, "No Comma takes at most 10 characters."},
      {"No Comma", 'x', true, ""},
      {"Fixed", 'x', false, "Fixed takes digits only. Exactly 4 characters are required."},
      {"Free", '~', true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " '" + char(c.key) + "'");
    pane.click(c.title);
    const std::string before = TextOf(pane.field(c.title));
    headless::PressKey(pane.window(), c.key);
    EXPECT_EQ(TextOf(pane.field(c.title)), c.accepted ? before + char(c.key) : before);
    EXPECT_EQ(headless::BeepCount(), c.accepted ? 0 : 1);
    if (!c.accepted) {
      EXPECT_EQ(headless::BeepDurations(), std::vector<int>{5});
    }
    EXPECT_EQ(pane.message(), c.message);
  }
}

TEST(JobNotesKeys, ASelectionMakesRoomAndPastingIsRefused) {
  Editing pane(kKeyNotes);
  pane.click("Five Digits");
  const ControlEditTextSelectionRec all{0, 5};
  SetControlData(pane.field("Five Digits").Field(), 0, kControlEditTextSelectionTag, sizeof all, &all);
  headless::PressKey(pane.window(), '6');
  EXPECT_EQ(TextOf(pane.field("Five Digits")), "6");
  EXPECT_EQ(headless::BeepCount(), 0);

  pane.click("Free");
  headless::PressKey(pane.window(), 'v', cmdKey);
  headless::Paste(pane.window(), "pasted");
  EXPECT_EQ(TextOf(pane.field("Free")), "");
  EXPECT_EQ(headless::BeepCount(), 2);
  EXPECT_EQ(pane.message(), "");
  // Keys that move or confirm always pass.
  headless::PressKey(pane.window(), 'a');
  headless::PressKey(pane.window(), 28);  // left arrow
  headless::PressKey(pane.window(), 'b');
  headless::PressKey(pane.window(), 8);  // backspace
  EXPECT_EQ(TextOf(pane.field("Free")), "a");
}

// Deleting and moving never meet the note's rules: forward delete in a full
// field and in a digits-only one, Home, End, Page Up and Page Down.
TEST(JobNotesKeys, EditingAndMovingKeysAlwaysPass) {
  Editing pane(kKeyNotes);
  pane.click("Five Digits");  // 12345, full
  headless::PressKey(pane.window(), kHomeCharCode);
  headless::PressKey(pane.window(), kDeleteCharCode);
  EXPECT_EQ(TextOf(pane.field("Five Digits")), "2345");
  headless::PressKey(pane.window(), kEndCharCode);
  headless::PressKey(pane.window(), '6');
  EXPECT_EQ(TextOf(pane.field("Five Digits")), "23456");
  pane.click("Ten Digits");
  headless::TypeText(pane.window(), "12");
  headless::PressKey(pane.window(), kLeftArrowCharCode);
  headless::PressKey(pane.window(), kDeleteCharCode);
  for (UniChar key : {kPageUpCharCode, kPageDownCharCode, kUpArrowCharCode, kDownArrowCharCode})
    headless::PressKey(pane.window(), key);
  EXPECT_EQ(TextOf(pane.field("Ten Digits")), "1");
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(pane.message(), "");
}

// Text that arrives in one event (an input method's) is taken or refused
// whole: every unit of it meets the note's rules and the length rule.
TEST(JobNotesKeys, TextOfOneEventIsCheckedWhole) {
  Editing pane(kKeyNotes);
  auto send = [&](const std::u16string& text) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, kEventAttributeUserEvent, &event);
    SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, UInt32(text.size() * sizeof(char16_t)),
                      text.data());
    ControlRef focus = nullptr;
    GetKeyboardFocus(pane.window(), &focus);
    const OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(focus));
    ReleaseEvent(event);
    return status == eventNotHandledErr;  // let through to the field
  };
  pane.click("Ten Digits");
  EXPECT_FALSE(send(u"1x"));
  EXPECT_EQ(pane.message(), "Ten Digits takes digits only. At most 10 characters.");
  EXPECT_TRUE(send(u"12"));
  pane.click("Five Digits");  // 12345
  headless::PressKey(pane.window(), kBackspaceCharCode);
  pane.fresh();
  EXPECT_FALSE(send(u"56"));
  EXPECT_EQ(pane.message(), "Five Digits takes at most 5 characters.");
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_TRUE(send(u"5"));
  pane.click("Free");
  EXPECT_TRUE(send(u"\U0001F600"));  // one character, two units, any text
  pane.click("Code");
  EXPECT_FALSE(send(u"\U0001F600"));
}

// The length rule counts characters, not UTF-16 units: an emoji takes one
// character of room, replacing a selected emoji frees one, and a fixed
// length holding one is met.
TEST(JobNotesKeys, LengthsAreCountedInCharacters) {
  Editing pane("*%VEKJobNote *QWShort/Short: 3\n*%VEKJobNote *QWFix/Fixed: 4|LengthReq\n"
               "*%VEKJobNote *QWOther/Other: 10\n");
  const std::string emoji = "\xF0\x9F\x98\x80";
  pane.click("Short");
  headless::TypeText(pane.window(), "ab" + emoji);
  EXPECT_EQ(TextOf(pane.field("Short")), "ab" + emoji);
  EXPECT_EQ(pane.field("Short").getGlyphCount(), 3u);
  EXPECT_EQ(headless::BeepCount(), 0);
  headless::PressKey(pane.window(), 'c');
  EXPECT_EQ(TextOf(pane.field("Short")), "ab" + emoji);
  EXPECT_EQ(pane.message(), "Short takes at most 3 characters.");
  pane.fresh();
  const ControlEditTextSelectionRec pair{2, 4};  // the emoji's two units
  SetControlData(pane.field("Short").Field(), 0, kControlEditTextSelectionTag, sizeof pair, &pair);
  headless::TypeText(pane.window(), emoji);
  EXPECT_EQ(TextOf(pane.field("Short")), "ab" + emoji);
  EXPECT_EQ(headless::BeepCount(), 0);

  pane.click("Fixed");
  headless::TypeText(pane.window(), "ab" + emoji + "c");
  pane.click("Other");
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(pane.message(), "");
  EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field("Other"));
}

// Only Command-"v" is taken for pasting; a capital V typed with Command is a
// character like any other and passes the note's filter or not.
TEST(JobNotesKeys, CommandCapitalVIsAnOrdinaryCharacter) {
  Editing pane(kKeyNotes);
  pane.click("Ten Digits");
  headless::PressKey(pane.window(), 'V', cmdKey | shiftKey);
  EXPECT_EQ(headless::BeepDurations(), std::vector<int>{5});
  EXPECT_EQ(pane.message(), "Ten Digits takes digits only. At most 10 characters.");

  pane.click("Free");
  headless::PressKey(pane.window(), 'V', cmdKey | shiftKey);
  EXPECT_EQ(headless::BeepCount(), 0);
  EXPECT_EQ(pane.message(), "");
}

// A strings table without the key message's entry leaves that piece empty;
// the length rule is still the one that follows a key message.
TEST(JobNotesKeys, MissingKeyMessageStillChoosesTheLengthRule) {
  TempFolder folder;
  const std::string root = folder.path() + "/Sparse.plugin";
  std::filesystem::create_directories(root + "/Contents/Resources/English.lproj");
  std::ofstream(root + "/Contents/Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.vek.test.sparse</string>"
         "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>\n";
  std::ofstream(root + "/Contents/Resources/English.lproj/Localizable.strings")
      << "\"MaxChars\" = \"At most %u characters.\";\n\"LimitChars\" = \"%s: at most %u.\";\n";
  Editing pane(kKeyNotes);
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(root.c_str()),
                                                              CFIndex(root.size()), true));
  Owned<CFBundleRef> sparse(CFBundleCreate(nullptr, url));
  ASSERT_NE(sparse.get(), nullptr);
  PDEBundle::InitBundle(sparse);
  pane.click("Ten Digits");
  headless::PressKey(pane.window(), 'a');
  const std::string shown = pane.message();
  JobNotesBundle();
  EXPECT_EQ(shown, "At most 10 characters.");
}

const char kCheckedNotes[] =
    "*%VEKJobNote *QWReq/Required: 10|Required\n"
    "*%VEKJobNote *QWOther/Other: 10\n"
    "*%VEKJobNote *QWTwo/Pairs: 10|TwoCharField\n"
    "*%VEKJobNote *QWFix/Fixed: 4|LengthReq\n";

// Leaving a field that fails a check keeps it current with its text, shows
// the warning and beeps; OK is swallowed until it passes; Cancel always
// gets through.
TEST(JobNotesChecks, RequiredFieldLeftEmpty) {
  Editing pane(kCheckedNotes);
  pane.click("Required");
  headless::Click(pane.field("Other").Field());
  EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field("Required"));
  EXPECT_EQ(pane.message(), "Required may not be left empty.");
  // The move's check and its refusal; the refused click goes no further.
  EXPECT_EQ(headless::BeepCount(), 2);
  ControlRef focus = nullptr;
  GetKeyboardFocus(pane.window(), &focus);
  EXPECT_EQ(focus, pane.field("Required").Field());

  pane.fresh();
  headless::Click(pane.ok);
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(pane.message(), "Required may not be left empty.");
  EXPECT_EQ(pane.command, 0u);
  headless::Click(pane.cancel);
  EXPECT_EQ(pane.command, kHICommandCancel);

  headless::TypeText(pane.window(), "filled");
  pane.fresh();
  headless::Click(pane.ok);
  EXPECT_EQ(pane.command, kHICommandOK);
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST(JobNotesChecks, LeavingAFieldRunsItsChecks) {
  Editing pane(kCheckedNotes);
  const struct {
    const char* title;
    const char* typed;
    const char* message;
    int erased;  // then the mending
    const char* added;
  } cases[] = {
      {"Pairs", "12-123", "Pairs may not hold more than two digits in a row.", 1, ""},
      {"Fixed", "12", "Fixed: Exactly 4 characters are required.", 0, "34"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    pane.click(c.title);
    headless::TypeText(pane.window(), c.typed);
    pane.fresh();
    headless::PressKey(pane.window(), 9);  // tab
    EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field(c.title));
    EXPECT_EQ(pane.message(), c.message);
    EXPECT_EQ(headless::BeepCount(), 2);
    EXPECT_EQ(TextOf(pane.field(c.title)), c.typed);
    // Mended, the field lets the user go, and its text reaches the note.
    for (int i = 0; i < c.erased; ++i) headless::PressKey(pane.window(), 8);
    headless::TypeText(pane.window(), c.added);
    headless::PressKey(pane.window(), 9);
    EXPECT_NE(pane.browser->CurrentEditControl(), &pane.field(c.title));
  }
  EXPECT_STREQ(NoteTitled(pane.notes(), "Pairs")->Control()->GetNotes(), "12-12");
  EXPECT_STREQ(NoteTitled(pane.notes(), "Fixed")->Control()->GetNotes(), "1234");
}

// A note marked Encrypt that cannot be encrypted (no valid key) holds no
// text: leaving it, or OK, says why; emptied, it lets the user go.
TEST(JobNotesChecks, NoteThatCannotBeEncryptedMayNotHoldText) {
  Editing pane(
      "*%VEKJobNote *Resume/Personal: 8|Numeric|Encrypt\n"
      "*%VEKJobNote *QWOther/Other: 10|Encrypt\n"
      "*%VEKJobNote *Notes1/User: 10\n");
  gQw_EncryptionKey = "";
  pane.click("Personal");
  headless::TypeText(pane.window(), "1234");
  pane.fresh();
  headless::Click(pane.field("User").Field());
  EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field("Personal"));
  EXPECT_EQ(pane.message(),
            "Personal cannot be encrypted: no valid encryption key is set up. Empty it to print without it.");
  pane.fresh();
  headless::Click(pane.ok);
  EXPECT_EQ(pane.command, 0u);
  EXPECT_EQ(headless::BeepCount(), 1);
  for (int i = 0; i < 4; ++i) headless::PressKey(pane.window(), kBackspaceCharCode);
  // A note that is not one of the special six goes out as its PostScript,
  // unencrypted: nothing to refuse.
  pane.click("Other");
  headless::TypeText(pane.window(), "x");
  pane.fresh();
  headless::Click(pane.ok);
  LoadNoteEncryptionKey(JobNotesBundle());
  EXPECT_EQ(pane.command, kHICommandOK);
  EXPECT_EQ(headless::BeepCount(), 0);
}

// A note with a switch of its own goes into the job once the user types
// into it, and stops when the user empties it; one left alone stays off.
TEST(JobNotesEditing, TypingSwitchesANoteWithASwitchOn) {
  Editing pane(
      "*%VEKJobNote *QWBanner/Banner: 40|OnOfSwitch\n"
      "*%VEKJobNote *QWLeft/Left Alone: 40|OnOfSwitch\n*%DefaultQWLeft: default\n"
      "*%VEKJobNote *QWOther/Other: 10\n");
  VEKJobNote* banner = NoteTitled(pane.notes(), "Banner");
  ASSERT_FALSE(banner->Control()->GetNotesOnValue());
  pane.click("Banner");
  headless::TypeText(pane.window(), "Hello");
  pane.click("Other");
  EXPECT_TRUE(banner->IsOn() && banner->Control()->GetNotesOnValue());
  EXPECT_STREQ(banner->Control()->GetNotes(), "Hello");
  pane.click("Banner");
  for (int i = 0; i < 5; ++i) headless::PressKey(pane.window(), kBackspaceCharCode);
  pane.browser->SaveSettings();
  EXPECT_FALSE(banner->IsOn() || banner->Control()->GetNotesOnValue());
  EXPECT_FALSE(NoteTitled(pane.notes(), "Left Alone")->Control()->GetNotesOnValue());
}

// Secret notes are masked, whatever marks them secret.
TEST(JobNotesEditing, SecretNotesAreMasked) {
  Editing pane(
      "*%VEKJobNote *QWP/P: 8|Password\n*%VEKJobNote *QWM/M: 8|Member\n*%VEKJobNote *QWR/R: 8|Resume\n"
      "*%VEKJobNote *QWE/E: 8|Encrypt\n*%VEKJobNote *Resume/K1: 8\n*%VEKJobNote *DeptPassword/K2: 8\n"
      "*%VEKJobNote *QWPlain/Plain: 8\n");
  for (const char* title : {"P", "M", "R", "E", "K1", "K2"}) {
    EXPECT_TRUE(pane.field(title).IsMasked()) << title;
    EXPECT_TRUE(headless::StateOf(pane.field(title).Field()).password) << title;
  }
  EXPECT_FALSE(pane.field("Plain").IsMasked());
}

TEST(JobNotesChecks, TabWrapsAroundTheList) {
  Editing pane(kCheckedNotes);
  pane.click("Required");
  headless::TypeText(pane.window(), "x");
  pane.click("Fixed");
  headless::TypeText(pane.window(), "1234");
  headless::PressKey(pane.window(), 9);
  EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field("Required"));
  headless::PressKey(pane.window(), 9, shiftKey);
  EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field("Fixed"));
  ControlRef focus = nullptr;
  GetKeyboardFocus(pane.window(), &focus);
  EXPECT_EQ(focus, pane.field("Fixed").Field());
  EXPECT_EQ(headless::BeepCount(), 0);
}

// A click on the list outside the fields ends the editing when the field
// passes its checks, and is swallowed with a warning when it does not.
TEST(JobNotesChecks, ClickOnTheListOutsideTheFields) {
  Editing pane(kCheckedNotes);
  ControlRef list = pane.browser->BrowserControl();
  const DataBrowserItemID other = reinterpret_cast<DataBrowserItemID>(&pane.field("Other"));
  pane.click("Required");
  headless::ClickDataBrowserCell(list, other, kJobNotesTitleColumn);
  EXPECT_EQ(pane.browser->CurrentEditControl(), &pane.field("Required"));
  EXPECT_EQ(pane.message(), "Required may not be left empty.");
  EXPECT_FALSE(IsDataBrowserItemSelected(list, other));
  headless::TypeText(pane.window(), "ok");
  headless::ClickDataBrowserCell(list, other, kJobNotesTitleColumn);
  EXPECT_EQ(pane.browser->CurrentEditControl(), nullptr);
  EXPECT_TRUE(IsDataBrowserItemSelected(list, other));
  EXPECT_STREQ(NoteTitled(pane.notes(), "Required")->Control()->GetNotes(), "ok");
}

TEST(JobNotesEditing, SaveSettingsAndDefaults) {
  Editing pane(
      "*%VEKJobNote *QWA/First: 10\n*%DefaultQWA: one\n"
      "*%VEKJobNote *QWB/Secret: 10|Password\n*%DefaultQWB: two\n"
      "*%VEKJobNote *QWC/Switched: 10|OnOfSwitch\n");
  pane.click("First");
  headless::TypeText(pane.window(), "!");
  pane.click("Secret");
  headless::TypeText(pane.window(), "?");
  pane.browser->SaveSettings();
  EXPECT_STREQ(NoteTitled(pane.notes(), "First")->Control()->GetNotes(), "one!");
  EXPECT_STREQ(NoteTitled(pane.notes(), "Secret")->Control()->GetNotes(), "two?");

  pane.browser->SetToDefaults();
  EXPECT_EQ(pane.browser->CurrentEditControl(), nullptr);
  EXPECT_EQ(TextOf(pane.field("First")), "one");
  EXPECT_EQ(TextOf(pane.field("Secret")), "two");
  EXPECT_TRUE(NoteTitled(pane.notes(), "Switched")->Control()->GetNotesOnValue());
  EXPECT_STREQ(NoteTitled(pane.notes(), "First")->Control()->GetNotes(), "one");
}

TEST(JobNotesLayout, CheckBoxesSwitchTheNotes) {
  Editing pane("*%VEKJobNote *QWA/First: 10\n*%VEKJobNote *QWB/Switched: 10|OnOfSwitch\n", true);
  VEKJobNote* switched = NoteTitled(pane.notes(), "Switched");
  EXPECT_TRUE(switched->IsOn() && switched->Control()->GetNotesOnValue());
  const DataBrowserItemID item = reinterpret_cast<DataBrowserItemID>(&pane.field("Switched"));
  headless::ClickDataBrowserCell(pane.browser->BrowserControl(), item, kJobNotesSwitchColumn);
  EXPECT_FALSE(switched->IsOn() || switched->Control()->GetNotesOnValue());
  UInt16 width = 0;
  GetDataBrowserTableViewNamedColumnWidth(pane.browser->BrowserControl(), kJobNotesSwitchColumn, &width);
  EXPECT_EQ(width, 26);
}

std::string Notes(int count, const std::string& title = "Note") {
  std::string lines;
  for (int i = 1; i <= count; ++i)
    lines += "*%VEKJobNote *QWN" + std::to_string(i) + "/" + title + " " + std::to_string(i) + ": 10\n";
  return lines;
}

TEST(JobNotesLayout, PanelPlacesTheListAndTheMessageBox) {
  Dialog dialog(Notes(7));
  UI_Panel panel(dialog.pane, &dialog.notes());
  ASSERT_TRUE(panel.IsValid() && panel.IsBuilt());
  UI_JobNotesBrowser& browser = *panel.Browser();
  EXPECT_EQ(browser.RowHeight(), 38u);
  EXPECT_EQ(browser.VisibleRows(), 5u);
  EXPECT_EQ(browser.RowCount(), 7u);
  Rect r;
  GetControlBounds(browser.BrowserControl(), &r);
  EXPECT_TRUE(SameRect(r, rect(20, 0, 219, 525)));
  EXPECT_TRUE(SameRect(panel.MessageBox()->GetBounds(), rect(239, 0, 299, 525)));
  GetControlBounds(dialog.pane, &r);
  EXPECT_EQ(r.bottom, 319);
  ControlRef super = nullptr;
  GetSuperControl(panel.MessageBox()->Control(), &super);
  EXPECT_EQ(super, dialog.pane);
}

// The title column is as wide as the widest title and 30 pixels, in the
// list's font of size 12, unless that is wider than thirty M: then it is
// thirty M wide and the font is size 9.
TEST(JobNotesLayout, TitleColumnWidth) {
  for (const std::string& title : {std::string("Short"), std::string(40, 'W')}) {
    SCOPED_TRACE(title);
    Dialog dialog(Notes(1, title));
    UI_Panel panel(dialog.pane, &dialog.notes());
    UI_JobNotesBrowser& browser = *panel.Browser();
    const short thirtyM = browser.calcTextWidth("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    const short wanted = browser.calcTextWidth((title + " 1").c_str()) + 30;
    UInt16 width = 0;
    GetDataBrowserTableViewNamedColumnWidth(browser.BrowserControl(), kJobNotesTitleColumn, &width);
    ControlFontStyleRec style{};
    GetControlFontStyle(browser.BrowserControl(), &style);
    if (wanted <= thirtyM) {
      EXPECT_EQ(width, wanted);
      EXPECT_EQ(style.size, 12);
    } else {
      EXPECT_EQ(width, thirtyM);
      EXPECT_EQ(style.size, 9);
    }
  }
}

// A field shows only while its whole row is in view; the current one comes
// back active when its row does.
TEST(JobNotesLayout, ScrollingHidesAndShowsTheFields) {
  Dialog dialog(Notes(7));
  UI_Panel panel(dialog.pane, &dialog.notes());
  UI_JobNotesBrowser& browser = *panel.Browser();
  headless::Redraw(dialog.window(), true);
  UI_EditControl& first = *FieldTitled(browser, "Note 1");
  UI_EditControl& sixth = *FieldTitled(browser, "Note 6");
  UI_EditControl& seventh = *FieldTitled(browser, "Note 7");
  EXPECT_FALSE(IsControlVisible(sixth.Field()));  // its row is partly in view
  EXPECT_FALSE(seventh.IsInitialized());           // its row was never drawn
  headless::Click(first.Field());
  ASSERT_EQ(browser.CurrentEditControl(), &first);

  SetDataBrowserScrollPosition(browser.BrowserControl(), 31, 0);  // row 1 partly, row 6 wholly in view
  EXPECT_FALSE(IsControlVisible(first.Field()));
  EXPECT_FALSE(first.IsActive());
  EXPECT_EQ(browser.CurrentEditControl(), &first);
  EXPECT_TRUE(IsControlVisible(sixth.Field()));
  EXPECT_FALSE(seventh.IsInitialized());

  SetDataBrowserScrollPosition(browser.BrowserControl(), 0, 0);
  EXPECT_TRUE(IsControlVisible(first.Field()));
  EXPECT_TRUE(first.IsActive());
  EXPECT_FALSE(IsControlVisible(sixth.Field()));
  ControlRef focus = nullptr;
  GetKeyboardFocus(dialog.window(), &focus);
  EXPECT_EQ(focus, first.Field());
}

// Tab onto a row out of view scrolls it in; Tab from the last row wraps to
// the first, scrolling back.
TEST(JobNotesLayout, TabScrollsTheTargetIntoView) {
  Dialog dialog(Notes(7));
  UI_Panel panel(dialog.pane, &dialog.notes());
  UI_JobNotesBrowser& browser = *panel.Browser();
  headless::Redraw(dialog.window(), true);
  headless::Click(FieldTitled(browser, "Note 5")->Field());
  for (int tab = 0; tab < 2; ++tab) headless::PressKey(dialog.window(), 9);
  UI_EditControl& seventh = *FieldTitled(browser, "Note 7");
  EXPECT_EQ(browser.CurrentEditControl(), &seventh);
  EXPECT_TRUE(IsControlVisible(seventh.Field()) && seventh.IsActive());
  EXPECT_FALSE(IsControlVisible(FieldTitled(browser, "Note 1")->Field()));
  headless::TypeText(dialog.window(), "z");
  EXPECT_EQ(TextOf(seventh), "z");

  headless::PressKey(dialog.window(), 9);
  UI_EditControl& first = *FieldTitled(browser, "Note 1");
  EXPECT_EQ(browser.CurrentEditControl(), &first);
  EXPECT_TRUE(IsControlVisible(first.Field()) && first.IsActive());
  EXPECT_FALSE(IsControlVisible(seventh.Field()));
  EXPECT_EQ(headless::BeepCount(), 0);
}

// The edit fields drawn since the display list was last cleared that are
// still on screen: each frame a field drew, less those that a later erase
// covered.
std::vector<std::pair<ControlRef, Rect>> FieldFramesLeft(WindowRef window) {
  std::vector<std::pair<ControlRef, Rect>> left;
  ControlRef drawing = nullptr;
  for (const headless::DisplayItem& item : headless::DisplayList(window)) {
    if (item.op == headless::DisplayOp::Control) {
      drawing = headless::StateOf(item.control).kind.kind == kControlKindEditText ? item.control : nullptr;
    } else if (item.op == headless::DisplayOp::FrameRect && drawing) {
      left.emplace_back(drawing, item.rect);
    } else if (item.op == headless::DisplayOp::EraseRect) {
      std::erase_if(left, [&](const auto& frame) {
        const Rect& r = frame.second;
        return r.top >= item.rect.top && r.left >= item.rect.left && r.bottom <= item.rect.bottom &&
               r.right <= item.rect.right;
      });
    }
  }
  return left;
}

// Rows shown for the first time, by the scroll bar or by Tab, get their
// fields over the field column only: no frame is drawn anywhere else (the
// title column above all), and a field that moves or goes leaves nothing
// where it was, in the repaint that follows as in the picture.
TEST(JobNotesLayout, FieldsAreDrawnOnlyWhereTheyBelong) {
  const struct {
    const char* how;
    std::function<void(Dialog&, UI_JobNotesBrowser&)> act;
  } cases[] = {
      {"the scroll bar pages down",
       [](Dialog&, UI_JobNotesBrowser& browser) {
         headless::ClickDataBrowserScrollBar(browser.BrowserControl(), kControlPageDownPart);
       }},
      {"Tab onto the rows out of view",
       [](Dialog& dialog, UI_JobNotesBrowser& browser) {
         headless::Click(FieldTitled(browser, "Note 5")->Field());
         headless::PressKey(dialog.window(), kTabCharCode);
         headless::PressKey(dialog.window(), kTabCharCode);
       }},
      {"the scroll bar pages down and back up",
       [](Dialog&, UI_JobNotesBrowser& browser) {
         headless::ClickDataBrowserScrollBar(browser.BrowserControl(), kControlPageDownPart);
         headless::PumpEvents();
         headless::ClickDataBrowserScrollBar(browser.BrowserControl(), kControlPageUpPart);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Dialog dialog(Notes(7));
    UI_Panel panel(dialog.pane, &dialog.notes());
    UI_JobNotesBrowser& browser = *panel.Browser();
    headless::Redraw(dialog.window(), true);
    ASSERT_FALSE(FieldTitled(browser, "Note 7")->IsInitialized());
    headless::ClearDisplayList(dialog.window());
    c.act(dialog, browser);
    headless::PumpEvents();  // the repaint of what was left to be drawn again
    EXPECT_TRUE(FieldTitled(browser, "Note 7")->IsInitialized());

    Rect title;
    GetDataBrowserItemPartBounds(browser.BrowserControl(),
                                 reinterpret_cast<DataBrowserItemID>(FieldTitled(browser, "Note 6")),
                                 kJobNotesTitleColumn, kDataBrowserPropertyEnclosingPart, &title);
    for (const auto& [field, frame] : FieldFramesLeft(dialog.window())) {
      const headless::ControlState state = headless::StateOf(field);
      EXPECT_TRUE(state.visible && SameRect(frame, state.bounds))
          << "a frame left at " << frame.top << "," << frame.left << " of a field now at " << state.bounds.top
          << "," << state.bounds.left;
      EXPECT_GE(frame.left, title.right);
    }
    // In the picture, no frame's edge (a run of its grey) crosses the title
    // column.
    for (int v = browser.Bounds().top + 1; v < browser.Bounds().bottom - 1; ++v) {
      int run = 0;
      for (int h = title.left; h < title.right; ++h) {
        run = headless::PixelAt(dialog.window(), h, v).red == 0x8080 ? run + 1 : 0;
        ASSERT_LT(run, 10) << "a frame's edge at " << h << "," << v;
      }
    }
  }
}

// OK checks every switched-on note, not only the current one: the first
// that fails, even one whose row was never shown, becomes current, in view,
// with its warning.
TEST(JobNotesLayout, OKChecksEveryNoteAndShowsTheFirstThatFails) {
  Dialog dialog(Notes(6) +
                "*%VEKJobNote *QWOffReq/Switched Off: 10|Required|OnOfSwitch\n"
                "*%VEKJobNote *QWReq/Required: 10|Required\n");
  UI_Panel panel(dialog.pane, &dialog.notes());
  UI_JobNotesBrowser& browser = *panel.Browser();
  headless::Redraw(dialog.window(), true);
  UI_EditControl& required = *FieldTitled(browser, "Required");
  EXPECT_FALSE(required.IsInitialized());  // its row was never drawn
  headless::Click(FieldTitled(browser, "Note 1")->Field());
  headless::ResetBeeps();
  headless::Click(dialog.ok);
  EXPECT_EQ(dialog.command, 0u);
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(std::string(panel.MessageBox()->Text()), "Required may not be left empty.");
  ASSERT_EQ(browser.CurrentEditControl(), &required);
  EXPECT_TRUE(IsControlVisible(required.Field()) && required.IsActive());
  ControlRef focus = nullptr;
  GetKeyboardFocus(dialog.window(), &focus);
  EXPECT_EQ(focus, required.Field());
  headless::TypeText(dialog.window(), "x");
  headless::Click(dialog.ok);
  EXPECT_EQ(dialog.command, kHICommandOK);
}

// A field the user must mend comes back into view when a move away from
// it is refused, and keeps the focus.
TEST(JobNotesLayout, ARefusedMoveBringsTheFieldToMendIntoView) {
  Dialog dialog("*%VEKJobNote *QWReq/Required: 10|Required\n" + Notes(6));
  UI_Panel panel(dialog.pane, &dialog.notes());
  UI_JobNotesBrowser& browser = *panel.Browser();
  headless::Redraw(dialog.window(), true);
  UI_EditControl& required = *FieldTitled(browser, "Required");
  headless::Click(required.Field());
  SetDataBrowserScrollPosition(browser.BrowserControl(), 3 * 38, 0);  // the wheel: rows 4 to 7 in view
  EXPECT_FALSE(IsControlVisible(required.Field()));
  headless::ResetBeeps();
  headless::Click(FieldTitled(browser, "Note 5")->Field());
  EXPECT_EQ(headless::BeepCount(), 2);
  EXPECT_EQ(browser.CurrentEditControl(), &required);
  EXPECT_TRUE(IsControlVisible(required.Field()) && required.IsActive());
  ControlRef focus = nullptr;
  GetKeyboardFocus(dialog.window(), &focus);
  EXPECT_EQ(focus, required.Field());
  UInt32 top = 9, left = 0;
  GetDataBrowserScrollPosition(browser.BrowserControl(), &top, &left);
  EXPECT_EQ(top, 0u);
}

// The list's scroll bar shows that more notes exist; a click on its track
// pages the list, unless the current field must be mended first.
TEST(JobNotesLayout, TheScrollBarPagesTheList) {
  Dialog dialog("*%VEKJobNote *QWReq/Required: 10|Required\n" + Notes(6));
  UI_Panel panel(dialog.pane, &dialog.notes());
  UI_JobNotesBrowser& browser = *panel.Browser();
  ControlRef list = browser.BrowserControl();
  headless::Redraw(dialog.window(), true);
  UI_EditControl& required = *FieldTitled(browser, "Required");
  headless::Click(required.Field());
  headless::ResetBeeps();
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(list, kControlPageDownPart), 0);
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(std::string(panel.MessageBox()->Text()), "Required may not be left empty.");
  UInt32 top = 9, left = 0;
  GetDataBrowserScrollPosition(list, &top, &left);
  EXPECT_EQ(top, 0u);

  headless::TypeText(dialog.window(), "x");
  headless::ResetBeeps();
  EXPECT_EQ(headless::ClickDataBrowserScrollBar(list, kControlPageDownPart), kControlPageDownPart);
  GetDataBrowserScrollPosition(list, &top, &left);
  EXPECT_EQ(top, 7u * 38 - 197);  // the last page
  EXPECT_EQ(browser.CurrentEditControl(), nullptr);
  EXPECT_STREQ(NoteTitled(dialog.notes(), "Required")->Control()->GetNotes(), "x");
  UI_EditControl& last = *FieldTitled(browser, "Note 6");
  EXPECT_TRUE(last.IsInitialized() && IsControlVisible(last.Field()));
  EXPECT_FALSE(IsControlVisible(required.Field()));
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST(JobNotesLayout, EmptyingAndRefillingTheList) {
  Dialog dialog(Notes(3, "Old"));
  UI_Panel panel(dialog.pane, &dialog.notes());
  UI_JobNotesBrowser& browser = *panel.Browser();
  headless::Redraw(dialog.window(), true);
  headless::Click(FieldTitled(browser, "Old 1")->Field());

  EXPECT_EQ(panel.ResetUI(), noErr);
  EXPECT_EQ(browser.CurrentEditControl(), nullptr);
  EXPECT_EQ(browser.EditControls(), nullptr);
  EXPECT_EQ(browser.RowCount(), 0u);
  EXPECT_FALSE(browser.RowsBuilt());
  UInt32 columns = 9;
  GetDataBrowserTableViewColumnCount(browser.BrowserControl(), &columns);
  EXPECT_EQ(columns, 0u);

  ppdparse::Texts texts;
  Document other = ppdparse::Open(texts.Write(ServedPPD(Notes(2, "A much longer title"))), ppdparse::kKeepAll);
  VEKJobNoteList newer(other.get(), true);
  EXPECT_EQ(panel.SyncUI(&newer), noErr);
  EXPECT_EQ(panel.SyncUI(&newer), paramErr);  // the rows stand
  EXPECT_EQ(browser.RowCount(), 2u);
  EXPECT_EQ(browser.EditControls()->Count(), 2);
  EXPECT_EQ(browser.CurrentEditControl(), nullptr);
  UInt16 width = 0;
  GetDataBrowserTableViewNamedColumnWidth(browser.BrowserControl(), kJobNotesTitleColumn, &width);
  EXPECT_EQ(width, browser.calcTextWidth("A much longer title 1") + 30);
  headless::Redraw(dialog.window(), true);
  EXPECT_TRUE(FieldTitled(browser, "A much longer title 2")->IsInitialized());
  panel.ResetUI();  // the list goes before the panel
}

TEST(JobNotesLayout, WithoutItsMessageBoxThePanelStillEdits) {
  Dialog dialog("*%VEKJobNote *QWD/Digits: 4|Numeric\n*%VEKJobNote *QWR/Required: 4|Required\n");
  PlatformFailNextHandleAllocations(1);
  UI_Panel panel(dialog.pane, &dialog.notes());
  PlatformFailNextHandleAllocations(0);
  EXPECT_FALSE(panel.IsBuilt());
  EXPECT_EQ(panel.GetStatus(), memFullErr);
  ASSERT_NE(panel.Browser(), nullptr);
  headless::Redraw(dialog.window(), true);
  headless::Click(FieldTitled(*panel.Browser(), "Digits")->Field());
  headless::ResetBeeps();
  headless::PressKey(dialog.window(), 'x');
  EXPECT_EQ(headless::BeepCount(), 1);
  EXPECT_EQ(TextOf(*FieldTitled(*panel.Browser(), "Digits")), "");
}

}  // namespace

