/*
 * Wraps one file, named by an FSSpec, and its data fork through the File Manager. Construction
 * only fills the spec. openDataFork must succeed before dataForkWrite, dataForkRead and
 * closeDataFork do more than return fnOpnErr. The destructor closes a fork left open. Each
 * file-system call stores its result in mStatus, which status() reports.
 */
#include "settings/FileMac.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/system/textencoding.h"

FileMac::FileMac(int16_t volume, int32_t directory, const char* name) {
  mSpec.vRefNum = volume;
  mSpec.parID = directory;
  // The spec's name is a Pascal string with byte 0 holding the length, so only sizeof name - 1
  // bytes of text fit. A 70-byte name keeps its first 63.
  size_t length = name ? strnlen(name, sizeof mSpec.name - 1) : 0;
  mSpec.name[0] = uint8_t(length);
  if (length > 0) std::memcpy(mSpec.name + 1, name, length);
  mValid = length > 0;
}

FileMac::FileMac(const FSSpec& spec) : mValid(true), mSpec(spec) {}

FileMac::~FileMac() {
  if (mForkOpen) closeDataFork();
}

void FileMac::getFileInfo(FSSpec* spec) {
  if (spec) *spec = mSpec;
}

void FileMac::getFileInfo(int16_t* volume, int32_t* directory, char* name) {
  if (volume) *volume = mSpec.vRefNum;
  if (directory) *directory = mSpec.parID;
  if (name) getFileName(name);
}

char* FileMac::getFileName(char* name) {
  if (!name) return name;
  // Copies exactly the stored length and terminates after it, so name needs room for that length
  // plus one.
  std::memcpy(name, mSpec.name + 1, mSpec.name[0]);
  name[mSpec.name[0]] = '\0';
  return name;
}

bool FileMac::exists() {
  FSRef ref;
  mStatus = FSpMakeFSRef(&mSpec, &ref);
  if (mStatus == noErr) mStatus = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, nullptr, nullptr);
  return mStatus == noErr;
}

OSErr FileMac::openDataFork(char permission) {
  // Opening twice keeps the existing reference number rather than opening a second path to the
  // fork.
  if (mForkOpen) return mStatus = noErr;
  SInt16 refNum = 0;
  mStatus = FSpOpenDF(&mSpec, SInt8(permission), &refNum);
  if (mStatus == noErr) {
    mForkOpen = true;
    mRefNum = refNum;
  }
  return mStatus;
}

OSErr FileMac::closeDataFork() {
  if (!mForkOpen) return mStatus = fnOpnErr;
  mStatus = FSClose(mRefNum);
  // The fork is marked closed even when FSClose fails, so the destructor does not try again.
  mForkOpen = false;
  mRefNum = 0;
  return mStatus;
}

OSErr FileMac::createDataFork(uint32_t creator, uint32_t type) {
  return mStatus = FSpCreate(&mSpec, creator, type, smSystemScript);
}

int16_t FileMac::getDataForkRefNum() { return mForkOpen ? mRefNum : int16_t(-1); }

OSErr FileMac::dataForkWrite(const char* data, uint32_t count) {
  if (!mForkOpen) return mStatus = fnOpnErr;
  while (count > 0) {
    // FSWrite takes a signed 32-bit count, so counts above INT32_MAX go in pieces. part comes back
    // as the bytes written, and the loop advances by it.
    SInt32 part = SInt32(std::min<uint32_t>(count, INT32_MAX));
    mStatus = FSWrite(mRefNum, &part, data);
    if (mStatus != noErr) return mStatus;
    data += part;
    count -= uint32_t(part);
  }
  return mStatus = noErr;
}

OSErr FileMac::dataForkRead(char* buffer, uint32_t* count) {
  if (!mForkOpen) return mStatus = fnOpnErr;
  if (!count) return mStatus = paramErr;
  SInt32 part = SInt32(std::min<uint32_t>(*count, INT32_MAX));
  // part comes back as the bytes actually read, also on eofErr, so *count is set in both cases.
  mStatus = FSRead(mRefNum, &part, buffer);
  *count = uint32_t(part);
  return mStatus;
}

uint64_t FileMac::dataForkSize() {
  FSRef ref;
  FSCatalogInfo info{};
  mStatus = FSpMakeFSRef(&mSpec, &ref);
  if (mStatus == noErr) {
    mStatus = FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr);
  }
  // The size is used only when both calls succeeded; a missing file gives 0.
  return mStatus == noErr ? info.dataLogicalSize : 0;
}
