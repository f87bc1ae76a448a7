// PPDFileStream: a PPDStream that fills its bytes from a PPDFile's data fork,
// in chunks of 10000 bytes or whole. Chunks go through one block inside the
// stream, reused for the whole file: a parse allocates nothing to read.
//
// Lines never straddle two chunks: before and after every GetLine the stream
// keeps at least the next whole line (255 characters and its line break) in
// the bytes in hand, carrying the unread bytes over when it reads on. So the
// lines are the same wherever a chunk boundary falls, and a copy taken as a
// PPDStream right after GetLine can read the next line. A copy stays usable
// only until this stream's next GetLine.
#pragma once

#include "platform/types.h"
#include "ppd/PPDStream.h"

class PPDFile;

class PPDFileStream : public PPDStream {
 public:
  static constexpr long kChunkSize = 10000;

  // Reads the file (not owned; it must outlive the stream, and its data fork
  // stays open until the file goes). The state is bad without a file, when
  // the fork cannot be read, or when a chunked read finds the file empty. Not
  // chunked, the whole fork is read into one block when memory allows (else
  // into smaller blocks, as in chunks; bad without memory for any), and an
  // empty fork reads as empty.
  PPDFileStream(PPDFile* file, bool chunked);
  PPDFileStream(const PPDFileStream&) = delete;
  PPDFileStream& operator=(const PPDFileStream&) = delete;
  ~PPDFileStream() override;

  // Reads the next part of the data fork behind the unread bytes. A read
  // error makes the state bad and ends the reading; the unread bytes in hand
  // still come back from GetLine, then the end of data.
  void Setup();
  using PPDStream::GetLine;
  bool GetLine(char* buffer, int& length) override;

 private:
  // The longest line GetLine takes and its CR LF.
  static constexpr long kLineInHand = kMaxLineLength + 2;

  bool AllocateBuffer(Size size);
  // Reads on when fewer bytes than a whole line remain in hand.
  void KeepLineInHand() {
    if (mEnd - mPosition < kLineInHand && !mForkEnded && mState != kBad) Setup();
  }

  // The block the bytes are read into: mChunk, or the whole fork's block.
  char mChunk[kChunkSize];
  Handle mBuffer = nullptr;
  char* mBlock = nullptr;
  Size mBlockSize = 0;
  PPDFile* mFile = nullptr;
  bool mForkEnded = false;  // the last read reached the end of the fork
};
