/*
 * Builds one VEKJobNote for each job-note control of the printer model. For a print job, it turns
 * the notes that are on and have text into data in the job ticket. Special notes go as comment
 * lines, encrypted when their control asks for it, and other notes go as their PostScript
 * rendering. Temporary buffers are allocated with malloc and held in MallocBlock, so each early
 * return frees them.
 */
#include "VEKJobNoteList.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "NoteEncryption.h"
#include "platform/system/memory.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PSText.h"
#include "ppd/VEKPPD.h"
#include "ticket/VEKJobTicket.h"

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};
using MallocBlock = std::unique_ptr<unsigned char, Free>;

// A PostScript rendering up to this size needs no allocation.
constexpr int32_t kLocalPostScript = 256;

// addCommentLine's status for a note it could not encrypt.
constexpr OSStatus kNoteNotEncrypted = 1;

}  // namespace

VEKJobNoteList::VEKJobNoteList(VEKPPD* model, bool fresh) : mModel(model) {
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (!controls) return;
  bool found = false;
  for (PPDXJobNote* control = controls->FirstJobNote(); control; control = controls->NextJobNote()) {
    found = true;
    auto* note = new (std::nothrow) VEKJobNote(control, fresh);
    if (!note) {
      mStatus = memFullErr;
      break;
    }
    add(note);
  }
  // With no job notes at all, mValid is not set here. A failed allocation stops the walk and keeps
  // the notes added so far.
  if (found) mValid = mStatus == 0;
}

VEKJobNoteList::~VEKJobNoteList() = default;

OSStatus VEKJobNoteList::outInjectionData(VEKJobTicket* ticket, PMPrintSession) {
  // Cleared first, so that a note left unencrypted by an earlier call does not make this call
  // fail.
  mUnencrypted = nullptr;
  if (!ticket || !ticket->IsValid()) return paramErr;
  for (VEKJobNote* note = FirstNote(); note; note = NextNote(note)) {
    PPDXJobNote* control = note->Control();
    if (!control || !control->GetNotesOnValue() || note->getUserData(nullptr) == 0) continue;
    short index = -1;
    bool added = true;
    const OSStatus status = note->specialKeyword(&index) ? addCommentLine(*ticket, *note, index, added)
                                                         : addPostScript(*ticket, *note, added);
    if (status == kNoteNotEncrypted) {
      // Never sent in the clear; the other notes still go.
      if (!mUnencrypted) mUnencrypted = note;
      continue;
    }
    if (status != noErr) return status;
    // The ticket refused the data, so the remaining notes are not tried; the call still returns
    // noErr unless a note was left unencrypted.
    if (!added) break;
  }
  return mUnencrypted ? OSStatus(paramErr) : OSStatus(noErr);
}

// The prefix, the note's text in the PPD's encoding (or the cipher of the
// text as typed) with control characters made spaces, so that the comment
// stays one line, and "\n".
OSStatus VEKJobNoteList::addCommentLine(VEKJobTicket& ticket, const VEKJobNote& note, short index, bool& added) {
  // The text's length with its zero (6 for "hello") sizes both the PPD-encoded copy and the plain
  // copy to be encrypted.
  const uint32_t size = note.getUserData(nullptr);
  MallocBlock text(static_cast<unsigned char*>(std::malloc(size)));
  if (!text) return memFullErr;

  unsigned char cipher[kEncryptedNoteSize];
  const char* shown = reinterpret_cast<const char*>(text.get());
  if (!note.Control()->IsEncrypt()) {
    // In the PPD's encoding no text is longer than as typed.
    note.Control()->JobText(reinterpret_cast<char*>(text.get()), size);
  } else {
    note.getUserData(reinterpret_cast<char*>(text.get()));
    const bool encrypted =
        IsValidNoteEncryptionKey(gQw_EncryptionKey) &&
        VEKJobNote::encryptNote(reinterpret_cast<const unsigned char*>((const char*)gQw_EncryptionKey), text.get(),
                                cipher);
    // The plain text is cleared whether or not encryption worked; only the cipher goes on.
    std::memset(text.get(), 0, size);
    if (!encrypted) return kNoteNotEncrypted;
    shown = reinterpret_cast<const char*>(cipher);
  }

  const char* prefix = gKeywordMap[index].prefix;
  // One extra byte is added for the closing "\n", and there is no zero: with the 14-character
  // prefix "%%VEKCustom1: " and a rendered text of n bytes, 15 + n bytes go to the ticket.
  const size_t length = std::strlen(prefix) + pstext::WriteCommentText(nullptr, shown) + 1;
  MallocBlock line(static_cast<unsigned char*>(std::malloc(length)));
  if (!line) return memFullErr;
  unsigned char* at = line.get();
  at += pstext::WriteBytes(at, prefix, std::strlen(prefix));
  at += pstext::WriteCommentText(at, shown);
  *at = '\n';
  added = ticket.Add(kInjectSiteJobComment, line.get(), length);
  // The line holds the note's text, so it is cleared before it is freed.
  std::memset(line.get(), 0, length);
  return noErr;
}

OSStatus VEKJobNoteList::addPostScript(VEKJobTicket& ticket, const VEKJobNote& note, bool& added) {
  PPDXJobNote* control = note.Control();
  const int32_t size = control->PostScript(nullptr);
  // A note with no rendering counts as a success, and added stays true.
  if (size <= 0) return noErr;
  unsigned char local[kLocalPostScript];
  MallocBlock block;
  unsigned char* buffer = local;
  // Renderings up to 256 bytes use the stack buffer; larger ones use a malloc'd block that is
  // freed on return.
  if (size > kLocalPostScript) {
    block.reset(static_cast<unsigned char*>(std::malloc(size_t(size))));
    if (!block) return memFullErr;
    buffer = block.get();
  }
  const int32_t rendered = control->PostScript(buffer);
  added = ticket.Add(kInjectSiteJobNote, buffer, static_cast<unsigned long>(rendered));
  return noErr;
}
