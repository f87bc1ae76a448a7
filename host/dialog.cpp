#include "dialog.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cfutil.h"
#include "platform/testing.h"
#include "ui/BidiUI.h"
#include "ui/ControlUtils.h"

namespace pdehost {
namespace {

constexpr SInt16 kButtonRow = 40;

struct NamedKey {
  const char* name;
  UniChar key;
};
constexpr NamedKey kKeys[] = {
    {"tab", kTabCharCode},        {"return", kReturnCharCode},     {"enter", kEnterCharCode},
    {"escape", kEscapeCharCode},  {"backspace", kBackspaceCharCode}, {"delete", kDeleteCharCode},
    {"left", kLeftArrowCharCode}, {"right", kRightArrowCharCode},  {"up", kUpArrowCharCode},
    {"down", kDownArrowCharCode}, {"home", kHomeCharCode},         {"end", kEndCharCode},
    {"pageup", kPageUpCharCode},  {"pagedown", kPageDownCharCode}, {"space", ' '}};
struct NamedModifier {
  const char* prefix;
  UInt32 modifier;
};
constexpr NamedModifier kModifiers[] = {
    {"shift-", shiftKey}, {"cmd-", cmdKey}, {"option-", optionKey}, {"control-", controlKey}};

// The one UTF-16 unit of a one-character UTF-8 text; 0 for anything else.
UniChar singleCharacter(const std::string& text) {
  Owned<CFStringRef> s(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
  if (!s.get() || CFStringGetLength(s.get()) != 1) return 0;
  return CFStringGetCharacterAtIndex(s.get(), 0);
}

bool parseKey(const std::string& spec, ScriptAction& action) {
  std::string rest = spec;
  for (bool more = true; more;) {
    more = false;
    for (const NamedModifier& m : kModifiers) {
      const std::string prefix = m.prefix;
      if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
        action.modifiers |= m.modifier;
        rest.erase(0, prefix.size());
        more = true;
      }
    }
  }
  for (const NamedKey& k : kKeys) {
    if (rest == k.name) {
      action.key = k.key;
      return true;
    }
  }
  action.key = singleCharacter(rest);
  return action.key != 0;
}

// Characters of UTF-8 text.
size_t characters(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// "N" of a script line, 1 to 1000.
bool parseTimes(const std::string& text, int& times) {
  if (text.empty()) return true;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  times = int(n);
  return *end == '\0' && n >= 1 && n <= 1000;
}

// The title a script names the control by: the whole title it was given,
// also while it shows it cut (a static text's text).
std::string wholeTitle(const headless::ControlState& c) {
  return Text(Owned<CFStringRef>(ControlUtils::CopyWholeTitle(c.control)).get());
}

// The shown push button titled `title`.
ControlRef shownButton(WindowRef window, const std::string& title) {
  for (const headless::ControlState& c : headless::Controls(window))
    if (c.kind.kind == kControlKindPushButton && c.visible && wholeTitle(c) == title) return c.control;
  return nullptr;
}

// Whether a static text reading `text` is shown.
bool shownText(WindowRef window, const std::string& text) {
  for (const headless::ControlState& c : headless::Controls(window))
    if (c.kind.kind == kControlKindStaticText && c.visible && c.text == text) return true;
  return false;
}

bool within(const Rect& inner, const Rect& outer) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

}  // namespace

bool ParseScript(std::istream& in, Script& script, std::string& error) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line.erase(0, start);
    // An indented line after a dialog line is done in that dialog.
    const bool inside = start > 0 && !script.empty() && script.back().kind == ScriptAction::Kind::Dialog;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    ScriptAction action;
    action.line = line;
    bool ok = true;
    static const struct {
      const char* word;
      ScriptAction::Kind kind;
    } kTextActions[] = {{"field", ScriptAction::Kind::Field},       {"type", ScriptAction::Kind::Type},
                        {"paste", ScriptAction::Kind::Paste},       {"button", ScriptAction::Kind::Button},
                        {"wait", ScriptAction::Kind::Wait},         {"address", ScriptAction::Kind::Address},
                        {"radio", ScriptAction::Kind::Radio},       {"check", ScriptAction::Kind::Check},
                        {"choose", ScriptAction::Kind::Choose},     {"snapshot", ScriptAction::Kind::Snapshot},
                        {"dialog", ScriptAction::Kind::Dialog}};
    const auto* text = std::find_if(std::begin(kTextActions), std::end(kTextActions),
                                    [&](const auto& a) { return word == a.word; });
    if (text != std::end(kTextActions)) {
      action.kind = text->kind;
      action.text = rest;
      ok = !rest.empty();
      if (action.kind == ScriptAction::Kind::Choose) {
        const size_t bar = rest.find(" | ");
        ok = bar != std::string::npos && bar > 0 && bar + 3 < rest.size();
        if (ok) {
          action.text = rest.substr(0, bar);
          action.item = rest.substr(bar + 3);
        }
      }
    } else if (word == "key" || word == "scroll") {
      std::istringstream words(rest);
      std::string spec, times, extra;
      words >> spec >> times >> extra;
      if (word == "key") {
        action.kind = ScriptAction::Kind::Key;
        ok = !spec.empty() && parseKey(spec, action);
      } else {
        action.kind = ScriptAction::Kind::Scroll;
        action.part = spec == "up" ? kControlPageUpPart : kControlPageDownPart;
        ok = spec == "up" || spec == "down";
      }
      ok = ok && extra.empty() && parseTimes(times, action.times);
    } else if ((word == "ok" || word == "cancel") && rest.empty()) {
      action.kind = word == "ok" ? ScriptAction::Kind::OK : ScriptAction::Kind::Cancel;
    } else if (word == "rebuild" && rest.empty()) {
      action.kind = ScriptAction::Kind::Rebuild;
    } else {
      ok = false;
    }
    if (!ok || (inside && action.kind == ScriptAction::Kind::Dialog)) {
      error = "line " + std::to_string(number) + ": not an action: " + line;
      return false;
    }
    if (inside)
      script.back().inside.push_back(action);
    else
      script.push_back(action);
  }
  return true;
}

