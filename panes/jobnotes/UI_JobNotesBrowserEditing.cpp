// Editing in the job-notes browser: the current field and moving between
// fields, the filter every typed key passes, the checks made when the user
// leaves a field, clicks elsewhere or presses OK, and the warnings.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "JobNoteStrings.h"
#include "NoteEncryption.h"
#include "UI_JobNotesBrowser.h"
#include "UI_MessageBox.h"
#include "VEKJobNoteList.h"
#include "plugin/PDEBundle.h"
#include "ppd/PPDXJobNote.h"

namespace {

constexpr short kKeyBeep = 5;
constexpr short kWarningBeep = 1;

struct Free {
  void operator()(void* p) const { std::free(p); }
};

bool isDigit(UniChar c) { return c >= '0' && c <= '9'; }
bool isLetter(UniChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One argument of a warning: the note's title or its maximum length.
struct Argument {
  const char* text;  // null for a number
  unsigned number;
};

// Appends text to out (size bytes, always terminated); false when it did
// not fit whole.
bool append(char* out, size_t size, size_t& used, const char* text, size_t length) {
  const size_t room = size - 1 - used;
  const size_t n = length < room ? length : room;
  std::memcpy(out + used, text, n);
  used += n;
  out[used] = '\0';
  return n == length;
}

// The text of the strings-table entry `key` with its conversions filled
// from the arguments in order: %s takes a title, %d %i %u (optionally with
// h or l) a number, %% is "%". A missing entry, or one whose conversions do
// not match the arguments this warning has, gives an empty text, so that a
// faulty table never reads past the arguments.
void formatWarning(const char* key, const Argument* args, int count, char* out, size_t size) {
  out[0] = '\0';
  char format[256];
  CFStringRef keyString = CFStringCreateWithCString(nullptr, key, kCFStringEncodingASCII);
  const bool found = keyString && PDEBundle::GetLocalizedString(keyString, format, sizeof format) > 0;
  if (keyString) CFRelease(keyString);
  // The table gives the key itself for an entry it lacks.
  if (!found || std::strcmp(format, key) == 0) return;
  size_t used = 0;
  int next = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      append(out, size, used, p, 1);
      continue;
    }
    ++p;
    if (*p == '%') {
      append(out, size, used, "%", 1);
      continue;
    }
    if (*p == 'h' || *p == 'l') ++p;
    const bool wantsText = *p == 's';
    const bool wantsNumber = *p == 'd' || *p == 'i' || *p == 'u';
    if ((!wantsText && !wantsNumber) || next >= count || wantsText != (args[next].text != nullptr)) {
      out[0] = '\0';
      return;
    }
    const Argument& arg = args[next++];
    if (wantsText) {
      append(out, size, used, arg.text, std::strlen(arg.text));
    } else {
      char digits[16];
      int i = sizeof digits;
      unsigned v = arg.number;
      do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
      } while (v && i > 0);
      append(out, size, used, digits + i, sizeof digits - size_t(i));
    }
  }
}

// The note's maximum length as the checks use it: its low 16 bits.
unsigned maxLengthOf(const PPDXJobNote& control) { return unsigned(uint16_t(control.MaxLength())); }

// The note's title as C text in a buffer of 256 bytes ("" when longer).
void titleOf(const VEKJobNote& note, char (&title)[256]) {
  title[0] = '\0';
  if (note.getTitle(nullptr) <= sizeof title) note.getTitle(title);
}

// The field's text, malloc'd (null when memory runs out).
std::unique_ptr<char, Free> textOf(UI_EditControl& field) {
  const uint32_t length = field.getTextLen();
  std::unique_ptr<char, Free> text(static_cast<char*>(std::malloc(length + 1)));
  if (text) field.getText(text.get(), length + 1);
  return text;
}

// What a field stands for when it is checked: its text, or, while its row
// was never drawn and the field not made, its note's.
struct CheckedText {
  std::unique_ptr<char, Free> text;  // null when memory ran out
  uint32_t bytes = 0;
  uint32_t characters = 0;
};

CheckedText checkedTextOf(UI_EditControl& field) {
  CheckedText out;
  if (field.IsInitialized()) {
    out.text = textOf(field);
    out.bytes = field.getTextLen();
    out.characters = field.getGlyphCount();
    return out;
  }
  const PPDXJobNote* control = field.Note() ? field.Note()->Control() : nullptr;
  const char* notes = control && control->GetNotes() ? control->GetNotes() : "";
  out.text.reset(strdup(notes));
  out.bytes = uint32_t(std::strlen(notes));
  out.characters = characterCount(notes);
  return out;
}

}  // namespace

