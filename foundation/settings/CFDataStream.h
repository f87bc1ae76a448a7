// CFDataStream: a DataStream over a growable in-memory data object that the
// stream owns, or over a data object it reads in place.
#pragma once

#include "platform/corefoundation.h"
#include "settings/DataStream.h"

class CFDataStream : public DataStream {
 public:
  // An empty, valid stream over a new buffer; not valid with status -108 when
  // the buffer cannot be made.
  CFDataStream();
  // A stream over data, positioned at its start: data is read in place
  // (retained; the caller does not change it meanwhile), and copied before
  // the stream's first write. Null or empty data gives a stream that is not
  // valid, with size 0.
  explicit CFDataStream(CFDataRef data);
  ~CFDataStream() override;

  // Appends the bytes; false without a buffer.
  bool out(const void* data, uint32_t length) override;
  // Copies min(length, size - position) bytes and advances; false without a
  // buffer.
  bool in(void* buffer, uint32_t length, uint32_t* got, int16_t* error) override;

  // The bytes written or read; the stream keeps ownership (null when there is
  // no buffer).
  CFDataRef getData() const { return mData ? mData : mSource; }

 private:
  CFMutableDataRef mData = nullptr;
  CFDataRef mSource = nullptr;  // read in place until written to
};
