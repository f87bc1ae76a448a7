// The Print dialog around a pane, as the host plays it: a window holding the
// pane's user pane and, below it, the OK and Cancel buttons; and scripts of
// user actions run against it through the headless driver
// (platform/testing.h). Dialog thread only.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "displaylist.h"
#include "platform/hitoolbox.h"
#include "secrets.h"

namespace pdehost {

// One user action of a script. A script has one action per line; blank
// lines and lines beginning with "#" are skipped:
//   field LABEL   click the edit field beside the text LABEL, scrolling a
//                 list that holds LABEL into view first when needed
//   type TEXT     type TEXT (UTF-8) into the focused field
//   paste TEXT    paste TEXT into the focused field
//   key KEY [N]   press KEY N times (1 when not given): one character, or
//                 tab, return, enter, escape, backspace, delete, left,
//                 right, up, down, home, end, pageup, pagedown, space;
//                 after any of the modifiers "shift-", "cmd-", "option-",
//                 "control-"
//   scroll up|down [N]
//                 click the list's scroll bar N times (1 when not given)
//                 above or below its thumb, as a user pages a list
//   ok, cancel    click the dialog's OK or Cancel button
//   button TITLE  click the shown push button titled TITLE (a pane's own)
//   wait TITLE    let the dialog run until the push button titled TITLE is
//                 shown and enabled, or a static text reading TITLE is
//                 shown (at most 30 seconds), as a user waits for a pane
//                 that is busy, or for what it says while it is
//   address TEXT  answer the next printer-address dialog a pane opens
//                 (window "Two Way Communcations") with TEXT and OK
//   radio TITLE   click the shown radio button titled TITLE
//   check TITLE   click the shown check box titled TITLE
//   choose TITLE | ITEM
//                 choose the item ITEM of the shown pop-up titled TITLE
//                 (its title may end in ": ")
//   snapshot FILE save the window acted in as a PNG image, as it is painted
//                 (a relative FILE goes beside the --png image, else into
//                 the working folder)
//   dialog NAME   the indented lines that follow are done in the window
//                 NAME (its interface-file name or title) when it next runs
//                 a modal loop, opened by a later action
//   rebuild       the dialog builds the pane again from the print session
//                 (the pane's Sync with reinitialize), as it does when the
//                 session's settings are replaced
// While a pane shows a sheet over the dialog (an expert dialog), the
// actions but ok and cancel act in the sheet. A TITLE is a control's whole
// title, also where the control shows it cut with an ellipsis; an action
// whose TITLE no shown control of its kind has, or two have, says so and
// acts on none.
struct ScriptAction {
  enum class Kind { Field, Type, Paste, Key, Scroll, OK, Cancel, Button, Wait, Address, Radio, Check, Choose,
                    Snapshot, Dialog, Rebuild };
  Kind kind = Kind::OK;
  std::string text;      // the label or the text
  UniChar key = 0;
  ControlPartCode part = 0;  // scroll: the scroll bar's page up or page down
  UInt32 modifiers = 0;
  int times = 1;
  std::string item;      // choose: the menu item's text
  std::vector<ScriptAction> inside;  // dialog: what is done in its window
  std::string line;      // as written
};
using Script = std::vector<ScriptAction>;

// False with error ("line N: ...") at the first line that is not an action.
bool ParseScript(std::istream& in, Script& script, std::string& error);

class DialogWindow {
 public:
  enum class End { Open, OK, Cancel };

  // A window whose content is the pane (width x height) and a row of
  // buttons below it.
  DialogWindow(UInt32 width, UInt32 height);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  bool IsValid() const { return mPane != nullptr; }
  WindowRef Window() const { return mWindow; }
  // The user pane the dialog extension is embedded in.
  ControlRef Pane() const { return mPane; }
  // Which button closed the dialog (Open while none did).
  End Ended() const { return mEnd; }