// ---- Keys -------------------------------------------------------------------

bool UI_JobNotesBrowser::ForwardKey(UniChar character) {
  switch (character) {
    case kHomeCharCode:
    case kEnterCharCode:
    case kEndCharCode:
    case kPageUpCharCode:
    case kPageDownCharCode:
    case kReturnCharCode:
    case kDeleteCharCode:
      return true;
    default:
      return character >= kEscapeCharCode && character <= kDownArrowCharCode;
  }
}

namespace {

// The text of a key event, UTF-16: `units` holds it, in a block of its own
// when longer than the local room. Empty when it cannot be read.
class KeyText {
 public:
  explicit KeyText(EventRef event) {
    UInt32 size = 0;
    if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr) !=
            noErr ||
        size < sizeof(UniChar))
      return;
    UniChar* into = mLocal;
    if (size > sizeof mLocal) {
      mBlock.reset(static_cast<UniChar*>(std::malloc(size)));
      into = mBlock.get();
    }
    if (!into || GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr,
                                   into) != noErr)
      return;
    mUnits = into;
    mCount = size / sizeof(UniChar);
  }
  const UniChar* units() const { return mUnits; }
  uint32_t count() const { return mCount; }

 private:
  UniChar mLocal[16];
  std::unique_ptr<UniChar, Free> mBlock;
  const UniChar* mUnits = nullptr;
  uint32_t mCount = 0;
};

// Whether the note takes the character; invalid is set for a character
// its rules refuse (not for "," in a NoComma note, which only the length
// rule then explains).
bool acceptsCharacter(const PPDXJobNote& control, UniChar ch, bool& invalid) {
  invalid = false;
  if (control.IsNoComma() && ch == ',') return false;
  bool accepted;
  if (control.IsLCD()) {
    accepted = isDigit(ch) || isLetter(ch) || ch == ' ' || ch == ',' || ch == '-' || ch == '.' || ch == '_';
  } else {
    const bool decimal = control.IsDecimal();
    accepted = control.IsAnyText() || (control.IsMultiComma() && ch == ',' && !decimal) ||
               (control.IsMultiSpace() && ch == ' ' && !decimal) || (control.IsHyphen() && ch == '-') ||
               (control.IsNumeric() && isDigit(ch)) || (control.IsAlpha() && isLetter(ch)) ||
               (control.IsNegative() && ch == '-') || (control.IsSpace() && ch == ' ') ||
               (decimal && (isDigit(ch) || ch == ',' || ch == '.'));
  }
  invalid = !accepted;
  return accepted;
}

UInt32 modifiersOf(EventRef event) {
  UInt32 modifiers = 0;
  EventRef raw = nullptr;
  if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof raw, nullptr,
                        &raw) == noErr &&
      raw)
    GetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  return modifiers;
}

}  // namespace

bool UI_JobNotesBrowser::ProcessKey(EventRef event) {
  if (!mCurrent) return true;
  mInvalidKey = false;
  short selStart = 0, selEnd = 0;
  mCurrent->getEditSelection(selStart, selEnd);
  const KeyText text(event);
  if (text.count() == 0) return false;
  const UInt32 modifiers = modifiersOf(event);
  eraseMessage();

  // A key of its own: Tab moves, Command-V would paste, the editing and
  // moving keys always pass.
  const UniChar first = text.units()[0];
  if (text.count() == 1) {
    if (first == kTabCharCode) {
      tabEditControl(modifiers & shiftKey);
      return false;
    }
    if (first == 'v' && (modifiers & cmdKey)) {
      SysBeep(kKeyBeep);
      return false;
    }
    if (ForwardKey(first) || first == kBackspaceCharCode) return true;
  }

  VEKJobNote* note = mCurrent->Note();
  PPDXJobNote* control = note ? note->Control() : nullptr;
  if (!control) return true;
  // Text typed in one event is taken whole or refused whole, every unit of
  // it checked; the length rule counts characters, whatever their units.
  const unsigned maxLength = maxLengthOf(*control);
  const int64_t after = int64_t(mCurrent->getGlyphCount()) - mCurrent->getGlyphCount(selStart, selEnd) +
                        characterCount(text.units(), text.count());
  UniChar refused = 0;
  bool accepted = maxLength == 0 || after <= int64_t(maxLength);
  if (!accepted) refused = first;
  for (uint32_t i = 0; accepted && i < text.count(); ++i) {
    accepted = acceptsCharacter(*control, text.units()[i], mInvalidKey);
    if (!accepted) refused = text.units()[i];
  }
  if (accepted) return true;
  keyboardWarningErrors(mCurrent, &refused);
  SysBeep(kKeyBeep);
  return false;
}