DialogWindow::DialogWindow(UInt32 width, UInt32 height) {
  const SInt16 w = SInt16(width), h = SInt16(height);
  const Rect bounds = {0, 0, SInt16(h + kButtonRow), w};
  if (CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &mWindow) != noErr) return;
  const Rect ok = {SInt16(h + 10), SInt16(w - 90), SInt16(h + 30), SInt16(w - 10)};
  const Rect cancel = {SInt16(h + 10), SInt16(w - 180), SInt16(h + 30), SInt16(w - 100)};
  if (CreatePushButtonControl(mWindow, &ok, CFSTR("OK"), &mOK) != noErr ||
      CreatePushButtonControl(mWindow, &cancel, CFSTR("Cancel"), &mCancel) != noErr)
    return;
  SetControlCommandID(mOK, kHICommandOK);
  SetControlCommandID(mCancel, kHICommandCancel);
  // Installed before the pane's handlers, so theirs see the buttons first.
  static const EventTypeSpec kCommands[] = {{kEventClassCommand, kEventCommandProcess}};
  InstallEventHandler(GetWindowEventTarget(mWindow), CommandHandler, 1, kCommands, this, &mHandler);
  const Rect pane = {0, 0, h, w};
  ControlRef user = nullptr;
  if (CreateUserPaneControl(mWindow, &pane, kControlSupportsEmbedding, &user) == noErr) mPane = user;
}

DialogWindow::~DialogWindow() {
  // The alert responders refer to this window.
  if (!mArmedAlerts.empty()) headless::ClearResponders();
  if (mWindow) DisposeWindow(mWindow);
}

OSStatus DialogWindow::CommandHandler(EventHandlerCallRef, EventRef event, void* dialog) {
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command) !=
      noErr)
    return eventNotHandledErr;
  auto* self = static_cast<DialogWindow*>(dialog);
  if (command.commandID == kHICommandOK) {
    self->mEnd = End::OK;
  } else if (command.commandID == kHICommandCancel) {
    self->mEnd = End::Cancel;
  } else {
    return eventNotHandledErr;
  }
  return noErr;
}

