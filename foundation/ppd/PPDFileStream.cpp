#include "ppd/PPDFileStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/system/memory.h"
#include "ppd/PPDFile.h"

namespace {

// Below this a buffer could not hold a line and more.
constexpr Size kMinimumBuffer = 4 * (PPDStream::kMaxLineLength + 2);
constexpr Size kMaximumBuffer = Size(1) << 30;

}  // namespace

PPDFileStream::PPDFileStream(PPDFile* file, bool chunked) : mFile(file) {
  if (!file) {
    mState = kBad;
    return;
  }
  if (chunked) {
    mBlock = mChunk;
    mBlockSize = kChunkSize;
    Setup();
    if (mEnd == mStart) mState = kBad;  // nothing to read
    return;
  }
  uint64_t forkSize = file->dataForkSize();
  if (forkSize == 0) {
    // An empty fork reads as empty; one that cannot be found cannot be read.
    if (file->status() != noErr) mState = kBad;
    return;
  }
  // One byte more than the fork, so that the first read also sees its end.
  Size size = Size(std::clamp<uint64_t>(forkSize + 1, kMinimumBuffer, kMaximumBuffer));
  while (!AllocateBuffer(size)) {
    if (size <= kMinimumBuffer) {
      mState = kBad;
      return;
    }
    size = std::max(size / 2, kMinimumBuffer);
  }
  Setup();
}

PPDFileStream::~PPDFileStream() {
  if (mBuffer) DisposeHandle(mBuffer);
}

bool PPDFileStream::AllocateBuffer(Size size) {
  // Temporary memory first, then the application heap; DisposeHandle
  // releases either.
  OSErr err;
  mBuffer = TempNewHandle(size, &err);
  if (!mBuffer) mBuffer = NewHandle(size);
  if (!mBuffer) return false;
  HLock(mBuffer);
  mBlock = *mBuffer;
  mBlockSize = size;
  return true;
}

void PPDFileStream::Setup() {
  if (!mBlock || !mFile || mForkEnded) return;
  if (!mFile->dataForkOpen() && mFile->openDataFork(fsRdPerm) != noErr) {
    mState = kBad;
    return;
  }
  char* buffer = mBlock;
  long kept = mStart ? long(mEnd - mPosition) : 0;
  if (kept > 0) std::memmove(buffer, mPosition, size_t(kept));
  mStart = mPosition = buffer;
  mEnd = buffer + kept;
  uint32_t count = uint32_t(mBlockSize - kept);
  OSErr err = mFile->dataForkRead(buffer + kept, &count);
  if (err != noErr && err != eofErr) {
    // The bytes in hand stay readable; nothing more is read, so the lines
    // end there rather than go on from an unknown place in the fork.
    mForkEnded = true;
    mState = kBad;
    return;
  }
  if (err == eofErr) mForkEnded = true;
  mEnd += count;
}

bool PPDFileStream::GetLine(char* buffer, int& length) {
  KeepLineInHand();
  bool ended = PPDStream::GetLine(buffer, length);
  KeepLineInHand();
  return ended;
}