// The key message (only for a refused character) followed by the length
// rule of the note.
void UI_JobNotesBrowser::keyboardWarningErrors(UI_EditControl* field, const UniChar* character) {
  VEKJobNote* note = field ? field->Note() : nullptr;
  PPDXJobNote* control = note ? note->Control() : nullptr;
  if (!control) return;
  char title[256];
  titleOf(*note, title);
  const unsigned length = maxLengthOf(*control);
  const Argument titleArg{title, 0}, lengthArg{nullptr, length};
  const Argument titleAndLength[] = {titleArg, lengthArg};
  const UniChar ch = character ? *character : 0;

  char keyMessage[kMessageSize] = "";
  // Which length rule follows depends on whether a key message was chosen,
  // even when the table lacks its text.
  const char* key = nullptr;
  if (mInvalidKey) {
    if (control->IsLCD() || control->IsDecimal() || (control->IsAlpha() && control->IsNumeric()))
      key = "KeyNotValid";
    else if (control->IsNumeric() && !isDigit(ch))
      key = "NumbersOnly";
    else if (control->IsAlpha() && !isLetter(ch))
      key = "AlphaOnly";
    if (key) formatWarning(key, &titleArg, 1, keyMessage, sizeof keyMessage);
  }
  const bool hasKeyMessage = key != nullptr;
  mInvalidKey = false;

  char lengthMessage[kMessageSize] = "";
  if (control->IsLengthReq()) {
    if (hasKeyMessage)
      formatWarning("FixedLength", &lengthArg, 1, lengthMessage, sizeof lengthMessage);
    else
      formatWarning("MaxCharsLimit", titleAndLength, 2, lengthMessage, sizeof lengthMessage);
  } else if (length != 0) {
    if (hasKeyMessage)
      formatWarning("MaxChars", &lengthArg, 1, lengthMessage, sizeof lengthMessage);
    else
      formatWarning("LimitChars", titleAndLength, 2, lengthMessage, sizeof lengthMessage);
  }
  char warning[kMessageSize];
  size_t used = 0;
  warning[0] = '\0';
  append(warning, sizeof warning, used, keyMessage, std::strlen(keyMessage));
  append(warning, sizeof warning, used, lengthMessage, std::strlen(lengthMessage));
  PostMessage(warning);
}

OSStatus UI_JobNotesBrowser::JobNotesKeyFilterHandler(EventHandlerCallRef, EventRef event, void* browser) {
  auto* self = static_cast<UI_JobNotesBrowser*>(browser);
  const UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent)
    return self->ProcessKey(event) ? OSStatus(eventNotHandledErr) : OSStatus(noErr);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr &&
        command.commandID == kHICommandPaste) {
      SysBeep(kWarningBeep);
      return noErr;
    }
  }
  return eventNotHandledErr;
}

// ---- Moving between fields --------------------------------------------------

bool UI_JobNotesBrowser::setCurrentEditControl(UI_EditControl* field) {
  if (mCurrent && field != mCurrent && reportWarnings(mCurrent)) {
    SysBeep(kWarningBeep);
    revealCurrent();
    return false;
  }
  if (mCurrent && field != mCurrent) mCurrent->Activate(false);
  if (mCurrent) UpdateEditControl(mCurrent);
  mCurrent = field;
  if (!field) return true;
  if (!field->IsEnabled()) return false;
  field->Activate(true);
  return true;
}

// The current field that the user must mend comes back into view, and
// typing goes to it.
void UI_JobNotesBrowser::revealCurrent() {
  if (!mCurrent) return;
  // Revealing its row redraws the list, which puts the field back in place
  // and makes it active again.
  scrollToEditControl(mCurrent);
  if (mCurrent && mCurrent->Field() && IsControlVisible(mCurrent->Field())) mCurrent->Activate(true);
}

