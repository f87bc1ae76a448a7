// CFDataStream: a DataStream over a growable in-memory data object that the
// stream owns.
#pragma once

#include "platform/corefoundation.h"
#include "settings/DataStream.h"

class CFDataStream : public DataStream {
 public:
  // An empty, valid stream over a new buffer; not valid with status -108 when
  // the buffer cannot be made.
  CFDataStream();
  // A stream over a private copy of data, positioned at its start. Null or
  // empty data gives a stream that is not valid, with size 0.
  explicit CFDataStream(CFDataRef data);
  ~CFDataStream() override;

  // Appends the bytes; false without a buffer.
  bool out(const void* data, uint32_t length) override;
  // Copies min(length, size - position) bytes and advances; false without a
  // buffer.
  bool in(void* buffer, uint32_t length, uint32_t* got, int16_t* error) override;

  // The bytes written or copied in; the stream keeps ownership (null when
  // there is no buffer).
  CFDataRef getData() const { return mData; }

 private:
  CFMutableDataRef mData = nullptr;
};
