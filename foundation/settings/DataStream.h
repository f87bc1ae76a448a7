// DataStream: an abstract byte stream that a Settings store is flattened into
// and read back from. Used by one thread at a time.
#pragma once

#include <cstdint>

class DataStream {
 public:
  // Size 0, position 0, not valid, status 0.
  DataStream() = default;
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;
  virtual ~DataStream();

  // Appends length bytes; true on success.
  virtual bool out(const void* data, uint32_t length) = 0;
  // Reads up to length bytes from the read position; *got receives the count
  // and *error a status (either may be null). True on success.
  virtual bool in(void* buffer, uint32_t length, uint32_t* got, int16_t* error) = 0;

  virtual bool dataExists() const { return mSize != 0; }
  virtual bool valid() const { return mValid; }
  // The bytes held.
  virtual uint32_t dataSize() const { return mSize; }
  int16_t status() const { return mStatus; }

 protected:
  uint32_t mSize = 0;
  uint32_t mPosition = 0;
  bool mValid = false;
  int16_t mStatus = 0;
};
