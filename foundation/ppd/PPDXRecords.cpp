#include "ppd/PPDXRecords.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/CString.h"
#include "ppd/PSBlock.h"
#include "settings/Settings.h"

namespace ppdrec {

namespace {

// Big-endian encoding of an unsigned number of n bytes.
template <size_t n>
void Encode(uint32_t value, uint8_t (&out)[n]) {
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(value >> (8 * (n - 1 - i)));
}

template <size_t n>
uint32_t Decode(const uint8_t (&in)[n]) {
  uint32_t value = 0;
  for (size_t i = 0; i < n; ++i) value = (value << 8) | in[i];
  return value;
}

// Reads a record of exactly n bytes (one lookup: Get gives back the
// record's full size).
template <size_t n>
OSStatus GetExact(Settings& s, uint32_t tag, int32_t id, uint8_t (&out)[n]) {
  int32_t size = int32_t(n);
  OSStatus status = s.Get(tag, id, out, size);
  if (status != noErr) return status;
  return size == int32_t(n) ? noErr : kRecordSizeErr;
}

}  // namespace

OSStatus PutBytes(Settings& s, uint32_t tag, int32_t id, const void* data, int32_t size) {
  static const uint8_t kNothing = 0;
  return s.Add(tag, id, data ? data : &kNothing, data ? size : 0);
}

OSStatus PutFlag(Settings& s, uint32_t tag, int32_t id, bool value) {
  uint8_t byte = value ? 1 : 0;
  return PutBytes(s, tag, id, &byte, 1);
}

OSStatus PutMarker(Settings& s, uint32_t tag, int32_t id) {
  return PutBytes(s, tag, id, &kMarkerValue, 1);
}

OSStatus PutInt16(Settings& s, uint32_t tag, int32_t id, int16_t value) {
  uint8_t bytes[2];
  Encode(uint16_t(value), bytes);
  return PutBytes(s, tag, id, bytes, sizeof bytes);
}

OSStatus PutInt32(Settings& s, uint32_t tag, int32_t id, int32_t value) {
  uint8_t bytes[4];
  Encode(uint32_t(value), bytes);
  return PutBytes(s, tag, id, bytes, sizeof bytes);
}

OSStatus PutText(Settings& s, uint32_t tag, int32_t id, const char* text) {
  return PutBytes(s, tag, id, text ? text : "", text ? int32_t(std::strlen(text)) : 0);
}

OSStatus GetFlag(Settings& s, uint32_t tag, int32_t id, bool& value) {
  uint8_t byte[1];
  OSStatus status = GetExact(s, tag, id, byte);
  if (status == noErr) value = byte[0] != 0;
  return status;
}

OSStatus GetInt16(Settings& s, uint32_t tag, int32_t id, int16_t& value) {
  uint8_t bytes[2];
  OSStatus status = GetExact(s, tag, id, bytes);
  if (status == noErr) value = int16_t(uint16_t(Decode(bytes)));
  return status;
}

OSStatus GetInt32(Settings& s, uint32_t tag, int32_t id, int32_t& value) {
  uint8_t bytes[4];
  OSStatus status = GetExact(s, tag, id, bytes);
  if (status == noErr) value = int32_t(Decode(bytes));
  return status;
}

bool GetCount(Settings& s, uint32_t tag, int32_t id, int32_t limit, int32_t& count) {
  int32_t value = 0;
  if (GetInt32(s, tag, id, value) != noErr || value < 0 || value > limit) return false;
  count = value;
  return true;
}

std::unique_ptr<CString> GetText(Settings& s, uint32_t tag, int32_t id) {
  std::unique_ptr<CString> text(new (std::nothrow) CString);
  if (text) GetText(s, tag, id, *text);
  if (text && text->Empty()) text.reset();
  return text;
}

namespace {

// A record's bytes, read with one lookup when they fit on the stack.
class RecordBytes {
 public:
  // False when the record is missing or unreadable.
  bool Read(Settings& s, uint32_t tag, int32_t id) {
    int32_t size = int32_t(sizeof mLocal);
    if (s.Get(tag, id, mLocal, size) != noErr || size < 0) return false;
    mSize = size;
    if (size <= int32_t(sizeof mLocal)) return true;
    mAllocated.reset(new (std::nothrow) char[size_t(size)]);
    if (!mAllocated) return false;
    int32_t room = size;
    return s.Get(tag, id, mAllocated.get(), room) == noErr && room == size;
  }
  const char* data() const { return mAllocated ? mAllocated.get() : mLocal; }
  int32_t size() const { return mSize; }

 private:
  char mLocal[256];
  std::unique_ptr<char[]> mAllocated;
  int32_t mSize = 0;
};

}  // namespace

void GetText(Settings& s, uint32_t tag, int32_t id, CString& text) {
  text.ClearBuffer();
  RecordBytes record;
  if (!record.Read(s, tag, id) || record.size() < 1) return;
  size_t length = strnlen(record.data(), size_t(record.size()));
  if (length > 0) text.SetBuffer(record.data(), length);
}

bool GetBytes(Settings& s, uint32_t tag, int32_t id, PSBlock& block) {
  RecordBytes record;
  if (!record.Read(s, tag, id) || record.size() < 1) return false;
  auto* data = static_cast<unsigned char*>(std::malloc(size_t(record.size())));
  if (!data) return false;
  std::memcpy(data, record.data(), size_t(record.size()));
  block.Take(data, record.size());
  return true;
}

OSStatus Probe(Settings& s, uint32_t tag, int32_t id) {
  int32_t size = 0;
  return s.Get(tag, id, nullptr, size);
}

}  // namespace ppdrec
