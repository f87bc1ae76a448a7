/*
 * Implements the base progress sink. Each progress call first checks the user-cancel flag and
 * otherwise forwards to the subclass's Imp hook, while reportError forwards even after a cancel.
 * Codes map to string keys through a table indexed by code, and CopyBidiString turns a key into
 * localized text from the bundle's BidiStrings table. The post helpers build a CustomCarbonEvent
 * for the handler's window, attach the code, the optional error and, when one is set, the query
 * generation, then send it to the main queue.
 */
#include "threads/ProgressHandler.h"

#include "plugin/PDEBundle.h"
#include "threads/CustomCarbonEvent.h"

namespace {

// The keys of the progress texts by code (null: no text).
const char* const kProgressKeys[] = {
    nullptr,                      // 0
    "kProgressConnecting",        // 1
    "kProgressInitializing",      // 2
    "kProgressGettingFeatures",   // 3
    "kProgressProcessingData",    // 4
    nullptr,                      // 5
    "kProgressAborting",          // 6
    "kProgressCleanUp",           // 7
    "kProgressProcessingStatus",  // 8
};

}  // namespace

ProgressHandler::ProgressHandler(WindowRef window, void* datum)
    : mTimer(0), mWindow(window), mUserCancelled(false), mAborted(false), mDatum(datum) {}

ProgressHandler::~ProgressHandler() = default;

void ProgressHandler::setTimer(UInt32 value) { mTimer = value; }
void ProgressHandler::user_cancel() { mUserCancelled = true; }
void ProgressHandler::abort() { mAborted = true; }

void ProgressHandler::reset() {
  mUserCancelled = false;
  mAborted = false;
}

OSStatus ProgressHandler::initProgress() {
  if (mUserCancelled) return kProgressUserCancelled;
  // The cancel check comes first, so a cancelled handler stays cancelled; otherwise a fresh run
  // starts with the aborted mark cleared.
  reset();
  return initImp();
}

OSStatus ProgressHandler::updateProgress(UInt32 code, void* data, int value) {
  return mUserCancelled ? OSStatus(kProgressUserCancelled) : updateImp(code, data, value);
}

OSStatus ProgressHandler::startProgress(UInt32 code, void* data, int value) {
  return mUserCancelled ? OSStatus(kProgressUserCancelled) : startImp(code, data, value);
}

OSStatus ProgressHandler::endProgress(UInt32 code, void* data, int value) {
  return mUserCancelled ? OSStatus(kProgressUserCancelled) : endImp(code, data, value);
}

OSStatus ProgressHandler::reportError(UInt32 error, UInt32 code, void* data, int value) {
  return errorImp(error, code, data, value);
}

CFStringRef ProgressHandler::getProgressString(UInt32 code) {
  // The code indexes the table directly: 0 and 5 hit null entries and 9 or more fall outside it,
  // giving null; code 3 yields the key kProgressGettingFeatures.
  if (code >= sizeof kProgressKeys / sizeof kProgressKeys[0] || !kProgressKeys[code]) return nullptr;
  return CopyBidiString(kProgressKeys[code]);
}

CFStringRef CopyBidiString(const char* key) {
  if (!key) return nullptr;
  CFStringRef keyText = CFStringCreateWithCString(nullptr, key, GetApplicationTextEncoding());
  if (!keyText) return nullptr;
  CFStringRef text = PDEBundle::GetLocalizedCFStringFromFile(keyText, CFStringMakeConstantString(kBidiStringsFileName));
  CFRelease(keyText);
  return text;
}

namespace {

void addGeneration(CustomCarbonEvent& event, UInt32 generation) {
  // Generation 0 means no query, so the parameter is left off; IsCurrentEvent treats an event
  // without it as not current.
  if (generation != 0) event.addParameter(kEventParamQueryGeneration, &generation, sizeof generation, typeUInt32);
}

}  // namespace

void ProgressHandler::postProgressEvent(UInt32 eventClass, const HICommand& record, UInt32 code,
                                        const UInt32* error) const {
  if (!mWindow) return;
  CustomCarbonEvent event(record, mWindow, eventClass, kProgressEventKind);
  event.addParameter(kEventParamProgressCode, &code, sizeof code, typeUInt32);
  if (error) event.addParameter(kEventParamProgressError, const_cast<UInt32*>(error), sizeof *error, typeUInt32);
  addGeneration(event, mGeneration);
  event.send(nullptr, kProgressEventPriority);
}

void ProgressHandler::postCommandEvent(const HICommand& record) const {
  if (!mWindow) return;
  // A command-process event carries only the record and the generation, with no progress code.
  CustomCarbonEvent event(record, mWindow, kEventClassCommand, kEventCommandProcess);
  addGeneration(event, mGeneration);
  event.send(nullptr, kProgressEventPriority);
}
