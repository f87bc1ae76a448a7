// Reply payloads as the server writes them, item by item. Items are
// encrypted with the server's outgoing item keystream at versions 10 and
// 11, and from 12 only those marked secret; tags never are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printserver/keystream.h"

namespace printserver {

class ReplyWriter {
 public:
  ReplyWriter(int version, Keystream* items) : ReplyWriter(version, items, own_) {}
  // Writes into storage (emptied first), which keeps its room for the next
  // reply: a large reply is not faulted in again each time.
  ReplyWriter(int version, Keystream* items, std::vector<uint8_t>& storage)
      : version_(version), items_(items), bytes_(storage) {
    bytes_.clear();
  }
  ReplyWriter(const ReplyWriter&) = delete;
  ReplyWriter& operator=(const ReplyWriter&) = delete;

  ReplyWriter& number(int32_t v, bool nullable = false, bool secret = false);    // n, 0n
  ReplyWriter& wide(int64_t v);                                                  // l
  ReplyWriter& text(const char* s, bool nullable = true, bool secret = false);   // s, 0s (null: tag 0)
  // A nullable array of nullable strings (the "%0@08*s" reply items).
  ReplyWriter& texts(const std::vector<std::string>& list, bool secret = false);
  // A nullable array of 32-bit numbers ("%0@8n").
  ReplyWriter& numbers(const std::vector<int32_t>& list);
  ReplyWriter& tag(uint8_t t);
  // Tags before a nullable item: 0 null, 5 scalar or string, 3 record, 4 array.
  static constexpr uint8_t kNull = 0, kRecord = 3, kArray = 4, kPresent = 5;

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void data(const uint8_t* p, size_t n, bool secret);

  int version_;
  Keystream* items_;
  std::vector<uint8_t> own_;
  std::vector<uint8_t>& bytes_;
};

}  // namespace printserver