void DialogWindow::Show() {
  ArmAlerts();
  ShowWindow(mWindow);
  headless::PumpEvents();
}

void DialogWindow::ArmAlerts() {
  // The alert windows of the bundles' alert interface file.
  for (const char* name : {"One Line", "Two Line", "One Line Sheet", "Two Line Sheet"}) {
    if (std::find(mArmedAlerts.begin(), mArmedAlerts.end(), name) != mArmedAlerts.end()) continue;
    mArmedAlerts.push_back(name);
    headless::AddResponder(name, [this, name](WindowRef alert) {
      mArmedAlerts.erase(std::find(mArmedAlerts.begin(), mArmedAlerts.end(), name));
      std::string texts;
      for (SInt32 id : {1, 2})
        if (ControlRef text = headless::FindControl(alert, FOUR_CHAR_CODE("alrt"), id)) {
          if (!texts.empty()) texts += ' ';
          texts += headless::StateOf(text).text;
        }
      mAnswered += "    alert: " + texts + "\n";
      headless::Click(headless::FindControl(alert, kHICommandOK, 0));
    });
  }
}

namespace {

// The window's focused control when it is a password field, else null;
// null too for a window that is gone.
ControlRef focusedPasswordField(WindowRef window) {
  const std::vector<WindowRef> windows = headless::Windows();
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) return nullptr;
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  return focus && headless::StateOf(focus).password ? focus : nullptr;
}

// The UTF-8 text's characters, each as its bytes.
std::vector<std::string> characterBytes(const std::string& text) {
  std::vector<std::string> out;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80 || out.empty()) out.emplace_back();
    out.back() += char(c);
  }
  return out;
}

}  // namespace

// The action as written, except what went into a password field: only how
// many characters.
std::string DialogWindow::Describe(const ScriptAction& action) const {
  const bool typed = action.kind == ScriptAction::Kind::Type || action.kind == ScriptAction::Kind::Paste;
  const bool character = action.kind == ScriptAction::Kind::Key && action.key >= ' ' &&
                         action.key != kDeleteCharCode && !(action.modifiers & cmdKey);
  if ((!typed && !character) || !mKeysIntoPassword) return action.line;
  const size_t count = typed ? characters(action.text) : size_t(action.times);
  const char* verb = action.kind == ScriptAction::Kind::Paste ? "paste" : typed ? "type" : "key";
  return std::string(verb) + " (" + std::to_string(count) + (count == 1 ? " character" : " characters") +
         " into a password field)";
}

// A password field being edited shows its text in the clear: what the user
// typed there is kept, to be hidden wherever the host prints it.
void DialogWindow::NoteTypedSecret() {
  if (ControlRef field = focusedPasswordField(mWindow)) mTyped.Add(headless::StateOf(field).text);
}

// One key of an action. Into a password field it marks the action's line
// to be hidden; when it takes the focus out of the field (a tab), the
// field's text is noted then, as the keys after it go elsewhere.
void DialogWindow::PressNotingSecrets(WindowRef target, const std::function<void()>& press) {
  ControlRef field = focusedPasswordField(target);
  const std::string before = field ? headless::StateOf(field).text : "";
  press();
  if (!field) return;
  mKeysIntoPassword = true;
  if (focusedPasswordField(target) == field) return;
  mTyped.Add(before);
  for (const headless::ControlState& c : headless::Controls(target))
    if (c.control == field) mTyped.Add(c.text);
}

