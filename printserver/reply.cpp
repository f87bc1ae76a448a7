/*
 * Serializes reply items into a growing byte buffer. Each writer turns its value into big-endian
 * bytes or a NUL-terminated string and hands them to data, which appends them and, when an item
 * keystream is attached, XORs the new bytes with it. Tags are pushed directly and never XORed, so
 * the keystream advances only over item bytes, in the order the items are written. Writers return
 * the writer so calls can be chained.
 */
#include "printserver/reply.h"

#include <cstring>

namespace printserver {

void ReplyWriter::data(const uint8_t* p, size_t n, bool secret) {
  // Every item is encrypted at versions 10 and 11; from 12 only secret items are. Below 10, or
  // with no keystream, nothing is XORed.
  bool encrypted = items_ != nullptr && ((version_ >= 10 && version_ <= 11) || (secret && version_ >= 12));
  size_t at = bytes_.size();
  bytes_.insert(bytes_.end(), p, p + n);
  if (encrypted) {
    // Only the bytes just appended are XORed, one keystream byte each, so the stream position
    // follows item bytes exactly.
    for (size_t i = at; i < bytes_.size(); ++i) bytes_[i] ^= items_->next();
  }
}

ReplyWriter& ReplyWriter::tag(uint8_t t) {
  bytes_.push_back(t);
  return *this;
}

ReplyWriter& ReplyWriter::number(int32_t v, bool nullable, bool secret) {
  if (nullable) tag(kPresent);
  uint32_t u = static_cast<uint32_t>(v);
  // Big-endian order: -2 (0xFFFFFFFE) is written as FF FF FF FE.
  uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                  static_cast<uint8_t>(u)};
  data(b, 4, secret);
  return *this;
}

ReplyWriter& ReplyWriter::wide(int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  uint8_t b[8];
  // Fills from the last byte backwards while shifting u right, which gives big-endian order.
  for (int i = 7; i >= 0; --i, u >>= 8) b[i] = static_cast<uint8_t>(u);
  data(b, 8, false);
  return *this;
}

ReplyWriter& ReplyWriter::text(const char* s, bool nullable, bool secret) {
  if (s == nullptr) {
    // A null string is a lone null tag when nullable; when not nullable, nothing at all is
    // written.
    if (nullable) tag(kNull);
    return *this;
  }
  if (nullable) tag(kPresent);
  // The length includes the terminating NUL, which is encrypted along with the text.
  data(reinterpret_cast<const uint8_t*>(s), std::strlen(s) + 1, secret);
  return *this;
}

ReplyWriter& ReplyWriter::texts(const std::vector<std::string>& list, bool secret) {
  tag(kArray);
  // No count follows the array tag; each element carries its own presence tag.
  for (const std::string& s : list) text(s.c_str(), true, secret);
  return *this;
}

ReplyWriter& ReplyWriter::numbers(const std::vector<int32_t>& list) {
  tag(kArray);
  for (int32_t v : list) number(v);
  return *this;
}

}  // namespace printserver
