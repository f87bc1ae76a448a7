// Editing in the job-notes browser: the current field and moving between
// fields, the filter every typed key passes, the checks made when the user
// leaves a field, clicks elsewhere or presses OK, and the warnings.
#include <cstdlib>
#include <cstring>
#include <memory>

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

}  // namespace

// ---- Keys -------------------------------------------------------------------

bool UI_JobNotesBrowser::ForwardKey(UniChar character) {
  return character == 3 || character == 13 || (character >= 27 && character <= 31);
}

bool UI_JobNotesBrowser::ProcessKey(EventRef event) {
  if (!mCurrent) return true;
  mInvalidKey = false;
  short selStart = 0, selEnd = 0;
  mCurrent->getEditSelection(selStart, selEnd);
  UniChar text[2] = {0, 0};
  UInt32 size = 0;
  if (GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof text, &size, text) !=
          noErr ||
      size < sizeof(UniChar))
    return false;
  const UniChar ch = text[0];
  UInt32 modifiers = 0;
  EventRef raw = nullptr;
  if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof raw, nullptr,
                        &raw) == noErr &&
      raw)
    GetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  eraseMessage();

  if (ch == 9) {
    tabEditControl(modifiers & shiftKey);
    return false;
  }
  if (ch == 'v' && (modifiers & cmdKey)) {
    SysBeep(kKeyBeep);
    return false;
  }
  if (ForwardKey(ch) || ch == 8) return true;

  VEKJobNote* note = mCurrent->Note();
  PPDXJobNote* control = note ? note->Control() : nullptr;
  if (!control) return true;
  const unsigned maxLength = maxLengthOf(*control);
  bool accepted;
  if (selEnd - selStart < 1 && maxLength > 0 && mCurrent->getGlyphCount() >= maxLength) {
    accepted = false;
  } else if (control->IsNoComma() && ch == ',') {
    accepted = false;
  } else if (control->IsLCD()) {
    accepted = isDigit(ch) || isLetter(ch) || ch == ' ' || ch == ',' || ch == '-' || ch == '.' || ch == '_';
    mInvalidKey = !accepted;
  } else {
    const bool decimal = control->IsDecimal();
    accepted = control->IsAnyText() || (control->IsMultiComma() && ch == ',' && !decimal) ||
               (control->IsMultiSpace() && ch == ' ' && !decimal) || (control->IsHyphen() && ch == '-') ||
               (control->IsNumeric() && isDigit(ch)) || (control->IsAlpha() && isLetter(ch)) ||
               (control->IsNegative() && ch == '-') || (control->IsSpace() && ch == ' ') ||
               (decimal && (isDigit(ch) || ch == ',' || ch == '.'));
    mInvalidKey = !accepted;
  }
  if (accepted) return true;
  keyboardWarningErrors(mCurrent, &ch);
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
  const uint32_t bytes = field->getTextLen();
  const uint32_t characters = field->getGlyphCount();
  const unsigned maxLength = maxLengthOf(*control);
  char title[256];
  titleOf(*note, title);
  const Argument titleArg{title, 0}, lengthArg{nullptr, maxLength};
  const Argument titleAndLength[] = {titleArg, lengthArg};

  if (message && control->IsLengthReq() && bytes > 0 && maxLength > 0 && characters != maxLength) {
    char fixed[kMessageSize];
    formatWarning("FixedLength", &lengthArg, 1, fixed, sizeof fixed);
    size_t used = 0;
    append(message, kMessageSize, used, title, std::strlen(title));
    append(message, kMessageSize, used, ": ", 2);
    append(message, kMessageSize, used, fixed, std::strlen(fixed));
    return true;
  }
  if (message && maxLength > 0 && characters > maxLength) {
    formatWarning("LimitChars", titleAndLength, 2, message, kMessageSize);
    return true;
  }
  if (control->IsRequired() && bytes == 0) {
    if (message) formatWarning("NotBlank", &titleArg, 1, message, kMessageSize);
    return true;
  }
  if (invalidFieldRanges(note)) {
    if (message) formatWarning("BadRange", &titleArg, 1, message, kMessageSize);
    return true;
  }
  return false;
}

bool UI_JobNotesBrowser::invalidFieldRanges(VEKJobNote* note) {
  if (!note || !note->Control() || !note->Control()->IsTwoCharFields()) return false;
  UI_EditControl* field = fieldOf(note);
  if (!field || field->getTextLen() == 0) return false;
  std::unique_ptr<char, Free> text = textOf(*field);
  return text && !note->checkRangeValues(text.get());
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
  return false;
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
  if (ControlRef clicked = clickedControl(event)) {
    UInt32 command = 0;
    GetControlCommandID(clicked, &command);
    if (command == kHICommandCancel) return false;
    if (mCurrent && clicked == mCurrent->Field()) return false;
  }
  return !checkRequiredEntry();
}

OSStatus UI_JobNotesBrowser::DataBrowserHandleClick(EventHandlerCallRef, EventRef event) {
  eraseMessage();
  ControlRef clicked = clickedControl(event);
  if (clicked && clicked != mBrowser) {
    UI_EditControl* field = nullptr;
    for (UI_EditControl* f = mFields ? mFields->FirstField() : nullptr; f && !field;
         f = UI_EditControlList::NextField(f))
      if (f->Field() == clicked) field = f;
    if (field && field != mCurrent) setCurrentEditControl(field);
    return eventNotHandledErr;
  }
  char message[kMessageSize];
  if (checkRequiredJobNote(mCurrent, message)) {
    warn(message);
    return noErr;
  }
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
  PPDXJobNote* control = field && field->Note() ? field->Note()->Control() : nullptr;
  if (!control || !field->IsInitialized()) return noErr;
  const uint32_t length = field->getTextLen();
  if (length == 0) {
    control->SetNotes(nullptr);
    return noErr;
  }
  std::unique_ptr<char, Free> text = textOf(*field);
  if (!text) return memFullErr;
  control->SetNotes(text.get());
  std::memset(text.get(), 0, length);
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
