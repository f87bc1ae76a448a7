/*
 * Implements the read and write helpers for the saved model's records. Numbers are written as
 * big-endian bytes and read back only from records of exactly their width, so a record of the
 * wrong size is refused instead of misread. Texts and byte blocks are read through in-place views
 * of the store, and a record that cannot be viewed counts as missing (size -1), which leaves the
 * field absent. ViewRecords fetches several tags under one id in one call, falling back to all
 * missing when that call fails.
 */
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
  // Example: Encode<4>(0x01020304) writes 01 02 03 04, most significant byte first.
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(value >> (8 * (n - 1 - i)));
}

template <size_t n>
uint32_t Decode(const uint8_t (&in)[n]) {
  uint32_t value = 0;
  // Each byte shifts the earlier ones up 8 bits; 01 02 03 04 gives 0x01020304.
  for (size_t i = 0; i < n; ++i) value = (value << 8) | in[i];
  return value;
}

// Reads a record of exactly n bytes, in place.
template <size_t n>
OSStatus GetExact(Settings& s, uint32_t tag, int32_t id, uint8_t (&out)[n]) {
  const void* data = nullptr;
  int32_t size = 0;
  OSStatus status = s.View(tag, id, data, size);
  if (status != noErr) return status;
  // A record of another size is refused, so a 2-byte record is never taken for a 32-bit number.
  if (size != int32_t(n)) return kRecordSizeErr;
  std::memcpy(out, data, n);
  return noErr;
}

}  // namespace

OSStatus PutBytes(Settings& s, uint32_t tag, int32_t id, const void* data, int32_t size) {
  // A null data pointer writes a zero-length record, pointing at a static byte so the store never
  // receives a null pointer.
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
  // Going through uint16_t keeps the sign: bytes FF FE give 0xFFFE, which becomes -2.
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
  // On failure count keeps its old value; a read error, a negative value or one above limit all
  // count as failure.
  if (GetInt32(s, tag, id, value) != noErr || value < 0 || value > limit) return false;
  count = value;
  return true;
}

std::unique_ptr<CString> GetText(Settings& s, uint32_t tag, int32_t id) {
  std::unique_ptr<CString> text(new (std::nothrow) CString);
  if (text) GetText(s, tag, id, *text);
  // An empty text is dropped, so an empty record reads the same as a missing one.
  if (text && text->Empty()) text.reset();
  return text;
}

void GetText(Settings& s, uint32_t tag, int32_t id, CString& text) {
  const void* data = nullptr;
  int32_t size = 0;
  // A failed view becomes size -1, which TextFrom turns into an absent text.
  if (s.View(tag, id, data, size) != noErr) size = -1;
  TextFrom(data, size, text);
}

void TextFrom(const void* data, int32_t size, CString& text) {
  if (size < 1) {
    text.ClearBuffer();
    return;
  }
  // The text ends at its first NUL byte, if any.
  text.SetBuffer(static_cast<const char*>(data), size_t(size));
  // A text whose first byte is NUL ends up empty and is made absent as well.
  if (text.Size() == 0) text.ClearBuffer();
}

void FlagFrom(const void* data, int32_t size, bool& value) {
  // Any other size, including -1 for a missing record, leaves value unchanged.
  if (size == 1) value = *static_cast<const uint8_t*>(data) != 0;
}

void Int16From(const void* data, int32_t size, int16_t& value) {
  uint8_t bytes[2];
  if (size != int32_t(sizeof bytes)) return;
  std::memcpy(bytes, data, sizeof bytes);
  value = int16_t(uint16_t(Decode(bytes)));
}

// A size below 1 fails without touching block.
bool BytesFrom(const void* data, int32_t size, PSBlock& block) { return size >= 1 && block.Assign(data, size); }

void ViewRecords(Settings& s, int32_t id, int32_t count, const uint32_t* tags, const void** data, int32_t* sizes) {
  // When the batched lookup fails, every entry is marked missing, so Records::Has is false for
  // each and no pointer is read.
  if (s.ViewAll(id, count, tags, data, sizes) == noErr) return;
  for (int32_t i = 0; i < count; ++i) {
    data[i] = nullptr;
    sizes[i] = -1;
  }
}

bool GetBytes(Settings& s, uint32_t tag, int32_t id, PSBlock& block) {
  const void* record = nullptr;
  int32_t size = 0;
  return s.View(tag, id, record, size) == noErr && BytesFrom(record, size, block);
}

OSStatus Probe(Settings& s, uint32_t tag, int32_t id) {
  int32_t size = 0;
  // Only the status matters here; no bytes are copied with a null buffer.
  return s.Get(tag, id, nullptr, size);
}

}  // namespace ppdrec