void UI_JobNotesBrowser::tabEditControl(bool backwards) {
  if (!mCurrent || !mFields) return;
  UI_EditControl* target =
      static_cast<UI_EditControl*>(backwards ? mCurrent->Previous() : mCurrent->Next());
  if (!target) target = static_cast<UI_EditControl*>(backwards ? mFields->Last() : mFields->First());
  if (!checkRequiredJobNote(mCurrent, nullptr)) scrollToEditControl(target);
  setCurrentEditControl(target);
}

void UI_JobNotesBrowser::FinishEditing() {
  if (mCurrent) mCurrent->Activate(false);
}

// ---- Checks -------------------------------------------------------------------

bool UI_JobNotesBrowser::checkRequiredJobNote(UI_EditControl* field, char* message) {
  VEKJobNote* note = field ? field->Note() : nullptr;
  PPDXJobNote* control = note ? note->Control() : nullptr;
  if (!control) return false;
  if (message) message[0] = '\0';
  const CheckedText text = checkedTextOf(*field);
  const unsigned maxLength = maxLengthOf(*control);
  char title[256];
  titleOf(*note, title);
  const Argument titleArg{title, 0}, lengthArg{nullptr, maxLength};
  const Argument titleAndLength[] = {titleArg, lengthArg};

  if (message && control->IsLengthReq() && text.bytes > 0 && maxLength > 0 && text.characters != maxLength) {
    char fixed[kMessageSize];
    formatWarning("FixedLength", &lengthArg, 1, fixed, sizeof fixed);
    size_t used = 0;
    append(message, kMessageSize, used, title, std::strlen(title));
    append(message, kMessageSize, used, ": ", 2);
    append(message, kMessageSize, used, fixed, std::strlen(fixed));
    return true;
  }
  if (message && maxLength > 0 && text.characters > maxLength) {
    formatWarning("LimitChars", titleAndLength, 2, message, kMessageSize);
    return true;
  }
  if (control->IsRequired() && text.bytes == 0) {
    if (message) formatWarning("NotBlank", &titleArg, 1, message, kMessageSize);
    return true;
  }
  if (invalidFieldRanges(note)) {
    if (message) formatWarning("BadRange", &titleArg, 1, message, kMessageSize);
    return true;
  }
  // A note that must go out encrypted cannot hold text the pane could only
  // send in the clear.
  if (text.bytes > 0 && control->IsEncrypt() && note->specialKeyword(nullptr) && !NoteCipherAvailable()) {
    if (message) formatWarning("CannotEncrypt", &titleArg, 1, message, kMessageSize);
    return true;
  }
  return false;
}

bool UI_JobNotesBrowser::invalidFieldRanges(VEKJobNote* note) {
  if (!note || !note->Control() || !note->Control()->IsTwoCharFields()) return false;
  UI_EditControl* field = fieldOf(note);
  if (!field) return false;
  const CheckedText text = checkedTextOf(*field);
  return text.bytes > 0 && text.text && !note->checkRangeValues(text.text.get());
}

bool UI_JobNotesBrowser::reportWarnings(UI_EditControl* field) {
  if (!mMessage || !field || !field->Note()) return false;
  eraseMessage();
  char message[kMessageSize];
  if (!checkRequiredJobNote(field, message)) return false;
  warn(message);
  return true;
}

bool UI_JobNotesBrowser::checkRequiredEntry() {
  char message[kMessageSize];
  if (!mCurrent || !checkRequiredJobNote(mCurrent, message)) return true;
  warn(message);
  revealCurrent();
  return false;
}

bool UI_JobNotesBrowser::checkEveryField() {
  if (!checkRequiredEntry()) return false;
  char message[kMessageSize];
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f)) {
    const PPDXJobNote* control = f->Note() ? f->Note()->Control() : nullptr;
    if (!control || !control->GetNotesOnValue() || !checkRequiredJobNote(f, message)) continue;
    // The current field passed: the move goes, and brings the field into
    // view (its row drawn, the field made) first.
    scrollToEditControl(f);
    setCurrentEditControl(f);
    revealCurrent();
    warn(message);
    return false;
  }
  return true;
}

void UI_JobNotesBrowser::warn(const char* text) {
  SysBeep(kWarningBeep);
  PostMessage(text);
}

