/*
 * Wraps one job-note control of the printer model with an on flag that decides whether the note
 * goes into the job, and holds the table of special keywords that turn a note into a comment line.
 * The getters count the zero in the lengths they return, so a caller asks with a null buffer first
 * and then passes a buffer of that size. encryptNote turns a text into a hexadecimal DES cipher
 * block for notes sent encrypted.
 */
#include "VEKJobNote.h"

#include <cstring>

#include "JobNoteStrings.h"
#include "NoteEncryption.h"
#include "ppd/PPDXJobNote.h"

const SpecialNoteKeyword gKeywordMap[kSpecialNoteCount] = {
    {"*Notes1", "%%VEKCustom1: "},   {"*Notes2", "%%VEKCustom2: "},     {"*Instruct", "%%VEKCustom3: "},
    {"*Notes3", "%%VEKCustom4: "},   {"*Resume", "%%PersPassword: "},   {"*DeptPassword", "%%DeptPassword: "},
};

VEKJobNote::VEKJobNote(PPDXJobNote* control, bool fresh) : mControl(control) {
  if (mControl) {
    mHasSwitch = mControl->IsOnOffSwitch();
    // A fresh model's note without a switch keeps the starting on value, true, and pushes it into
    // the control.
    if (mHasSwitch || !fresh) mOn = mControl->GetNotesOnValue();
    mControl->SetNotesOnValue(mOn);
  }
  mInitialised = true;
}

VEKJobNote::~VEKJobNote() = default;

void VEKJobNote::SwitchOn(bool on) {
  mOn = on;
  if (mControl) mControl->SetNotesOnValue(on);
}

bool VEKJobNote::specialKeyword(short* index) const {
  const char* keyword = mControl ? mControl->Keyword() : nullptr;
  for (short i = 0; keyword && i < kSpecialNoteCount; ++i) {
    if (std::strcmp(keyword, gKeywordMap[i].keyword) == 0) {
      if (index) *index = i;
      return true;
    }
  }
  if (index) *index = -1;
  return false;
}

namespace {

// The length + 1 of text (0 for none or, with emptyCounts false, an empty
// one), copying it into buffer as the two getters describe.
uint32_t copyOut(const char* text, char* buffer, bool emptyIsNone) {
  // With emptyIsNone true, an empty text counts as none yet still clears the buffer, while a
  // missing text leaves it untouched; with it false, a missing text clears it.
  if (!text || (emptyIsNone && !*text)) {
    if (buffer && (text || !emptyIsNone)) buffer[0] = '\0';
    return 0;
  }
  const size_t length = std::strlen(text);
  if (buffer) std::memcpy(buffer, text, length + 1);
  // "abc" gives 4.
  return uint32_t(length + 1);
}

}  // namespace

uint32_t VEKJobNote::getTitle(char* buffer) const {
  return copyOut(mControl ? mControl->UserName() : nullptr, buffer, false);
}

uint32_t VEKJobNote::getUserData(char* buffer) const {
  return copyOut(mControl ? mControl->GetNotes() : nullptr, buffer, true);
}

bool VEKJobNote::encryptNote(const unsigned char* key, const unsigned char* text, unsigned char* out) {
  std::memset(out, 0, kEncryptedNoteSize);
  unsigned char keyBytes[8] = {};
  unsigned char block[8] = {};
  for (int i = 0; i < 8 && key && key[i]; ++i) keyBytes[i] = key[i];
  for (int i = 0; i < 8 && text && text[i]; ++i) block[i] = text[i];
  unsigned char cipher[8];
  const bool done = DESEncryptBlock(keyBytes, block, cipher);
  // The plain block is cleared as soon as the cipher has been made from it.
  std::memset(block, 0, sizeof block);
  if (!done) return false;
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < 8; ++i) {
    // Each cipher byte becomes two digits, high nibble first: 0x3F gives '3' and 'F'.
    out[2 * i] = kDigits[cipher[i] >> 4];
    out[2 * i + 1] = kDigits[cipher[i] & 0xF];
  }
  return true;
}

bool VEKJobNote::checkRangeValues(const char* text) const {
  if (!mControl || !mControl->IsTwoCharFields()) return true;
  return validateRangeValues(text, 2);
}
