/*
 * Tests the two-way communication address dialog and the address panel through the headless
 * platform layer, where queued responders answer each modal window as it opens. The dialog tests
 * build a UI_TwoWayCommDialog, queue responders keyed by window name, then call waitforResults,
 * which runs the modal loop that triggers them in queue order. The panel tests put a
 * UI_IPAddressPanel in a PaneWindow, whose window handler offers events to the panel first, and
 * then check what was posted (postedCommands), what reached the pane (PaneWindow::commands) and
 * the panel's change flags. DialogTest's SetUp reloads the bundle each test, so tests that clear
 * it affect no others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "plugin/PDEBundle.h"
#include "plugin_test_util.h"
#include "threads/CustomCarbonEvent.h"
#include "threads/ProgressEvents.h"
#include "ui/UI_IPAddressPanel.h"
#include "ui/UI_TwoWayCommDialog.h"
#include "ui_test_util.h"

namespace {

using uitest::Bounds;
using uitest::Text;

// Window name that headless responders and FindWindow match to pick out the address dialog.
constexpr const char* kDialog = "Two Way Communcations";
// Command the panel posts once a new address is confirmed through the dialog.
constexpr OSType kAddressChanged = FOUR_CHAR_CODE("IPcm");
// Command the panel posts when the check box switch is applied without a new address.
constexpr OSType kSwitchApplied = FOUR_CHAR_CODE("IPcb");

// Localized text for a key, as the code under test would show it; Text turns a null copy into
// "<null>", so a missing key fails the comparison instead of crashing.
std::string bidi(const char* key) {
  // CFOwned releases the copied string when the helper returns.
  CFOwned<CFStringRef> text(CopyBidiString(key));
  return Text(text);
}

// Packs the first four characters of signature big-endian into a control signature, so "paed"
// gives 'p'<<24 | 'a'<<16 | 'e'<<8 | 'd'. The signature must have at least four characters, which
// is why the OK button is written "ok  " with two spaces.
ControlRef find(WindowRef w, const char* signature, SInt32 id) {
  OSType code = 0;
  // The cast to unsigned char keeps a byte of 0x80 or more from sign-extending over the higher
  // bytes.
  for (int i = 0; i < 4; ++i) code = code << 8 | static_cast<unsigned char>(signature[i]);
  return headless::FindControl(w, code, id);
}

void click(WindowRef w, const char* signature, SInt32 id = 0) { headless::Click(find(w, signature, id)); }

// Sets the whole address field ("paed") at once, unlike TypeText, which goes through key events;
// this is how a test puts in text longer than the field keeps, or replaces what is there.
void setField(WindowRef w, const std::string& text) {
  CFOwned<CFStringRef> value(uitest::NewString(text.c_str()));
  CFStringRef string = value;
  // The CFString tag takes a pointer to the string reference, not the string; value keeps the
  // string alive for the call and releases it afterwards.
  SetControlData(find(w, "paed", 0), kControlEntireControl, kControlEditTextCFStringTag, sizeof string, &string);
}

// The command IDs of the command-process events posted since the last clear.
std::vector<OSType> postedCommands() {
  // Events of any other class, or whose direct object is not an HICommand, are skipped, so only
  // command IDs appear in the result.
  std::vector<OSType> commands;
  for (EventRef event : headless::PostedEvents()) {
    HICommand command;
    if (GetEventClass(event) == kEventClassCommand &&
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr)
      commands.push_back(command.commandID);
  }
  return commands;
}

using TwoWay = uitest::DialogTest;

// ---- The dialog -----------------------------------------------------------

TEST(TwoWayDialog, AddressesAreLettersDigitsHyphensAndDots) {
  // Empty text counts as valid and null as invalid; a port suffix, a space, non-ASCII UTF-8 bytes,
  // an underscore and a semicolon each make an address invalid.
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"printer-1.example.com", true}, {"10.0.0.1", true},       {"", true},
      {"10.0.0.1:8021", false},        {"my printer", false},    {"dr\xc3\xbc" "ck", false},
      {"a_b", false},                  {"host;rm -rf", false},   {nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UI_TwoWayCommDialog::validateAddress(c.text), c.valid) << (c.text ? c.text : "null");
}

// The responder runs inside waitforResults' modal loop, after the dialog is shown and before the
// result returns.
TEST_F(TwoWay, TheDialogShowsItsTextsAndReturnsTheTypedAddress) {
  uitest::TestWindow pane;
  UI_TwoWayCommDialog dialog(pane.window, nullptr, "Office Laser");
  ASSERT_TRUE(dialog.isValid());
  headless::AddResponder(kDialog, [&](WindowRef w) {
    EXPECT_EQ(headless::WindowTitle(w), "Two-Way Communication");
    EXPECT_EQ(GetSheetWindowParent(w), pane.window) << "a sheet of the pane's window";
    EXPECT_EQ(headless::StateOf(find(w, "pnam", 0)).text, "Office Laser");
    EXPECT_EQ(headless::StateOf(find(w, "ptit", 0)).text, bidi("ENTER_TWO_WAY"));
    EXPECT_EQ(headless::StateOf(find(w, "pncp", 0)).text, bidi("PRINTER_NAME"));
    EXPECT_EQ(headless::StateOf(find(w, "pacp", 0)).text, bidi("PRINTER_ADDR"));
    auto hint = headless::StateOf(find(w, "pdcp", 0)), explanation = headless::StateOf(find(w, "pres", 0));
    EXPECT_EQ(hint.text, bidi("IP_OR_DNS_NAME"));
    EXPECT_EQ(hint.fontStyle.size, 11);
    EXPECT_EQ(explanation.text, bidi("NO_IP_ADDRESS"));
    EXPECT_EQ(explanation.fontStyle.size, 11);
    EXPECT_EQ(headless::StateOf(find(w, "ok  ", 0)).title, "OK");
    // The address field has the focus: typing goes there.
    headless::TypeText(w, "print-server.example.com");
    click(w, "ok  ");
  });
  // The buffer starts as "old" so the test proves OK overwrites it rather than appending to it.
  char out[kTwoWayTextSize] = "old";
  EXPECT_EQ(dialog.waitforResults(out), kDialogResultOK);
  EXPECT_STREQ(out, "print-server.example.com");
  EXPECT_EQ(headless::BeepCount(), 0);
}

TEST_F(TwoWay, CancelLeavesTheCallersBufferAlone) {
  // No parent window, so the dialog is not a sheet; a null printer name shows as an empty name
  // field.
  UI_TwoWayCommDialog dialog(nullptr, "10.0.0.1", nullptr);
  ASSERT_TRUE(dialog.isValid());
  headless::AddResponder(kDialog, [](WindowRef w) {
    EXPECT_EQ(headless::StateOf(find(w, "paed", 0)).text, "10.0.0.1");
    EXPECT_EQ(headless::StateOf(find(w, "pnam", 0)).text, "");
    headless::TypeText(w, "9");
    click(w, "canc");
  });
  // Cancel must leave the caller's text as it was, even after the field was edited.
  char out[kTwoWayTextSize] = "untouched";
  EXPECT_EQ(dialog.waitforResults(out), kDialogResultCancel);
  EXPECT_STREQ(out, "untouched");
}

TEST_F(TwoWay, ALongAddressIsCutTo255Bytes) {
  // The initial 300-byte address is cut before it reaches the field, and a 300-byte edit is cut
  // the same way on the way out.
  UI_TwoWayCommDialog dialog(nullptr, std::string(300, 'b').c_str(), nullptr);
  ASSERT_TRUE(dialog.isValid());
  headless::AddResponder(kDialog, [](WindowRef w) {
    EXPECT_EQ(headless::StateOf(find(w, "paed", 0)).text, std::string(255, 'b')) << "the given text, cut";
    setField(w, std::string(300, 'a'));
    click(w, "ok  ");
  });
  char out[kTwoWayTextSize];
  EXPECT_EQ(dialog.waitforResults(out), kDialogResultOK);
  EXPECT_EQ(std::string(out), std::string(255, 'a'));

  // A cut never splits a character: 254 bytes and a two-byte letter.
  char cut[kTwoWayTextSize];
  // 254 'x' plus the two bytes of "é" make 256 bytes; cutting at 255 would keep half of "é", so
  // both of its bytes go and 254 bytes remain.
  EXPECT_EQ(CopyTwoWayText(cut, (std::string(254, 'x') + "\xc3\xa9").c_str()), 254u);
}

// Responders are used in the order queued: the dialog's OK on an empty field, then the alert it
// raises.
TEST_F(TwoWay, AnEmptyAddressBeepsAndAlertsAndCancelOnTheAlertCancelsTheDialog) {
  uitest::TestWindow pane;
  UI_TwoWayCommDialog dialog(pane.window, nullptr, "Office");
  ASSERT_TRUE(dialog.isValid());
  headless::AddResponder(kDialog, [](WindowRef w) { click(w, "ok  "); });
  // The dialog is a sheet: its alert is a free-standing two-line alert.
  headless::AddResponder("Two Line", [](WindowRef w) {
    // The beep comes before the alert is shown, so it has already been counted when the alert's
    // responder runs.
    EXPECT_EQ(headless::BeepCount(), 1);
    EXPECT_EQ(headless::StateOf(find(w, "alrt", 1)).text, bidi("IP_NOT_CONFIG"));
    auto explanation = headless::StateOf(find(w, "alrt", 2));
    EXPECT_EQ(explanation.text, bidi("PRESS_OKAY"));
    EXPECT_EQ(explanation.fontStyle.size, 11);
    EXPECT_TRUE(headless::StateOf(find(w, "canc", 0)).visible);
    click(w, "canc");
  });
  char out[kTwoWayTextSize] = "untouched";
  EXPECT_EQ(dialog.waitforResults(out), kDialogResultCancel);
  EXPECT_STREQ(out, "untouched");
}

// Three responders in order: a bad address and OK, the alert's OK, then the same dialog again,
// still open, taking a good address.
TEST_F(TwoWay, AnInvalidAddressAlertsAndTheDialogStaysOpenForACorrection) {
  UI_TwoWayCommDialog dialog(nullptr, nullptr, nullptr);
  ASSERT_TRUE(dialog.isValid());
  headless::AddResponder(kDialog, [](WindowRef w) {
    headless::TypeText(w, "10.0.0.1:8021");
    click(w, "ok  ");
  });
  // Without a parent the dialog shows free-standing, but its window is of the
  // sheet class all the same: the alert cannot be its sheet.
  headless::AddResponder("Two Line", [](WindowRef w) {
    EXPECT_EQ(headless::StateOf(find(w, "alrt", 1)).text, bidi("INVALID_IP_ADDRESS"));
    click(w, "ok  ");
  });
  headless::AddResponder(kDialog, [](WindowRef w) {
    EXPECT_TRUE(IsWindowVisible(w)) << "still open";
    setField(w, "10.0.0.1");
    click(w, "ok  ");
  });
  char out[kTwoWayTextSize];
  EXPECT_EQ(dialog.waitforResults(out), kDialogResultOK);
  EXPECT_STREQ(out, "10.0.0.1");
  // An invalid address raises only the alert; the beep belongs to the empty-field case alone.
  EXPECT_EQ(headless::BeepCount(), 0) << "only an empty field beeps";
}

TEST_F(TwoWay, WithoutItsInterfaceTheDialogIsNotValid) {
  // With no bundle the dialog cannot load its interface; SetUp of the next test loads the bundle
  // again.
  PDEBundle::InitBundle(nullptr);
  UI_TwoWayCommDialog dialog(nullptr, "10.0.0.1", "Office");
  EXPECT_FALSE(dialog.isValid());
  char out[kTwoWayTextSize] = "untouched";
  // An invalid dialog returns 0, neither OK nor Cancel, and leaves the buffer alone.
  EXPECT_EQ(dialog.waitforResults(out), OSType(0));
  EXPECT_STREQ(out, "untouched");
}

// ---- The panel ------------------------------------------------------------

// A pane's window whose handler offers every command and control event to
// the panel first, as the panes do, and notes the commands that reach it.
class PaneWindow {
 public:
  // The handler gets this as its user data, so a PaneWindow must stay where it was built; its
  // TestWindow member forbids copies.
  PaneWindow() {
    static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess},
                                            {kEventClassControl, kEventControlHit},
                                            {kEventClassControl, kEventControlClick}};
    InstallEventHandler(GetWindowEventTarget(w.window), Handler, GetEventTypeCount(kEvents), kEvents, this, nullptr);
  }

  // Returns the panel's own status, so an event the panel leaves unhandled goes on to later
  // handlers; only those unhandled commands are recorded.
  static OSStatus Handler(EventHandlerCallRef call, EventRef event, void* data) {
    auto* self = static_cast<PaneWindow*>(data);
    OSStatus status = self->panel ? self->panel->HandleIPAddressPanelEvent(call, event) : eventNotHandledErr;
    HICommand command;
    if (status == eventNotHandledErr && GetEventClass(event) == kEventClassCommand &&
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr)
      self->commands.push_back(command.commandID);
    return status;
  }

  // Bounds are top, left, bottom, right. A new panel replaces the previous one, and the
  // posted-event log is cleared so that commands posted while the panel is being built are not
  // counted.
  UI_IPAddressPanel* make(const char* address, bool twoWay, bool checkBox = true,
                          UI_IPAddressPanel::EventMode mode = UI_IPAddressPanel::kByCommands,
                          Rect bounds = Rect{100, 10, 170, 410},
                          UI_IPAddressPanel::AddressRow row = UI_IPAddressPanel::kCaptionThird) {
    holder.reset(new UI_IPAddressPanel(w.window, w.pane, bounds, address, "Office Laser", twoWay, true, checkBox,
                                       mode, row));
    panel = holder.get();
    headless::ClearPostedEvents();
    return panel;
  }

  // Finds a control in the whole window, not only among the panel's controls.
  ControlRef control(const char* signature, SInt32 id) { return find(w.window, signature, id); }
  // The panel's controls by kind.
  ControlRef ofKind(OSType kind) {
    // Returns the first matching child of the panel's user pane, so kinds the panel has once
    // (check box, separator, button) are found unambiguously.
    for (const auto& state : headless::Controls(w.window))
      if (state.kind.kind == kind && state.parent == panel->userPane()) return state.control;
    return nullptr;
  }
  std::string shownAddress() {
    for (const auto& state : headless::Controls(w.window))
      if (state.kind.kind == kControlKindStaticText && state.parent == panel->userPane() &&
          state.bounds.left > 140)
        return state.text;
    return "<none>";
  }

  // Declared before holder so it is destroyed after it: the panel's controls go before their
  // window.
  uitest::TestWindow w;
  std::unique_ptr<UI_IPAddressPanel> holder;
  // Raw pointer the handler reads; it must be cleared whenever holder is reset.
  UI_IPAddressPanel* panel = nullptr;
  std::vector<OSType> commands;
};

// The enabled static texts of a check-box panel: its caption and address.
int enabledTexts(PaneWindow& pane) {
  // Counts only the panel's static texts, so texts of the window outside the panel are left out.
  int count = 0;
  for (const auto& state : headless::Controls(pane.w.window))
    if (state.parent == pane.panel->userPane() && state.kind.kind == kControlKindStaticText && state.enabled) ++count;
  return count;
}

// The panel's bounds {100, 10, 170, 410} are inset by 2 for its user pane: top 102, right 408.
TEST_F(TwoWay, ThePanelIsLaidOutInItsInsetBounds) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true);
  ASSERT_TRUE(panel->isValid());
  EXPECT_TRUE(panel->isTwoWayOn());
  auto user = headless::StateOf(panel->userPane());
  EXPECT_EQ(user.parent, pane.w.pane);
  EXPECT_TRUE(user.visible);
  EXPECT_EQ(Bounds(panel->userPane()).top, 102);
  EXPECT_EQ(Bounds(panel->userPane()).right, 408);

  auto box = headless::StateOf(pane.ofKind(kControlKindCheckBox));
  EXPECT_EQ(box.title, bidi("USE_BIDI"));
  EXPECT_EQ(box.command, FOUR_CHAR_CODE("bidi"));
  EXPECT_EQ(box.value, 1);
  // The box is 20 pixels high from the inset top, and starts at the inset left, 10 + 2 = 12.
  EXPECT_EQ(box.bounds.top, 102);
  EXPECT_EQ(box.bounds.bottom, 122);
  EXPECT_EQ(box.bounds.left, 12);
  auto separator = headless::StateOf(pane.ofKind(kControlKindSeparator));
  EXPECT_EQ(separator.bounds.left, box.bounds.right + 5);
  EXPECT_EQ(separator.bounds.right, 408);

  auto button = headless::StateOf(pane.ofKind(kControlKindPushButton));
  EXPECT_EQ(button.title, bidi("CONFIG_BTN"));
  EXPECT_EQ(button.command, FOUR_CHAR_CODE("conf"));
  // The button starts 5 below the box's bottom of 122, and is 140 pixels wide, ending at the inset
  // right.
  EXPECT_EQ(button.bounds.top, 127);
  EXPECT_EQ(button.bounds.left, 268);
  EXPECT_EQ(button.bounds.right, 408);
  EXPECT_EQ(pane.shownAddress(), "10.0.0.5");
}

// The printer-status pane's panel: one across its pane, 50 pixels high
// inside. The caption takes what its text needs, the address the rest up to
// the button: room for 30 characters of 8 pixels. Every control stays
// inside the panel, the caption's room for a second line too.
TEST_F(TwoWay, ThePanelCanGiveTheAddressTheMostRoom) {
  PaneWindow pane;
  // Bounds {0, 4, 54, 521} inset by 2 leave 50 pixels of height inside, bottom 52.
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true, false, UI_IPAddressPanel::kByControlHits,
                                       Rect{0, 4, 54, 521}, UI_IPAddressPanel::kAddressWidest);
  ASSERT_TRUE(panel->isValid());
  const Rect inside = Bounds(panel->userPane());
  EXPECT_EQ(inside.bottom, 52);
  headless::ControlState caption{}, address{}, button{};
  for (const auto& state : headless::Controls(pane.w.window)) {
    if (state.parent != panel->userPane()) continue;
    // The bounds are printed on failure so the offending control can be found.
    EXPECT_TRUE(state.bounds.left >= inside.left && state.bounds.top >= inside.top &&
                state.bounds.right <= inside.right && state.bounds.bottom <= inside.bottom)
        << state.text << state.title << " " << state.bounds.left << "," << state.bounds.top << ","
        << state.bounds.right << "," << state.bounds.bottom;
    if (state.kind.kind == kControlKindPushButton) button = state;
    if (state.kind.kind == kControlKindStaticText && state.text == bidi("PRINTER_ADDR")) caption = state;
    if (state.kind.kind == kControlKindStaticText && state.text == "10.0.0.5") address = state;
  }
  ASSERT_NE(caption.control, nullptr);
  ASSERT_NE(address.control, nullptr);
  // The caption takes less than a third of the width, leaving the address at least 30 × 8 = 240
  // pixels between caption and button.
  EXPECT_LT(caption.bounds.right - caption.bounds.left, (inside.right - inside.left) / 3);
  EXPECT_EQ(address.bounds.left, caption.bounds.right + 5);
  EXPECT_EQ(address.bounds.right, button.bounds.left);
  EXPECT_GE(address.bounds.right - address.bounds.left, 30 * 8);
}

TEST_F(TwoWay, APanelTooSmallIsNotBuiltAndIgnoresEvents) {
  PaneWindow pane;
  const size_t before = headless::Controls(pane.w.window).size();
  // Inside it is 246 by 46 pixels, under what the panel needs, so no control is made.
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true, true, UI_IPAddressPanel::kByCommands,
                                       Rect{100, 10, 150, 260});  // 246 by 46 inside
  EXPECT_FALSE(panel->isValid());
  EXPECT_EQ(headless::Controls(pane.w.window).size(), before);
  EXPECT_FALSE(panel->handleBiDi());
  CustomCarbonEvent configure(HICommand{0, FOUR_CHAR_CODE("conf"), {nullptr, 0}}, pane.w.window, kEventClassCommand,
                              kEventCommandProcess);
  // A configure command on an unbuilt panel is not handled and posts nothing.
  EXPECT_EQ(panel->HandleIPAddressPanelEvent(nullptr, configure.event()), eventNotHandledErr);
  EXPECT_TRUE(postedCommands().empty());
}

TEST_F(TwoWay, SwitchingOnWithoutAnAddressAsksForOneAndCancellingSwitchesOffAgain) {
  PaneWindow pane;
  // A null address starts two-way off even though it was asked for on.
  UI_IPAddressPanel* panel = pane.make(nullptr, true);
  EXPECT_FALSE(panel->isTwoWayOn()) << "no address: off";
  ControlRef box = pane.ofKind(kControlKindCheckBox);
  EXPECT_EQ(GetControl32BitValue(box), 0);

  headless::AddResponder(kDialog, [](WindowRef w) {
    EXPECT_EQ(headless::StateOf(find(w, "pnam", 0)).text, "Office Laser");
    click(w, "canc");
  });
  // Clicking the box opens the dialog; the responder cancels, which puts the box back off.
  headless::Click(box);
  EXPECT_FALSE(panel->isTwoWayOn());
  EXPECT_EQ(GetControl32BitValue(box), 0) << "the check box is off again";
  // The switch is still reported even though it ends off, and no change flag is left set.
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kSwitchApplied});
  EXPECT_EQ(panel->ChangedState(), 0u);
  EXPECT_EQ(enabledTexts(pane), 0) << "the address and its caption are disabled";
}

TEST_F(TwoWay, SwitchingOnWithoutAnAddressAndConfirmingOneReportsTheAddress) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make(nullptr, false);
  headless::AddResponder(kDialog, [](WindowRef w) {
    headless::TypeText(w, "10.1.2.3");
    click(w, "ok  ");
  });
  headless::Click(pane.ofKind(kControlKindCheckBox));
  EXPECT_TRUE(panel->isTwoWayOn());
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kAddressChanged}) << "'IPcm' only";
  EXPECT_EQ(pane.shownAddress(), "10.1.2.3");
  EXPECT_STREQ(panel->address(), "10.1.2.3");
  // A confirmed address sets both the address and the mode flags; IPAddressHasChanged copies the
  // address out and clears them, so a second call reports nothing.
  EXPECT_EQ(panel->ChangedState(), kIPAddressChanged | kIPAddressModeChanged);
  char out[256] = "";
  EXPECT_TRUE(panel->IPAddressHasChanged(out));
  EXPECT_STREQ(out, "10.1.2.3");
  EXPECT_EQ(panel->ChangedState(), 0u);
  EXPECT_FALSE(panel->IPAddressHasChanged(out));
}

TEST_F(TwoWay, SwitchingWithAnAddressPostsTheSwitchOnly) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true);
  // Building a panel with an address and two-way on sets the mode flag once; ResetState clears it
  // so the clicks below start from zero.
  EXPECT_EQ(panel->ChangedState(), kIPAddressModeChanged) << "applied once when built";
  panel->ResetState();
  ControlRef box = pane.ofKind(kControlKindCheckBox);

  headless::Click(box);  // off
  EXPECT_FALSE(panel->isTwoWayOn());
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kSwitchApplied});
  EXPECT_EQ(panel->ChangedState(), 0u) << "switching off is no mode change";
  EXPECT_EQ(enabledTexts(pane), 0) << "the address and its caption follow the switch";

  headless::ClearPostedEvents();
  // With a known address, switching on again needs no dialog and posts only the switch.
  headless::Click(box);  // on again: the address is known, no dialog
  EXPECT_TRUE(panel->isTwoWayOn());
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kSwitchApplied});
  EXPECT_EQ(panel->ChangedState(), kIPAddressModeChanged);
  char out[256] = "untouched";
  // Only the address flag makes IPAddressHasChanged true, and the buffer is written only then; the
  // call still clears the mode flag.
  EXPECT_FALSE(panel->IPAddressHasChanged(out)) << "only the mode changed";
  EXPECT_STREQ(out, "untouched");
  EXPECT_EQ(panel->ChangedState(), 0u);
  // The panel handled the check box commands, so none went on to the pane's handler.
  EXPECT_TRUE(pane.commands.empty()) << "the panel handled its own commands";
}

TEST_F(TwoWay, TheConfigureButtonOpensTheDialogWithTheAddress) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true);
  headless::AddResponder(kDialog, [](WindowRef w) {
    EXPECT_EQ(headless::StateOf(find(w, "paed", 0)).text, "10.0.0.5");
    setField(w, "server.example");
    click(w, "ok  ");
  });
  headless::Click(pane.ofKind(kControlKindPushButton));
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kAddressChanged});
  EXPECT_EQ(pane.shownAddress(), "server.example");
  char out[256];
  EXPECT_TRUE(panel->IPAddressHasChanged(out));
  EXPECT_STREQ(out, "server.example");

  // The posted command reaches the pane, which the panel leaves it to.
  headless::PumpEvents();
  EXPECT_EQ(pane.commands, std::vector<OSType>{kAddressChanged});
  EXPECT_EQ(headless::FindWindow(kDialog), nullptr) << "the dialog goes when it ends";
}

TEST_F(TwoWay, AHiddenPanelHearsNothing) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true);
  panel->hide();
  EXPECT_FALSE(IsControlVisible(panel->userPane()));
  CustomCarbonEvent configure(HICommand{0, FOUR_CHAR_CODE("conf"), {nullptr, 0}}, pane.w.window, kEventClassCommand,
                              kEventCommandProcess);
  // A hidden panel does not handle configure, so no dialog opens and the command goes on to the
  // pane.
  EXPECT_EQ(SendEventToEventTarget(configure.event(), GetWindowEventTarget(pane.w.window)), eventNotHandledErr);
  EXPECT_EQ(pane.commands, std::vector<OSType>{FOUR_CHAR_CODE("conf")}) << "no dialog; the pane sees it";
  panel->show();
  EXPECT_TRUE(IsControlVisible(panel->userPane()));
}

TEST_F(TwoWay, ByControlHitsTheButtonOpensTheDialogAndPostedCommandsReachThePane) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make(nullptr, false, false, UI_IPAddressPanel::kByControlHits);
  ASSERT_TRUE(panel->isValid());
  EXPECT_FALSE(panel->isTwoWayOn()) << "no address: off, even without a check box";
  EXPECT_EQ(pane.ofKind(kControlKindCheckBox), nullptr) << "the switch is a static text";
  // In this mode the button is found by signature "conf" and ID 10.
  ControlRef button = pane.control("conf", 10);
  ASSERT_NE(button, nullptr);

  headless::AddResponder(kDialog, [](WindowRef w) {
    headless::TypeText(w, "10.9.8.7");
    click(w, "ok  ");
  });
  // The hit is handled in the control event, so the button sends no 'conf' command the pane would
  // see.
  EXPECT_EQ(headless::Click(button), kControlButtonPart);
  EXPECT_TRUE(pane.commands.empty()) << "the hit was handled: no 'conf' command follows";
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kAddressChanged});
  EXPECT_STREQ(panel->address(), "10.9.8.7");

  // A 'conf' command the pane posts itself is the pane's.
  CustomCarbonEvent configure(HICommand{0, FOUR_CHAR_CODE("conf"), {nullptr, 0}}, pane.w.window, kEventClassCommand,
                              kEventCommandProcess);
  EXPECT_EQ(SendEventToEventTarget(configure.event(), GetWindowEventTarget(pane.w.window)), eventNotHandledErr);
  EXPECT_EQ(pane.commands.back(), FOUR_CHAR_CODE("conf"));
}

TEST_F(TwoWay, ByControlHitsTheCheckBoxIsAppliedAndItsCommandGoesOn) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true, true, UI_IPAddressPanel::kByControlHits);
  // In this mode the check box's hit is applied and its 'bidi' command still reaches the pane.
  ControlRef box = pane.control("bidi", 10);
  ASSERT_NE(box, nullptr);
  headless::Click(box);
  EXPECT_FALSE(panel->isTwoWayOn());
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kSwitchApplied});
  EXPECT_EQ(pane.commands, std::vector<OSType>{FOUR_CHAR_CODE("bidi")});
}

TEST_F(TwoWay, SettersKeepThePanelAndAnOpenDialogInStep) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make("10.0.0.5", true);
  // setCheckBoxState returns whether two-way ends up on, not whether the call succeeded.
  EXPECT_FALSE(panel->setCheckBoxState(false)) << "true only when two-way ends up on";
  EXPECT_FALSE(panel->isTwoWayOn());
  EXPECT_EQ(GetControl32BitValue(pane.ofKind(kControlKindCheckBox)), 0);
  EXPECT_TRUE(panel->setCheckBoxState(true));
  EXPECT_TRUE(panel->isTwoWayOn());

  // An empty address is stored as no address, and the shown address is cleared.
  panel->setIPAddress("");
  EXPECT_EQ(panel->address(), nullptr);
  EXPECT_EQ(pane.shownAddress(), "");

  // While the dialog runs, a new address and printer name reach its buffers;
  // asking for the dialog again opens no second one.
  headless::AddResponder(kDialog, [&](WindowRef w) {
    panel->setIPAddress("172.16.0.1");
    panel->setPrinterName("Renamed");
    // A request made while the dialog runs opens no second dialog and returns Cancel at once.
    EXPECT_EQ(panel->ShowTwoWayCommuncationsDialog(), kDialogResultCancel);
    // The field was filled when the dialog opened, so OK here finds it empty: a beep and the
    // empty-field alert follow, and cancelling that alert makes the outer call return Cancel.
    click(w, "ok  ");  // the field still holds what was shown: empty
  });
  headless::AddResponder("Two Line", [](WindowRef w) { click(w, "canc"); });
  EXPECT_EQ(panel->ShowTwoWayCommuncationsDialog(), kDialogResultCancel);
  // Cancelling keeps the address the setter gave during the dialog.
  EXPECT_STREQ(panel->address(), "172.16.0.1");

  headless::AddResponder(kDialog, [](WindowRef w) {
    // The reopened dialog shows the address and printer name set while the first one was open.
    EXPECT_EQ(headless::StateOf(find(w, "paed", 0)).text, "172.16.0.1");
    EXPECT_EQ(headless::StateOf(find(w, "pnam", 0)).text, "Renamed");
    click(w, "canc");
  });
  EXPECT_EQ(panel->ShowTwoWayCommuncationsDialog(), kDialogResultCancel);

  PaneWindow statusPane;
  UI_IPAddressPanel* fixed = statusPane.make("10.0.0.5", false, false);
  // Without a check box two-way follows the address alone, so setCheckBoxState(false) returns
  // false and two-way stays on.
  EXPECT_TRUE(fixed->isTwoWayOn()) << "without a check box two-way is on once there is an address";
  EXPECT_FALSE(fixed->setCheckBoxState(false));
}

TEST_F(TwoWay, WithoutTheDialogSwitchingOnFallsBackToOff) {
  PaneWindow pane;
  UI_IPAddressPanel* panel = pane.make(nullptr, false);
  // The panel was built with the bundle; it is removed only afterwards so that the dialog cannot
  // load.
  PDEBundle::InitBundle(nullptr);
  EXPECT_EQ(panel->ShowTwoWayCommuncationsDialog(), kDialogResultCancel);
  // Switching on needs an address from the dialog; with none it falls back to off and still posts
  // the switch.
  EXPECT_FALSE(panel->setCheckBoxState(true));
  EXPECT_FALSE(panel->isTwoWayOn());
  EXPECT_EQ(postedCommands(), std::vector<OSType>{kSwitchApplied});
}

TEST_F(TwoWay, TheControlsGoWithThePanel) {
  PaneWindow pane;
  const size_t before = headless::Controls(pane.w.window).size();
  pane.make("10.0.0.5", true);
  // A check-box panel with an address adds 6 controls to the window.
  EXPECT_EQ(headless::Controls(pane.w.window).size(), before + 6);
  pane.holder.reset();
  // Cleared so the window's handler never uses the destroyed panel.
  pane.panel = nullptr;
  EXPECT_EQ(headless::Controls(pane.w.window).size(), before);
}

}  // namespace