// ---- Clicks ---------------------------------------------------------------------

namespace {
ControlRef clickedControl(EventRef event) {
  ControlRef control = nullptr;
  if (GetEventClass(event) == kEventClassControl)
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  return control;
}
}  // namespace

bool UI_JobNotesBrowser::checkValidClick(EventRef event) {
  if (!mBrowser || !IsControlVisible(mBrowser)) return false;
  bool ok = true;  // the OK command itself, or a click on the OK button
  if (ControlRef clicked = clickedControl(event)) {
    UInt32 command = 0;
    GetControlCommandID(clicked, &command);
    if (command == kHICommandCancel) return false;
    if (mCurrent && clicked == mCurrent->Field()) return false;
    ok = command == kHICommandOK;
  }
  return ok ? !checkEveryField() : !checkRequiredEntry();
}

OSStatus UI_JobNotesBrowser::DataBrowserHandleClick(EventHandlerCallRef, EventRef event) {
  eraseMessage();
  ControlRef clicked = clickedControl(event);
  if (clicked && clicked != mBrowser) {
    UI_EditControl* field = nullptr;
    for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f && !field;
         f = UI_EditControlList::NextField(f))
      if (f->Field() == clicked) field = f;
    // A refused move ends the click: it has been checked and warned of.
    if (field && field != mCurrent && !setCurrentEditControl(field)) return noErr;
    return eventNotHandledErr;
  }
  if (!checkRequiredEntry()) return noErr;
  setCurrentEditControl(nullptr);
  return eventNotHandledErr;
}

OSStatus UI_JobNotesBrowser::WindowEventHandler(EventHandlerCallRef, EventRef event, void* browser) {
  auto* self = static_cast<UI_JobNotesBrowser*>(browser);
  const UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) != noErr ||
        command.commandID != kHICommandOK)
      return eventNotHandledErr;
  } else if (eventClass != kEventClassControl || kind != kEventControlClick) {
    return eventNotHandledErr;
  }
  return self->checkValidClick(event) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

OSStatus UI_JobNotesBrowser::DataBrowserEventHandler(EventHandlerCallRef call, EventRef event, void* browser) {
  auto* self = static_cast<UI_JobNotesBrowser*>(browser);
  if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlClick)
    return self->DataBrowserHandleClick(call, event);
  return eventNotHandledErr;
}

// ---- Messages and notes -------------------------------------------------------

void UI_JobNotesBrowser::AttachMessage_UI(UI_MessageBox* box) {
  mMessage = box;
  if (box) box->draw();
}

void UI_JobNotesBrowser::PostMessage(const char* text) {
  if (mMessage) mMessage->post(text);
}

void UI_JobNotesBrowser::eraseMessage() {
  if (mMessage) mMessage->erase();
}

OSStatus UI_JobNotesBrowser::UpdateEditControl(UI_EditControl* field) {
  VEKJobNote* note = field ? field->Note() : nullptr;
  PPDXJobNote* control = note ? note->Control() : nullptr;
  if (!control || !field->IsInitialized()) return noErr;
  const uint32_t length = field->getTextLen();
  const char* before = control->GetNotes();
  std::unique_ptr<char, Free> text;
  if (length > 0) {
    text = textOf(*field);
    if (!text) return memFullErr;
  }
  const char* after = text ? text.get() : "";
  const bool changed = std::strcmp(before ? before : "", after) != 0;
  control->SetNotes(text.get());
  // A note with a switch of its own goes into the job once the user types
  // into it, and stops when the user empties it.
  if (changed && note->HasSwitch()) note->SwitchOn(length > 0);
  if (text) std::memset(text.get(), 0, length);
  return noErr;
}

bool UI_JobNotesBrowser::SaveSettings() {
  if (mCurrent) UpdateEditControl(mCurrent);
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f))
    if (f->getTextLen() > 0) UpdateEditControl(f);
  draw();
  return true;
}

void UI_JobNotesBrowser::SetToDefaults() {
  FinishEditing();
  mCurrent = nullptr;
  for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f; f = UI_EditControlList::NextField(f)) {
    VEKJobNote* note = f->Note();
    if (!note || !note->Control()) continue;
    note->SwitchOn(true);
    note->Control()->ResetToDefaultValue();
    f->setText(note->Control()->GetDefaultNotes());
  }
  draw();
}