void DialogWindow::Run(const Script& script, std::ostream& out) {
  out << "script:\n";
  for (size_t i = 0; i < script.size(); ++i) {
    if (mEnd != End::Open) {
      out << "  (the dialog is closed: " << script.size() - i << " more action"
          << (script.size() - i == 1 ? "" : "s") << " not done)\n";
      ReportWindowsThatDidNotOpen(out);
      return;
    }
    const ScriptAction& action = script[i];
    ArmAlerts();
    headless::ResetBeeps();
    mDrawn.Clear(mWindow);
    // The action's line follows what it typed: a tab in its text may
    // have taken it into a password field.
    std::ostringstream effects;
    const bool done = Perform(action, effects, Target());
    out << "  " << Describe(action) << "\n" << effects.str();
    headless::PumpEvents();
    NoteTypedSecret();
    if (done) ReportEffects(out);
    if (action.kind == ScriptAction::Kind::OK || action.kind == ScriptAction::Kind::Cancel)
      out << (mEnd == End::OK       ? "    the dialog closes\n"
              : mEnd == End::Cancel ? "    the dialog closes, cancelled\n"
                                    : "    the dialog stays open\n");
  }
  if (mEnd == End::Open) out << "  the script ended with the dialog open\n";
  ReportWindowsThatDidNotOpen(out);
}

void DialogWindow::Respond(const std::string& window, std::string undone, std::function<void(WindowRef)> act) {
  auto came = std::make_shared<bool>(false);
  mAwaited.push_back({std::move(undone), came});
  headless::AddResponder(window, [came, act = std::move(act)](WindowRef opened) {
    *came = true;
    act(opened);
  });
}

// A window the script meant to act in that never came: what it meant to
// do there is not done, and the run says so.
void DialogWindow::ReportWindowsThatDidNotOpen(std::ostream& out) {
  for (const Awaited& awaited : mAwaited)
    if (!*awaited.came) out << "  " << awaited.undone << "\n";
  mAwaited.clear();
}

WindowRef DialogWindow::Target() const {
  for (WindowRef window : headless::Windows())
    if (GetSheetWindowParent(window) == mWindow && IsWindowVisible(window)) return window;
  return mWindow;
}

bool DialogWindow::Perform(const ScriptAction& action, std::ostream& out, WindowRef target) {
  mKeysIntoPassword = false;
  switch (action.kind) {
    case ScriptAction::Kind::Field:
      return ClickField(action.text, out);
    case ScriptAction::Kind::Type:
      for (const std::string& key : characterBytes(action.text))
        PressNotingSecrets(target, [&] { headless::TypeText(target, key); });
      return true;
    case ScriptAction::Kind::Paste:
      PressNotingSecrets(target, [&] { headless::Paste(target, action.text); });
      return true;
    case ScriptAction::Kind::Key:
      for (int i = 0; i < action.times; ++i)
        PressNotingSecrets(target, [&] { headless::PressKey(target, action.key, action.modifiers); });
      return true;
    case ScriptAction::Kind::Scroll:
      return Scroll(action.part, action.times, out);
    case ScriptAction::Kind::OK:
      headless::Click(mOK);
      return true;
    case ScriptAction::Kind::Cancel:
      headless::Click(mCancel);
      return true;
    case ScriptAction::Kind::Button:
      return ClickTitled(target, kControlKindPushButton, action.text, out);
    case ScriptAction::Kind::Radio:
      return ClickTitled(target, kControlKindRadioButton, action.text, out);
    case ScriptAction::Kind::Check:
      return ClickTitled(target, kControlKindCheckBox, action.text, out);
    case ScriptAction::Kind::Choose:
      return Choose(target, action.text, action.item, out);
    case ScriptAction::Kind::Snapshot:
      return Snapshot(target, action.text, out);
    case ScriptAction::Kind::Dialog:
      ActInDialog(action);
      return true;
    case ScriptAction::Kind::Wait:
      return WaitForButton(action.text, out);
    case ScriptAction::Kind::Address:
      AnswerAddressDialog(action.text);
      return true;
    case ScriptAction::Kind::Rebuild: {
      if (!mRebuild) {
        out << "    no pane to rebuild\n";
        return false;
      }
      const OSStatus status = mRebuild();
      out << "    Sync (reinitialize): " << status << "\n";
      return status == noErr;
    }
  }
  return false;
}