  // Shows the window (drawing it) and lets pending events run; from then
  // on alerts are answered with OK (their texts reported with the next
  // action).
  void Show();
  // Runs the actions in order until the dialog closes, writing one line per
  // action, then the beeps it caused and any text it put into a placard
  // (where the panes show their warnings). Text typed into a password field
  // is not echoed, and is kept in Typed().
  void Run(const Script& script, std::ostream& out);
  // What the user typed into password fields.
  const SecretTexts& Typed() const { return mTyped; }
  // What the script's rebuild action calls: the pane's Sync with
  // reinitialize, its status the result.
  void SetRebuild(std::function<OSStatus()> rebuild) { mRebuild = std::move(rebuild); }
  // Where relative snapshot files of a script go ("" for the working folder).
  void SetSnapshotFolder(const std::string& folder) { mSnapshotFolder = folder; }
  // Whether every snapshot of the script was saved.
  bool SnapshotsSaved() const { return mSnapshotsSaved; }
  // With display lists on, every picture saved has its window's text beside
  // it (DescribeWindow): what was drawn since that window's previous
  // picture, so a picture after an action shows the repaint it caused.
  void SetDisplayLists(bool on) { mDisplayLists = on; }
  // Saves the window as a PNG image (and its text); false when either
  // could not be written.
  bool SavePicture(WindowRef window, const std::string& path);

 private:
  static OSStatus CommandHandler(EventHandlerCallRef call, EventRef event, void* dialog);
  // False with a line in out when the action could not be done. The
  // actions that click or save act in target.
  bool Perform(const ScriptAction& action, std::ostream& out, WindowRef target);
  // The sheet shown over the dialog, else the dialog.
  WindowRef Target() const;
  bool ClickTitled(WindowRef target, OSType kind, const std::string& title, std::ostream& out);
  bool Choose(WindowRef target, const std::string& title, const std::string& item, std::ostream& out);
  bool Snapshot(WindowRef target, const std::string& file, std::ostream& out);
  // Registers the responder that does the actions in the modal window.
  void ActInDialog(const ScriptAction& action);
  // Keeps a responder ready for each kind of alert a pane may show: it
  // notes the alert's texts for the report and presses its OK button, as a
  // user who read it.
  void ArmAlerts();
  bool ClickField(const std::string& label, std::ostream& out);
  bool Scroll(ControlPartCode part, int times, std::ostream& out);
  void NoteTypedSecret();
  void PressNotingSecrets(WindowRef target, const std::function<void()>& press);
  bool WaitForButton(const std::string& title, std::ostream& out);
  void AnswerAddressDialog(const std::string& address);
  // Registers a responder of the script for the window; the report at the
  // end of the run names it, with `undone`, when the window never came.
  void Respond(const std::string& window, std::string undone, std::function<void(WindowRef)> act);
  void ReportWindowsThatDidNotOpen(std::ostream& out);
  // After the action is performed.
  std::string Describe(const ScriptAction& action) const;
  void ReportEffects(std::ostream& out);

  WindowRef mWindow = nullptr;
  ControlRef mPane = nullptr;
  ControlRef mOK = nullptr;
  ControlRef mCancel = nullptr;
  EventHandlerRef mHandler = nullptr;
  End mEnd = End::Open;
  SecretTexts mTyped;
  bool mKeysIntoPassword = false;  // some key of the action went into a password field
  std::string mAnswered;  // what a responder did, for the report of the action
  std::string mSnapshotFolder;
  std::vector<std::string> mArmedAlerts;  // the alert windows a responder waits for
  struct Awaited {
    std::string undone;  // what the script meant to do there
    std::shared_ptr<bool> came;
  };
  std::vector<Awaited> mAwaited;  // the script's windows, in the order of the script
  bool mSnapshotsSaved = true;
  bool mDisplayLists = false;
  std::function<OSStatus()> mRebuild;
  DrawnSinceSnapshot mDrawn;
};

}  // namespace pdehost
