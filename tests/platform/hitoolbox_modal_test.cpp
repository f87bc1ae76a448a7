/*
 * Runs app-modal loops for small dialogs and checks how the headless responders answer them. A
 * `Dialog` holds a window with an edit field and OK and Cancel buttons; its window command handler
 * stores OK or Cancel in `result` and quits that window's modal loop. Responders are registered by
 * window title and act on the window while the loop runs, by typing and clicking, opening a
 * further loop, or hiding a sheet during a pump.
 */
#include "ui_test_util.h"

namespace {

// A dialog with a field and OK/Cancel buttons whose handler ends the modal
// loop, as the dialogs of the system do.
struct Dialog {
  explicit Dialog(const char* title, WindowClass windowClass = kMovableModalWindowClass)
      : window(200, 100, windowClass) {
    Owned<CFStringRef> t(makeString(title));
    SetWindowTitleWithCFString(window, t);
    field = editField(window, rect(10, 10, 30, 190), "");
    ok = button(rect(60, 110, 80, 190), "OK", kHICommandOK);
    cancel = button(rect(60, 20, 80, 100), "Cancel", kHICommandCancel);
    const EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
    // The handler keeps `this` as its data, so the Dialog must stay where it is while its window
    // can get events.
    InstallEventHandler(GetWindowEventTarget(window), handle, 1, &cmd, this, nullptr);
  }
  ControlRef button(Rect r, const char* title, UInt32 command) {
    ControlRef c = nullptr;
    Owned<CFStringRef> t(makeString(title));
    CreatePushButtonControl(window, &r, t, &c);
    // The command ID makes a click on the button send kHICommandOK or kHICommandCancel, the two
    // commands `handle` acts on.
    SetControlCommandID(c, command);
    return c;
  }
  static OSStatus handle(EventHandlerCallRef, EventRef event, void* data) {
    auto* d = static_cast<Dialog*>(data);
    const UInt32 command = commandOf(event);
    // Any other command passes on unhandled; only OK or Cancel ends the loop.
    if (command != kHICommandOK && command != kHICommandCancel) return eventNotHandledErr;
    d->result = command;
    QuitAppModalLoopForWindow(d->window);
    return noErr;
  }
  TestWindow window;
  ControlRef field = nullptr, ok = nullptr, cancel = nullptr;
  UInt32 result = 0;
};

TEST(ModalLoop, AResponderTypesAndPressesOK) {
  Dialog dialog("Address");
  std::string seenTitle;
  headless::AddResponder("Address", [&](WindowRef w) {
    seenTitle = headless::WindowTitle(w);
    headless::Click(dialog.field);  // takes the focus
    headless::TypeText(w, "printer.local");
    headless::Click(dialog.ok);
  });
  EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), noErr);
  EXPECT_EQ(dialog.result, kHICommandOK);
  EXPECT_EQ(textOf(dialog.field), "printer.local");
  EXPECT_EQ(seenTitle, "Address");
  // A responder that has run is no longer pending.
  EXPECT_EQ(headless::PendingResponders(), 0u);
}

TEST(ModalLoop, ResponderRunsAgainWhileTheDialogStaysOpen) {
  Dialog dialog("Twice");
  // The first responder leaves the dialog open; the loop calls the next.
  int calls = 0;
  // Responders for one title run in the order they were added, one each time the loop finds the
  // dialog still open.
  headless::AddResponder("Twice", [&](WindowRef) { ++calls; });
  headless::AddResponder("Twice", [&](WindowRef) {
    ++calls;
    headless::Click(dialog.cancel);
  });
  EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), noErr);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dialog.result, kHICommandCancel);
}

TEST(ModalLoop, NestedLoopsAreAnsweredInnermostFirst) {
  Dialog outer("Outer");
  Dialog inner("Inner");
  std::vector<std::string> order;
  headless::AddResponder("Outer", [&](WindowRef) {
    order.push_back("outer");
    // An alert over the dialog runs its own loop, answered by its responder.
    RunAppModalLoopForWindow(inner.window);
    order.push_back("after inner");
    headless::Click(outer.ok);
  });
  headless::AddResponder("Inner", [&](WindowRef) {
    order.push_back("inner");
    headless::Click(inner.cancel);
  });
  EXPECT_EQ(RunAppModalLoopForWindow(outer.window), noErr);
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "after inner"}));
  EXPECT_EQ(inner.result, kHICommandCancel);
  EXPECT_EQ(outer.result, kHICommandOK);
}

TEST(ModalLoop, WithoutAResponderTheLoopGivesUp) {
  Dialog dialog("Nobody");
  headless::SetModalIdleTimeout(0.05);
  // With no responder, the loop ends with eventLoopTimedOutErr after 0.05 of idle time.
  EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), eventLoopTimedOutErr);
  headless::SetModalIdleTimeout(5);
  EXPECT_EQ(QuitAppModalLoopForWindow(dialog.window), paramErr);  // no loop runs
}

TEST(Sheets, AShownSheetIsAnsweredWhenThePumpIsIdle) {
  TestWindow parent;
  Dialog sheet("Sheet", kSheetWindowClass);
  // The sheet comes first and its parent second; with the two swapped the call fails with
  // paramErr.
  EXPECT_EQ(ShowSheetWindow(parent, sheet.window), paramErr);  // only sheets are shown as sheets
  ASSERT_EQ(ShowSheetWindow(sheet.window, parent), noErr);
  EXPECT_EQ(GetSheetWindowParent(sheet.window), parent.get());
  bool answered = false;
  headless::AddResponder("Sheet", [&](WindowRef w) {
    answered = true;
    HideSheetWindow(w);
  });
  // The sheet's responder runs during this pump.
  headless::PumpEvents();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(IsWindowVisible(sheet.window));
}

}  // namespace