namespace {

const char* kindName(OSType kind) {
  return kind == kControlKindPushButton ? "button" : kind == kControlKindRadioButton ? "radio button" : "check box";
}

// A script's title names one control: when it names none, or more than
// one, says so and returns true.
bool reportUnnamed(size_t named, const std::string& what, const std::string& title, std::ostream& out) {
  if (named == 1) return false;
  if (named == 0)
    out << "    no " << what << " \"" << title << "\"\n";
  else
    out << "    the title \"" << title << "\" is ambiguous: " << named << " " << what
        << (what.back() == 'x' ? "es" : "s") << " have it\n";
  return true;
}

}  // namespace

bool DialogWindow::ClickTitled(WindowRef target, OSType kind, const std::string& title, std::ostream& out) {
  std::vector<headless::ControlState> named;
  for (const headless::ControlState& c : headless::Controls(target))
    if (c.kind.kind == kind && c.visible && wholeTitle(c) == title) named.push_back(c);
  if (reportUnnamed(named.size(), kindName(kind), title, out)) return false;
  const headless::ControlState& c = named.front();
  // A user's click on it does nothing (but what the pane does about a
  // click it refuses): the script is told, as the user would see.
  if (!c.enabled || !c.active) out << "    the " << kindName(kind) << " \"" << title << "\" is not enabled\n";
  return headless::Click(c.control) >= 0;
}

namespace {

// The shown pop-ups titled `title` (their titles may end in ": "); when
// there is none, those a shown static text `title` (or "title:") labels:
// each the nearest pop-up to its right on its row or right below it. Titles
// are whole, also where they are shown cut.
std::vector<ControlRef> titledPopups(WindowRef window, const std::string& title) {
  const std::vector<headless::ControlState> controls = headless::Controls(window);
  std::vector<ControlRef> found;
  for (const headless::ControlState& c : controls) {
    if (c.kind.kind != kControlKindPopupButton || !c.visible) continue;
    const std::string whole = wholeTitle(c);
    if (whole == title || whole == title + ": ") found.push_back(c.control);
  }
  if (!found.empty()) return found;
  for (const headless::ControlState& label : controls) {
    if (label.kind.kind != kControlKindStaticText || !label.visible) continue;
    const std::string whole = wholeTitle(label);
    if (whole != title && whole != title + ":") continue;
    const int middle = (label.bounds.top + label.bounds.bottom) / 2;
    ControlRef best = nullptr;
    int bestDistance = 0;
    for (const headless::ControlState& c : controls) {
      if (c.kind.kind != kControlKindPopupButton || !c.visible) continue;
      const bool beside = middle >= c.bounds.top && middle < c.bounds.bottom && c.bounds.left >= label.bounds.left;
      const bool below = c.bounds.top >= label.bounds.bottom && c.bounds.top - label.bounds.bottom <= 8 &&
                         c.bounds.left < label.bounds.right && label.bounds.left < c.bounds.right;
      const int distance = beside ? c.bounds.left - label.bounds.right : c.bounds.top - label.bounds.bottom;
      if ((beside || below) && (!best || distance < bestDistance)) {
        best = c.control;
        bestDistance = distance;
      }
    }
    if (best && std::find(found.begin(), found.end(), best) == found.end()) found.push_back(best);
  }
  return found;
}

}  // namespace

bool DialogWindow::Choose(WindowRef target, const std::string& title, const std::string& item, std::ostream& out) {
  const std::vector<ControlRef> popups = titledPopups(target, title);
  if (reportUnnamed(popups.size(), "pop-up", title, out)) return false;
  MenuRef menu = GetControlPopupMenuHandle(popups.front());
  const UInt16 count = menu ? CountMenuItems(menu) : 0;
  for (MenuItemIndex i = 1; i <= count; ++i) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, i, &text) != noErr) continue;
    const bool same = Text(text) == item;
    CFRelease(text);
    if (same) return headless::ChooseMenuItem(popups.front(), i) >= 0;
  }
  out << "    the pop-up \"" << title << "\" has no item \"" << item << "\"\n";
  return false;
}

bool DialogWindow::Snapshot(WindowRef target, const std::string& file, std::ostream& out) {
  const std::string path = file[0] == '/' || mSnapshotFolder.empty() ? file : mSnapshotFolder + "/" + file;
  const bool saved = SavePicture(target, path);
  out << "    " << (saved ? "saved " : "could not save ") << path << "\n";
  mSnapshotsSaved &= saved;
  return saved;
}

