/*
 * Tests the dialog layer: isSheet, the dialog string table, the UI_DialogWait event handling
 * through a scripted dialog, and the alert windows UI_VEKAlert::TellUser picks. A modal wait is
 * driven by headless responders. Each one is registered under a window title and is handed that
 * window while waitForUser or TellUser is waiting, where it inspects the controls and clicks OK or
 * Cancel. Responders are queued one per expected showing of the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "plugin/PDEBundle.h"
#include "plugin_test_util.h"
#include "ui/DialogStrings.h"
#include "ui/UI_DialogWait.h"
#include "ui/UI_VEKAlert.h"
#include "ui_test_util.h"

namespace {

using uitest::NewString;
using uitest::Text;

using Dialogs = uitest::DialogTest;

// A null window is not a sheet; only the sheet and sheet-alert classes count as sheets.
TEST(IsSheet, SheetsAndSheetAlertsOnly) {
  EXPECT_FALSE(isSheet(nullptr));
  const struct {
    WindowClass windowClass;
    bool sheet;
  } cases[] = {{kSheetWindowClass, true},
               {kSheetAlertWindowClass, true},
               {kDocumentWindowClass, false},
               {kMovableModalWindowClass, false},
               {kAlertWindowClass, false}};
  for (const auto& c : cases) {
    uitest::TestWindow w(c.windowClass);
    EXPECT_EQ(isSheet(w.window), c.sheet) << c.windowClass;
  }
}

// A key found in the table gives its localised text, an unknown key gives the key itself, and a
// null key gives null.
TEST_F(Dialogs, StandardTitlesComeFromTheDialogsTable) {
  CFOwned<CFStringRef> defaults(DialogStrings::GetDialogString(DialogStrings::kDefaultsTitle));
  EXPECT_EQ(Text(defaults), "Use Defaults");
  CFOwned<CFStringRef> missing(DialogStrings::GetDialogString(CFSTR("Apply")));
  EXPECT_EQ(Text(missing), "Apply") << "the key itself";
  EXPECT_EQ(DialogStrings::GetDialogString(nullptr), nullptr);

  // With no bundle the same key falls back to a different built-in title.
  PDEBundle::InitBundle(nullptr);
  CFOwned<CFStringRef> noBundle(DialogStrings::GetDialogString(DialogStrings::kDefaultsTitle));
  EXPECT_EQ(Text(noBundle), "Defaults");
}

// A dialog over a plain window with OK and Cancel buttons whose check of the
// input answers from a script.
class ScriptedDialog : public UI_DialogWait {
 public:
  // The title "Scripted" is the name the responders wait for. The buttons carry the standard OK
  // and Cancel ids and commands, so the base class's handler and the click helpers find them.
  explicit ScriptedDialog(std::vector<int> answers, WindowClass windowClass = kMovableModalWindowClass,
                          WindowRef parent = nullptr)
      : UI_DialogWait(parent), answers_(std::move(answers)) {
    Rect bounds = {0, 0, 100, 300};
    CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &mWindow);
    SetWindowTitleWithCFString(mWindow, CFSTR("Scripted"));
    ok = button(Rect{60, 200, 80, 280}, kOKButtonID, kHICommandOK, CFSTR("o"));
    cancel = button(Rect{60, 100, 80, 180}, kCancelButtonID, kHICommandCancel, CFSTR("c"));
    installEventHandler(mWindow);
  }
  // The base class takes the window from mWindow, but this subclass created it and disposes of it
  // here.
  ~ScriptedDialog() override { DisposeWindow(mWindow); }

  // Answers are used in order, and an empty script accepts. As the cases below show, 1 ends the
  // dialog with OK, 0 keeps it open, and -1 ends it as cancelled. checks counts every call.
  int validateInput() override {
    ++checks;
    if (answers_.empty()) return 1;
    int answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  }
  ControlRef button(const Rect& bounds, const ControlID& id, UInt32 command, CFStringRef title) {
    ControlRef control = nullptr;
    CreatePushButtonControl(mWindow, &bounds, title, &control);
    SetControlID(control, &id);
    SetControlCommandID(control, command);
    return control;
  }

  ControlRef ok = nullptr, cancel = nullptr;
  int checks = 0;

 private:
  std::vector<int> answers_;
};

// Both helpers click the button found by its standard id, as the base class's handler would see a
// real click.
void clickOK(WindowRef w) { headless::Click(headless::FindControl(w, kOKButtonID.signature, kOKButtonID.id)); }
void clickCancel(WindowRef w) {
  headless::Click(headless::FindControl(w, kCancelButtonID.signature, kCancelButtonID.id));
}

TEST_F(Dialogs, OKEndsTheDialogOnlyWhenTheInputIsAccepted) {
  const struct {
    const char* what;
    std::vector<int> answers;
    int okClicks;
    OSType result;
    int checks;
  } cases[] = {
      {"accepted", {1}, 1, kDialogResultOK, 1},
      {"kept open, then accepted", {0, 1}, 2, kDialogResultOK, 2},
      {"kept open, then cancelled", {0, -1}, 2, kDialogResultCancel, 2},
  };
  // One responder is queued for each click, because a dialog kept open by an answer of 0 must be
  // answered again before waitForUser returns.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedDialog dialog(c.answers);
    for (int i = 0; i < c.okClicks; ++i)
      headless::AddResponder("Scripted", [](WindowRef w) {
        EXPECT_TRUE(IsWindowVisible(w));
        clickOK(w);
      });
    dialog.show();
    EXPECT_EQ(dialog.waitForUser(), noErr);
    EXPECT_EQ(dialog.result(), c.result);
    EXPECT_EQ(dialog.checks, c.checks);
    EXPECT_FALSE(IsWindowVisible(dialog.window()));
  }
}

// The script would keep the dialog open, but Cancel never calls validateInput, so checks stays 0.
TEST_F(Dialogs, CancelEndsTheDialogWithoutACheck) {
  ScriptedDialog dialog({0});
  headless::AddResponder("Scripted", clickCancel);
  dialog.show();
  dialog.waitForUser();
  EXPECT_EQ(dialog.result(), kDialogResultCancel);
  EXPECT_EQ(dialog.checks, 0);
}

TEST_F(Dialogs, OtherCommandsAndEventsAreNotTheDialogs) {
  ScriptedDialog dialog({});
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
  HICommand command = {0, FOUR_CHAR_CODE("othr"), {nullptr, 0}};
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
  // A command the dialog does not know is passed on as not handled, so other handlers can still
  // take it.
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(dialog.window())), eventNotHandledErr);
  ReleaseEvent(event);
  // Installing twice keeps one handler: one OK, one check.
  EXPECT_EQ(dialog.installEventHandler(dialog.window()), noErr);
  headless::AddResponder("Scripted", clickOK);
  dialog.show();
  dialog.waitForUser();
  EXPECT_EQ(dialog.checks, 1);
  // Without its handler the dialog hears nothing.
  dialog.removeEventHandler();
  EXPECT_EQ(headless::Click(dialog.ok), kControlButtonPart);
  EXPECT_EQ(dialog.checks, 1);
}

TEST_F(Dialogs, SheetsAttachToTheirParent) {
  uitest::TestWindow parent;
  ScriptedDialog dialog({}, kSheetWindowClass, parent.window);
  headless::AddResponder("Scripted", [&](WindowRef w) {
    EXPECT_EQ(GetSheetWindowParent(w), parent.window);
    clickOK(w);
  });
  dialog.show();
  dialog.waitForUser();
  EXPECT_EQ(dialog.result(), kDialogResultOK);
  // The sheet is attached to its parent only while it is shown; afterwards it has no parent.
  EXPECT_EQ(GetSheetWindowParent(dialog.window()), nullptr);
  EXPECT_FALSE(IsWindowVisible(dialog.window()));
}

TEST_F(Dialogs, ButtonsTakeTheirStandardTitlesAndSizes) {
  ScriptedDialog dialog({});
  // Both buttons are narrowed to 30 pixels so the standard titles no longer fit.
  Rect narrow = {60, 200, 80, 230};
  SetControlBounds(dialog.ok, &narrow);
  narrow = {60, 150, 80, 180};
  SetControlBounds(dialog.cancel, &narrow);
  dialog.setStandardButtonTitles();
  auto ok = headless::StateOf(dialog.ok), cancel = headless::StateOf(dialog.cancel);
  EXPECT_EQ(ok.title, "OK");
  EXPECT_EQ(cancel.title, "Cancel");
  EXPECT_EQ(ok.bounds.left, 200) << "OK grows to the right";
  // The OK title is 19 pixels wide; 19 + 28 + 28 = 75 gives the right edge 275.
  EXPECT_EQ(ok.bounds.right, 200 + 19 + 28 + 28);
  EXPECT_EQ(cancel.bounds.right, 180) << "Cancel grows to the left";
  // The Cancel title is 41 pixels: 41 + 56 = 97 gives the left edge 180 - 97 = 83.
  EXPECT_EQ(cancel.bounds.left, 180 - 41 - 56);

  dialog.enableOK(false);
  dialog.enableCancel(false);
  EXPECT_FALSE(IsControlActive(dialog.ok));
  EXPECT_FALSE(IsControlActive(dialog.cancel));
  dialog.enableOK(true);
  dialog.enableCancel(true);
  EXPECT_TRUE(IsControlActive(dialog.ok));
  EXPECT_TRUE(IsControlActive(dialog.cancel));
  EXPECT_EQ(dialog.getControlByID(FOUR_CHAR_CODE("none"), 0), nullptr);
}

// ---- Alerts ---------------------------------------------------------------

struct AlertSeen {
  // The name of the window the responder answered, and the controls it found there.
  std::string window;
  headless::ControlState message, explanation, ok, cancel;
  bool hasExplanation = false;
  WindowRef sheetParent = nullptr;
};

// Answers the alert window of that name, noting what it shows, with OK or
// Cancel.
void answerAlert(const std::string& name, AlertSeen& seen, bool ok) {
  // seen is captured by reference and must outlive the responder; each test keeps it alive across
  // the synchronous TellUser call. The name and the choice are copied.
  headless::AddResponder(name, [&seen, name, ok](WindowRef w) {
    seen.window = name;
    seen.message = headless::StateOf(headless::FindControl(w, FOUR_CHAR_CODE("alrt"), 1));
    // The explanation control is looked up separately because the one-line windows have none.
    ControlRef explanation = headless::FindControl(w, FOUR_CHAR_CODE("alrt"), 2);
    seen.hasExplanation = explanation != nullptr;
    if (explanation) seen.explanation = headless::StateOf(explanation);
    seen.ok = headless::StateOf(headless::FindControl(w, kOKButtonID.signature, kOKButtonID.id));
    seen.cancel = headless::StateOf(headless::FindControl(w, kCancelButtonID.signature, kCancelButtonID.id));
    seen.sheetParent = GetSheetWindowParent(w);
    if (ok)
      clickOK(w);
    else
      clickCancel(w);
  });
}

TEST_F(Dialogs, TheAlertWindowFollowsTheParentAndTheExplanation) {
  uitest::TestWindow document, sheet(kSheetWindowClass);
  const struct {
    const char* window;
    WindowRef parent;
    bool explanation;
  } cases[] = {
      {"One Line Sheet", document.window, false},
      {"Two Line Sheet", document.window, true},
      {"One Line", nullptr, false},
      {"Two Line", nullptr, true},
      {"One Line", sheet.window, false},
      {"Two Line", sheet.window, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    AlertSeen seen;
    // The responder is queued under the expected window name, so picking the wrong window would
    // leave seen.window empty.
    answerAlert(c.window, seen, true);
    OSType result = UI_VEKAlert::TellUser(NewString("The message"), c.explanation ? NewString("Why") : nullptr, 0,
                                          c.parent, nullptr, nullptr);
    EXPECT_EQ(result, kDialogResultOK);
    EXPECT_EQ(seen.window, c.window);
    EXPECT_EQ(seen.message.text, "The message");
    EXPECT_EQ(seen.hasExplanation, c.explanation);
    if (c.explanation) {
      EXPECT_EQ(seen.explanation.text, "Why");
    }
    // Only the document window gets the alert as a sheet. With a sheet, or no window, as the
    // parent, the alert is a standalone window with no sheet parent.
    EXPECT_EQ(seen.sheetParent, c.parent && c.parent == document.window ? document.window : nullptr);
    EXPECT_EQ(headless::FindWindow(c.window), nullptr) << "the alert is gone when TellUser returns";
  }
}

TEST_F(Dialogs, AlertFlagsChooseButtonsAndTextSizes) {
  const struct {
    UInt32 flags;
    bool cancelShown, smallMessage, smallExplanation;
  } cases[] = {
      {0x0, true, false, false},
      {0x1, false, false, false},
      {0x202, true, false, true},
      {0x301, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    AlertSeen seen;
    answerAlert("Two Line", seen, true);
    EXPECT_EQ(UI_VEKAlert::TellUser(NewString("Message"), NewString("Explanation"), c.flags, nullptr, nullptr,
                                    nullptr),
              kDialogResultOK);
    EXPECT_EQ(seen.cancel.visible, c.cancelShown);
    // A text counts as small only when the size flag is set and the size is 11.
    auto small = [](const headless::ControlState& s) {
      return (s.fontStyle.flags & kControlUseSizeMask) && s.fontStyle.size == 11;
    };
    EXPECT_EQ(small(seen.message), c.smallMessage);
    EXPECT_EQ(small(seen.explanation), c.smallExplanation);
    EXPECT_EQ(seen.ok.title, "OK");
  }
}

TEST_F(Dialogs, AlertsAnswerCancelAndTakeGivenTitles) {
  AlertSeen seen;
  answerAlert("One Line", seen, false);
  // Answering with Cancel returns kDialogResultCancel, and the given titles replace the standard
  // OK and Cancel.
  EXPECT_EQ(UI_VEKAlert::TellUser(NewString("Delete?"), nullptr, 0, nullptr, CFSTR("Delete"), CFSTR("Keep")),
            kDialogResultCancel);
  EXPECT_EQ(seen.ok.title, "Delete");
  EXPECT_EQ(seen.cancel.title, "Keep");
}

TEST_F(Dialogs, AnAlertThatCannotBeBuiltShowsNothing) {
  const size_t windows = headless::Windows().size();
  // A null message, or a bundle reset to none, gives kDialogResultNotShown, and no window is left
  // behind.
  EXPECT_EQ(UI_VEKAlert::TellUser(nullptr, NewString("no message"), 0, nullptr, nullptr, nullptr),
            kDialogResultNotShown);
  PDEBundle::InitBundle(nullptr);
  EXPECT_EQ(UI_VEKAlert::TellUser(NewString("no bundle"), NewString("x"), 0, nullptr, nullptr, nullptr),
            kDialogResultNotShown);
  EXPECT_EQ(headless::Windows().size(), windows);
}

}  // namespace
