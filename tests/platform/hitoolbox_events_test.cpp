/*
 * Tests how events reach handlers, what an event's parameters hold, and how the main event queue
 * delivers posted events. A `Recorder` passed as handler data makes `record` append one
 * "who:class/kind[/command]" entry per call to a log shared by all recorders, so the log lists
 * targets in the order dispatch reached them. `ClickOrder` puts recorders on a check box, the pane
 * that embeds it, the window and the application, and then clicks the box. `Queue` posts command
 * events aimed at a window and pumps the main queue, checking priority order, double posting,
 * disposed targets, posts from another thread and a waiting modal loop.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "ui_test_util.h"

namespace {

// Records every event a handler sees as "who:class/kind" and answers with a
// fixed result.
struct Recorder {
  Recorder(std::vector<std::string>* l, std::string w) : log(l), who(std::move(w)) {}
  std::vector<std::string>* log;
  std::string who;
  // The default of eventNotHandledErr lets the event go on to the next handler and target, which
  // is how one click fills the log for all four targets.
  OSStatus answer = eventNotHandledErr;
  UInt32 answerOnlyFor = 0;  // when set, only events of this kind get `answer`
  // Set on every call to the id of the calling thread, so a test can check which thread dispatched
  // the last event.
  std::thread::id thread;
};

// Builds the log entry from the event's class and kind, plus the command when `commandOf` returns
// non-zero; a control click on the box logs "box:cntl/13", its command "box:cmds/1/chk1".
OSStatus record(EventHandlerCallRef, EventRef event, void* data) {
  auto* r = static_cast<Recorder*>(data);
  r->thread = std::this_thread::get_id();
  std::string entry = r->who + ":" + fourCC(GetEventClass(event)) + "/" + std::to_string(GetEventKind(event));
  if (UInt32 command = commandOf(event)) entry += "/" + fourCC(command);
  r->log->push_back(entry);
  // Events of other kinds are still logged but pass on unhandled, so a recorder can stop one stage
  // of a click and let the rest run.
  if (r->answerOnlyFor && GetEventKind(event) != r->answerOnlyFor) return eventNotHandledErr;
  return r->answer;
}

// 'n000', 'n001', ...: a distinct command per number.
UInt32 numbered(int i) {
  // Each decimal digit of i is added to the matching byte of 'n000', and the digit characters are
  // consecutive, so i = 123 gives 'n000' + (1 << 16) + (2 << 8) + 3 = 'n123'. The codes stay
  // distinct only for i from 0 to 999.
  return FOUR_CHAR_CODE("n000") + UInt32((i / 100) % 10 << 16) + UInt32((i / 10) % 10 << 8) + UInt32(i % 10);
}

// Each recorder hears control clicks, control hits and command events of kind 1, which show in the
// log as "cntl/13", "cntl/1" and "cmds/1".
const EventTypeSpec kClickTypes[] = {
    {kEventClassControl, kEventControlClick}, {kEventClassControl, kEventControlHit}, {kEventClassCommand, 1}};

class ClickOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    pane = userPane(window, rect(10, 10, 100, 190));
    box = checkBox(window, rect(20, 20, 40, 150), "Box", FOUR_CHAR_CODE("chk1"));
    // Embedding the box in the pane places the pane between the box and the window in the dispatch
    // order the tests expect.
    ASSERT_EQ(EmbedControl(box, pane), noErr);
    install(GetControlEventTarget(box), boxRec);
    install(GetControlEventTarget(pane), paneRec);
    install(GetWindowEventTarget(window), windowRec);
    install(GetApplicationEventTarget(), appRec);
  }
  void TearDown() override {
    // Handlers are removed here because the recorders they point at are fixture members and go
    // away with the fixture.
    for (EventHandlerRef h : handlers) RemoveEventHandler(h);
  }
  void install(EventTargetRef target, Recorder& r) {
    EventHandlerRef ref = nullptr;
    // A failed ASSERT here only returns from `install`; on success the ref is kept so that
    // TearDown, or a test, can remove it.
    ASSERT_EQ(InstallEventHandler(target, NewEventHandlerUPP(record), GetEventTypeCount(kClickTypes), kClickTypes, &r,
                                  &ref),
              noErr);
    handlers.push_back(ref);
  }

  TestWindow window;
  std::vector<std::string> log;
  // All four recorders append to the same `log`, so its order is the dispatch order across
  // targets.
  Recorder boxRec{&log, "box"}, paneRec{&log, "pane"}, windowRec{&log, "window"}, appRec{&log, "app"};
  ControlRef pane = nullptr, box = nullptr;
  std::vector<EventHandlerRef> handlers;
};

TEST_F(ClickOrder, UnhandledClickRunsTheWholeOrderAndTogglesTheBox) {
  // An unhandled click passes through the click, hit and command stages in turn, each stage
  // reaching every target from the box up to the application, and then toggles the box; a second
  // click sets it back to 0.
  EXPECT_EQ(headless::Click(box), kControlCheckBoxPart);
  const std::vector<std::string> expected = {
      "box:cntl/13",      "pane:cntl/13",      "window:cntl/13",      "app:cntl/13",  //
      "box:cntl/1",       "pane:cntl/1",       "window:cntl/1",       "app:cntl/1",   //
      "box:cmds/1/chk1", "pane:cmds/1/chk1", "window:cmds/1/chk1", "app:cmds/1/chk1"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(GetControlValue(box), 1);
  headless::Click(box);
  EXPECT_EQ(GetControlValue(box), 0);
}

TEST_F(ClickOrder, HandledClickStopsBeforeTracking) {
  windowRec.answer = noErr;
  windowRec.answerOnlyFor = kEventControlClick;
  // Once the window handles the click, the application never sees it, there is no tracking, hit or
  // command, Click returns 0 and the box keeps its value.
  EXPECT_EQ(headless::Click(box), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"box:cntl/13", "pane:cntl/13", "window:cntl/13"}));
  EXPECT_EQ(GetControlValue(box), 0);
}

TEST_F(ClickOrder, HandledHitSendsNoCommand) {
  // When the pane handles the hit, the hit stops at the pane and no command follows, yet the box
  // has already toggled to 1.
  paneRec.answer = noErr;
  paneRec.answerOnlyFor = kEventControlHit;
  headless::Click(box);
  EXPECT_EQ(log.back(), "pane:cntl/1");
  EXPECT_EQ(GetControlValue(box), 1);
}

TEST_F(ClickOrder, CommandRecordComesFromTheControl) {
  struct Seen {
    HICommand command{};
  } seen;
  EventHandlerRef ref = nullptr;
  const EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
  // This handler is installed after the fixture's, so it runs first on the box and returns noErr;
  // it copies the HICommand record, which carries the box's command ID and no menu item.
  InstallEventHandler(
      GetControlEventTarget(box),
      [](EventHandlerCallRef, EventRef e, void* d) -> OSStatus {
        GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof(HICommand), nullptr,
                          &static_cast<Seen*>(d)->command);
        return noErr;
      },
      1, &cmd, &seen, &ref);
  headless::Click(box);
  EXPECT_EQ(seen.command.attributes, 0x1u);
  EXPECT_EQ(seen.command.commandID, FOUR_CHAR_CODE("chk1"));
  EXPECT_EQ(seen.command.menu.menuItemIndex, 0);
  RemoveEventHandler(ref);
}

TEST_F(ClickOrder, DisabledAndInactiveControlsGetTheClickButDoNotTrack) {
  // The control under the mouse hears of the click whatever its state, so
  // that a pane can act on a click on a field it deactivated; only a usable
  // control tracks, is hit and sends its command.
  const std::vector<std::string> clickOnly = {"box:cntl/13", "pane:cntl/13", "window:cntl/13", "app:cntl/13"};
  DisableControl(box);
  // A disabled box, or one inside a deactivated pane, still logs the click at every target but
  // returns kControlNoPart and keeps its value.
  EXPECT_EQ(headless::Click(box), kControlNoPart);
  EXPECT_EQ(log, clickOnly);
  EXPECT_EQ(GetControlValue(box), 0);
  EnableControl(box);
  log.clear();
  DeactivateControl(pane);  // an inactive embedder makes its controls inactive
  EXPECT_EQ(headless::Click(box), kControlNoPart);
  EXPECT_EQ(log, clickOnly);
  EXPECT_EQ(GetControlValue(box), 0);
  ActivateControl(pane);
  log.clear();
  HideControl(pane);  // a hidden control is not under the mouse
  // Hiding the pane hides the box inside it, so no control is under the mouse, Click returns -1
  // and nothing is logged.
  EXPECT_EQ(headless::Click(box), -1);
  EXPECT_TRUE(log.empty());
}

TEST_F(ClickOrder, TheLastInstalledHandlerRunsFirstAndRemovalTakesEffect) {
  Recorder second{&log, "second"};
  install(GetControlEventTarget(box), second);
  // The window handles every kind, so each click stops there and the log stays short.
  windowRec.answer = noErr;
  headless::Click(box);
  EXPECT_EQ(log[0], "second:cntl/13");
  EXPECT_EQ(log[1], "box:cntl/13");
  log.clear();
  EXPECT_EQ(RemoveEventHandler(handlers.back()), noErr);
  // A second removal of the same ref fails with paramErr; popping it keeps TearDown from removing
  // it again.
  EXPECT_EQ(RemoveEventHandler(handlers.back()), paramErr);
  handlers.pop_back();
  headless::Click(box);
  EXPECT_EQ(log[0], "box:cntl/13");
}

// The box's handler deletes the window during dispatch; dispatch then stops, the application
// handler never runs, and Click returns 0.
TEST(Dispatch, AHandlerMayDisposeOfItsOwnWindow) {
  auto* window = new TestWindow;
  ControlRef box = checkBox(*window, rect(10, 10, 30, 100), "Box");
  struct Ctx {
    TestWindow* window;
    int calls = 0;
  } ctx{window};
  const EventTypeSpec click = {kEventClassControl, kEventControlClick};
  InstallEventHandler(
      GetControlEventTarget(box),
      [](EventHandlerCallRef, EventRef, void* d) -> OSStatus {
        auto* c = static_cast<Ctx*>(d);
        ++c->calls;
        delete c->window;  // disposes of the window and the box being clicked
        return eventNotHandledErr;
      },
      1, &click, &ctx, nullptr);
  EventHandlerRef appHandler = nullptr;
  int appCalls = 0;
  InstallEventHandler(
      GetApplicationEventTarget(),
      [](EventHandlerCallRef, EventRef, void* d) -> OSStatus {
        ++*static_cast<int*>(d);
        return eventNotHandledErr;
      },
      1, &click, &appCalls, &appHandler);
  EXPECT_EQ(headless::Click(box), 0);
  EXPECT_EQ(ctx.calls, 1);
  EXPECT_EQ(appCalls, 0);  // dispatch ends with the target
  EXPECT_EQ(IsControlVisible(box), false);
  RemoveEventHandler(appHandler);
}

TEST(EventParameters, TypedStorageAndLookup) {
  EventRef event = nullptr;
  ASSERT_EQ(CreateEvent(nullptr, FOUR_CHAR_CODE("QWPI"), FOUR_CHAR_CODE("QWTy"), 0, kEventAttributeUserEvent, &event),
            noErr);
  // CreateEvent stamps a time greater than 0.
  EXPECT_GT(GetEventTime(event), 0);
  UInt32 code = 8;
  ASSERT_EQ(SetEventParameter(event, FOUR_CHAR_CODE("kcod"), typeUInt32, sizeof code, &code), noErr);

  UInt32 out = 0, size = 0;
  EventParamType type = 0;
  // The lookup fills in the stored type and size as well as the value.
  EXPECT_EQ(GetEventParameter(event, FOUR_CHAR_CODE("kcod"), typeUInt32, &type, sizeof out, &size, &out), noErr);
  EXPECT_EQ(out, 8u);
  EXPECT_EQ(type, typeUInt32);
  EXPECT_EQ(size, sizeof(UInt32));
  // typeWildCard accepts the value whatever type it was stored as.
  EXPECT_EQ(GetEventParameter(event, FOUR_CHAR_CODE("kcod"), typeWildCard, &type, sizeof out, nullptr, &out), noErr);
  // Asking for a UInt32 parameter as SInt16 gives errAECoercionFail; a name never set gives
  // eventParameterNotFoundErr.
  EXPECT_EQ(GetEventParameter(event, FOUR_CHAR_CODE("kcod"), typeSInt16, nullptr, sizeof out, nullptr, &out),
            errAECoercionFail);
  EXPECT_EQ(GetEventParameter(event, FOUR_CHAR_CODE("kerc"), typeUInt32, nullptr, sizeof out, nullptr, &out),
            eventParameterNotFoundErr);

  // A nested event lives as long as the event that carries it.
  EventRef nested = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &nested);
  SetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof nested, &nested);
  // The caller's own reference is dropped here, so the lookup below checks that the outer event
  // keeps the nested one alive.
  ReleaseEvent(nested);
  EventRef back = nullptr;
  GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof back, nullptr, &back);
  EXPECT_EQ(GetEventClass(back), kEventClassKeyboard);
  ReleaseEvent(event);
}

// Posts a command event with the given command to the window's target.
void postCommand(WindowRef window, UInt32 command, EventPriority priority) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeUserEvent, &event);
  // Attributes 0 and no menu: only the command ID tells the posted events apart.
  HICommand record{0, command, {nullptr, 0}};
  SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof record, &record);
  EventTargetRef target = GetWindowEventTarget(window);
  // The post target sends the event to the window when it is pumped; with no target the parameter
  // is left out.
  if (target) SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, priority), noErr);
  // The reference is released straight after posting, yet the pumped event still reaches its
  // handler.
  ReleaseEvent(event);
}

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    const EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
    // Every command event dispatched to the window is logged through `rec`.
    InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(record), 1, &cmd, &rec, nullptr);
  }
  TestWindow window;
  std::vector<std::string> log;
  Recorder rec{&log, "w"};
};

TEST_F(Queue, HigherPrioritiesFirstThenPostingOrder) {
  postCommand(window, FOUR_CHAR_CODE("std1"), kEventPriorityStandard);
  postCommand(window, FOUR_CHAR_CODE("hig1"), kEventPriorityHigh);
  postCommand(window, FOUR_CHAR_CODE("std2"), kEventPriorityStandard);
  postCommand(window, FOUR_CHAR_CODE("hig2"), kEventPriorityHigh);
  EXPECT_TRUE(log.empty());  // nothing runs before the pump
  // Events of higher priority come first, and events of equal priority keep their posting order:
  // hig1, hig2, std1, std2.
  headless::PumpEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"w:cmds/1/hig1", "w:cmds/1/hig2", "w:cmds/1/std1", "w:cmds/1/std2"}));
  // After the pump, PostedEvents still holds an entry for each of the four posts.
  EXPECT_EQ(headless::PostedEvents().size(), 4u);
}

TEST_F(Queue, AnEventIsQueuedOnceAndDroppedWhenItsTargetIsGone) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh), noErr);
  // Posting an event that is already in the queue fails with eventAlreadyPostedErr.
  EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh), eventAlreadyPostedErr);
  headless::PumpEvents();
  ReleaseEvent(event);

  auto* gone = new TestWindow;
  postCommand(*gone, FOUR_CHAR_CODE("lost"), kEventPriorityHigh);
  // The window is disposed while its event is still queued.
  delete gone;
  headless::PumpEvents();  // the event is dropped, not dispatched
  EXPECT_TRUE(log.empty());
}

TEST_F(Queue, WorkerPostsArriveOnThePumpingThreadInOrder) {
  constexpr int kCount = 200;
  std::thread worker([&] {
    // The worker only posts; handlers run on the thread that pumps.
    for (int i = 0; i < kCount; ++i) postCommand(window, numbered(i), kEventPriorityHigh);
  });
  // `log` grows only inside PumpUntil, on this thread, so reading it in the condition needs no
  // lock; the wait is capped at 10.
  EXPECT_TRUE(headless::PumpUntil([&] { return log.size() == kCount; }, 10));
  worker.join();
  EXPECT_EQ(rec.thread, std::this_thread::get_id());
  // All posts share one priority, so the log keeps the worker's posting order, 'n000' to 'n199'.
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(log[size_t(i)], "w:cmds/1/" + fourCC(numbered(i)));
}

TEST_F(Queue, APostWakesAWaitingModalLoop) {
  // The loop has no responder and an idle timeout of a day: only the
  // worker's post, whose handler quits the loop, can end it within the
  // test's own time-out.
  struct Quit {
    WindowRef window;
  } quit{window};
  const EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
  InstallEventHandler(
      GetWindowEventTarget(window),
      [](EventHandlerCallRef, EventRef e, void* d) -> OSStatus {
        // It returns eventNotHandledErr even on "quit", so the fixture's recorder still sees the
        // command.
        if (commandOf(e) == FOUR_CHAR_CODE("quit")) QuitAppModalLoopForWindow(static_cast<Quit*>(d)->window);
        return eventNotHandledErr;
      },
      1, &cmd, &quit, nullptr);
  headless::SetModalIdleTimeout(86400);
  std::thread worker([&] {
    // The delay makes it likely that the loop is already waiting when the post arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    postCommand(window, FOUR_CHAR_CODE("quit"), kEventPriorityHigh);
  });
  EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
  worker.join();
  // Puts back the timeout of 5 that the modal tests also restore.
  headless::SetModalIdleTimeout(5);
}

}  // namespace