bool DialogWindow::SavePicture(WindowRef window, const std::string& path) {
  if (!headless::SaveWindowPNG(window, path)) return false;
  return !mDisplayLists || mDrawn.Write(window, DisplayListPath(path));
}

// The actions are done in the window when its modal loop waits for the
// user; what they do is reported with the action that opened it.
void DialogWindow::ActInDialog(const ScriptAction& action) {
  const size_t count = action.inside.size();
  std::string undone = "(the window \"" + action.text + "\" did not open: " + std::to_string(count) + " action" +
                       (count == 1 ? "" : "s") + " in it not done)";
  Respond(action.text, std::move(undone), [this, action](WindowRef window) {
    std::ostringstream done;
    done << "    in " << action.text << ":\n";
    // The action that opened the window is described after these.
    const bool outerKeysIntoPassword = mKeysIntoPassword;
    for (const ScriptAction& inner : action.inside) {
      std::ostringstream effects;
      Perform(inner, effects, window);
      done << "      " << Describe(inner) << "\n";
      headless::PumpEvents();
      std::istringstream lines(effects.str());
      for (std::string line; std::getline(lines, line);) done << "  " << line << "\n";
    }
    mAnswered += done.str();
    mKeysIntoPassword = outerKeysIntoPassword;
  });
}

namespace {

// The shown edit field to the right of the text at `label` whose height
// spans the text's middle; the nearest such field.
ControlRef fieldBeside(WindowRef window, const Rect& label) {
  const int middle = (label.top + label.bottom) / 2;
  ControlRef best = nullptr;
  int bestDistance = 0;
  for (const headless::ControlState& c : headless::Controls(window)) {
    if (c.kind.kind != kControlKindEditText || !c.visible || c.bounds.left < label.left) continue;
    if (middle < c.bounds.top || middle >= c.bounds.bottom) continue;
    const int distance = c.bounds.left - label.right;
    if (!best || distance < bestDistance) {
      best = c.control;
      bestDistance = distance;
    }
  }
  return best;
}

ControlRef findDrawnLabel(WindowRef window, const std::string& label) {
  for (const headless::DisplayItem& item : headless::DisplayList(window))
    if (item.op == headless::DisplayOp::Text && item.text == label) return fieldBeside(window, item.rect);
  return nullptr;
}

}  // namespace

// Lets the dialog run until the button is shown and enabled.
bool DialogWindow::WaitForButton(const std::string& title, std::ostream& out) {
  constexpr double kPatience = 30;
  const bool ready = headless::PumpUntil(
      [&] {
        ControlRef button = shownButton(mWindow, title);
        return (button && IsControlEnabled(button)) || shownText(mWindow, title);
      },
      kPatience);
  if (!ready)
    out << "    the button \"" << title << "\" is still not enabled, nor the text shown, after " << kPatience
        << " seconds\n";
  return ready;
}

// The printer-address dialog of the two-way communication panel, answered
// as a user would: the address typed into its field, then OK.
void DialogWindow::AnswerAddressDialog(const std::string& address) {
  std::string undone = "(the printer-address dialog did not open: " + address + " not typed)";
  Respond(kTwoWayCommDialogName, std::move(undone), [this, address](WindowRef window) {
    for (const headless::ControlState& c : headless::Controls(window)) {
      if (c.kind.kind != kControlKindEditText || !c.visible) continue;
      Owned<CFStringRef> text(CFStringCreateWithCString(nullptr, address.c_str(), kCFStringEncodingUTF8));
      CFStringRef value = text.get();
      SetControlData(c.control, kControlEntireControl, kControlEditTextCFStringTag, sizeof value, &value);
      break;
    }
    for (const headless::ControlState& c : headless::Controls(window)) {
      if (c.kind.kind == kControlKindPushButton && c.command == kHICommandOK) {
        mAnswered += "    the printer-address dialog: " + address + ", OK\n";
        headless::Click(c.control);
        return;
      }
    }
  });
}

