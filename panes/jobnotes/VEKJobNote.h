// VEKJobNote: one job note of the printer's option model as the job-notes
// pane lists it (its PPDXJobNote control, whether it goes into the job,
// whether it has a switch of its own), and gKeywordMap, the table of the six
// special notes that go into the job as comment lines. Dialog thread only.
#pragma once

#include <cstdint>

#include "base/PtrLinkList.h"

class PPDXJobNote;

// A special note: its keyword and the prefix of its comment line.
struct SpecialNoteKeyword {
  const char* keyword;
  const char* prefix;
};
inline constexpr int kSpecialNoteCount = 6;
// Searched in this order; keywords compare exactly.
extern const SpecialNoteKeyword gKeywordMap[kSpecialNoteCount];

// The output of encryptNote: 16 hexadecimal digits and a zero, in a cleared
// block of this size.
inline constexpr int kEncryptedNoteSize = 256;

class VEKJobNote : public LinkElement_Dual {
 public:
  // The note starts switched on. It keeps the control's stored on value when
  // the note has a switch of its own or the model was not parsed just now
  // (fresh: false for a model from the registry or from the ticket), and
  // writes its on value back into the control. The control stays the
  // model's.
  VEKJobNote(PPDXJobNote* control, bool fresh);
  ~VEKJobNote() override;

  PPDXJobNote* Control() const { return mControl; }
  // Whether the note goes into the job (the control's on value is kept
  // apart; SwitchOn sets both).
  bool IsOn() const { return mOn; }
  void SetOn(bool on) { mOn = on; }
  // Switches the note and its control.
  void SwitchOn(bool on);
  bool HasSwitch() const { return mHasSwitch; }
  bool IsInitialised() const { return mInitialised; }

  // True, with its index in gKeywordMap, when the control's keyword is one
  // of the special ones; otherwise false and -1.
  bool specialKeyword(short* index) const;
  // The control's user name: its length + 1 (0 when there is none); with a
  // buffer (large enough for that length), the text is copied into it, an
  // empty text when there is none.
  uint32_t getTitle(char* buffer) const;
  // The control's current text in the same way: its length + 1, 0 when
  // there is no text or it is empty; with a buffer and a non-empty text the
  // text is copied, with an empty text the buffer gets an empty text, with no
  // text at all the buffer is left untouched.
  uint32_t getUserData(char* buffer) const;
  // Encrypts the first eight bytes of text (zero-padded when shorter) with
  // DES under the first eight characters of key, and writes the cipher
  // block as 16 upper-case hexadecimal digits and a zero into out, which is
  // cleared first (kEncryptedNoteSize bytes). False, with out cleared, when
  // the cipher refuses the key.
  static bool encryptNote(const unsigned char* key, const unsigned char* text, unsigned char* out);
  // True when the control lacks the TwoCharField bit; otherwise whether no
  // run of digits in text is longer than two.
  bool checkRangeValues(const char* text) const;

 private:
  PPDXJobNote* mControl;  // the model's
  bool mOn = true;
  bool mHasSwitch = false;
  bool mInitialised = false;
};