// Looks for the label as the window draws it; when it is not in view,
// scrolls each list down a row at a time, as a user would, until it is.
bool DialogWindow::ClickField(const std::string& label, std::ostream& out) {
  mDrawn.Clear(mWindow);
  headless::Redraw(mWindow, true);
  ControlRef field = findDrawnLabel(mWindow, label);
  for (const headless::ControlState& c : headless::Controls(mWindow)) {
    if (field) break;
    if (c.kind.kind != kControlKindDataBrowser || !c.visible) continue;
    UInt16 rowHeight = 0;
    UInt32 rows = 0;
    GetDataBrowserTableViewRowHeight(c.control, &rowHeight);
    GetDataBrowserItemCount(c.control, kDataBrowserNoItem, false, kDataBrowserItemNoState, &rows);
    for (UInt32 top = 0; rowHeight && top < rows * rowHeight && !field; top += rowHeight) {
      mDrawn.Clear(mWindow);
      SetDataBrowserScrollPosition(c.control, top, 0);
      headless::PumpEvents();
      field = findDrawnLabel(mWindow, label);
    }
  }
  if (!field) {
    out << "    no field beside \"" << label << "\"\n";
    return false;
  }
  mDrawn.Clear(mWindow);
  headless::Click(field);
  return true;
}

// Pages the first list shown with its scroll bar, then says which rows it
// shows whole.
bool DialogWindow::Scroll(ControlPartCode part, int times, std::ostream& out) {
  ControlRef list = nullptr;
  for (const headless::ControlState& c : headless::Controls(mWindow))
    if (!list && c.kind.kind == kControlKindDataBrowser && c.visible) list = c.control;
  if (!list) {
    out << "    no list to scroll\n";
    return false;
  }
  for (int i = 0; i < times; ++i) {
    if (headless::ClickDataBrowserScrollBar(list, part) < 0) {
      out << "    the list goes no further\n";
      break;
    }
    headless::PumpEvents();
  }
  UInt32 top = 0, left = 0, rows = 0;
  UInt16 rowHeight = 0, header = 0;
  Rect bounds;
  GetDataBrowserScrollPosition(list, &top, &left);
  GetDataBrowserTableViewRowHeight(list, &rowHeight);
  GetDataBrowserListViewHeaderBtnHeight(list, &header);
  GetDataBrowserItemCount(list, kDataBrowserNoItem, false, kDataBrowserItemNoState, &rows);
  GetControlBounds(list, &bounds);
  const UInt32 view = UInt32(std::max(0, bounds.bottom - bounds.top - 2 - header));
  if (rowHeight && rows) {
    const UInt32 first = (top + rowHeight - 1) / rowHeight + 1;
    const UInt32 last = std::min(rows, (top + view) / rowHeight);
    out << "    the list shows rows " << first << " to " << last << " of " << rows << "\n";
  }
  return true;
}

// The beeps, and the text a placard (where the panes show their warnings)
// holds at the end: what was drawn into it since it was last erased, the
// lines of a wrapped text joined by spaces.
void DialogWindow::ReportEffects(std::ostream& out) {
  out << mAnswered;
  mAnswered.clear();
  const int beeps = headless::BeepCount();
  if (beeps) out << "    " << beeps << (beeps == 1 ? " beep\n" : " beeps\n");
  std::string message;
  for (const headless::ControlState& c : headless::Controls(mWindow)) {
    if (c.kind.kind != kControlKindPlacard || !c.visible) continue;
    std::string shown;
    for (const headless::DisplayItem& item : headless::DisplayList(mWindow)) {
      const bool erased = (item.op == headless::DisplayOp::EraseRect && within(item.rect, c.bounds)) ||
                          (item.op == headless::DisplayOp::Control && item.control == c.control);
      if (erased) shown.clear();
      if (item.op == headless::DisplayOp::Text && within(item.rect, c.bounds))
        shown += (shown.empty() ? "" : " ") + item.text;
    }
    if (!shown.empty()) message += (message.empty() ? "" : " ") + shown;
  }
  if (!message.empty()) out << "    message: " << message << "\n";
}

}  // namespace pdehost
