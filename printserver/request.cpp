/*
 * Parses incoming calls on the server side. readRequestHeader skips keepalive and cancel bytes,
 * checks the fixed call prefix, then reads slash-terminated fields whose number depends on the
 * version the callback returns for the operation name. readItems then walks a payload under a
 * format string, decrypting item bytes with the incoming keystream under the same version rules as
 * the reply writer, and appends one Item per format entry. A short read, a malformed number or a
 * leftover payload byte yields nullopt or false.
 */
#include "printserver/request.h"

#include <cstring>

namespace printserver {

namespace {

const char kCallHeader[] = "[trpc_call_v2]/";

// Reads bytes up to the next '/', which is not stored, waiting up to 2000 ms per byte. Fails on a
// read failure or when the field would exceed 201 characters.
bool readField(Channel& channel, std::string* field) {
  field->clear();
  for (;;) {
    uint8_t c;
    if (channel.readByte(&c, Channel::kHeader, 2000) != 1) return false;
    if (c == '/') return true;
    if (field->size() > 200) return false;
    field->push_back(static_cast<char>(c));
  }
}

// A number field must be non-empty and fully consumed by strtoll: '12/' gives 12, while '12x/' and
// '/' fail.
bool readNumber(Channel& channel, long long* value) {
  std::string field;
  if (!readField(channel, &field) || field.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(field.c_str(), &end, 10);
  return *end == '\0';
}

}  // namespace

std::optional<RequestHeader> readRequestHeader(Channel& channel, IdleBytes* idle,
                                               int (*headerVersion)(const std::string&, void*), void* context) {
  uint8_t c;
  // Keepalives and stray cancel markers may come before a header.
  for (;;) {
    // Only this first wait uses -1; every later header byte waits at most 2000 ms.
    if (channel.readByte(&c, Channel::kHeader, -1) != 1) return std::nullopt;
    if (c == ' ') {
      ++idle->keepalives;
    } else if (c == '$') {
      ++idle->cancelMarkers;
    } else {
      break;
    }
  }
  // The first other byte must be the prefix's '['; the remaining 14 prefix bytes are then read in
  // one go and compared.
  if (c != kCallHeader[0]) return std::nullopt;
  uint8_t rest[sizeof kCallHeader - 2];
  if (!channel.read(rest, sizeof rest, Channel::kHeader, 2000) || std::memcmp(rest, kCallHeader + 1, sizeof rest) != 0) {
    return std::nullopt;
  }
  RequestHeader h;
  if (!readField(channel, &h.operation)) return std::nullopt;
  // The callback may record state about the operation before returning; the session uses this to
  // flag version requests.
  int version = headerVersion(h.operation, context);
  long long v;
  // Version 3 and up add major and minor, 9 and up add a flag, and 11 and up add a position after
  // the length. At version 1, only the operation and the length are read.
  if (version >= 3) {
    if (!readNumber(channel, &v)) return std::nullopt;
    h.major = static_cast<int>(v);
    if (!readNumber(channel, &v)) return std::nullopt;
    h.minor = static_cast<int>(v);
  }
  if (version >= 9) {
    if (!readNumber(channel, &v)) return std::nullopt;
    h.flag = static_cast<int>(v);
  }
  // The length is capped at 1<<24 (16777216), which bounds the buffer the caller sizes from it.
  if (!readNumber(channel, &v) || v < 0 || v > (1 << 24)) return std::nullopt;
  h.length = static_cast<int>(v);
  if (version >= 11 && !readNumber(channel, &h.position)) return std::nullopt;
  return h;
}

bool readItems(const std::vector<uint8_t>& payload, const std::string& format, int version, Keystream* items,
               std::vector<Item>* out) {
  size_t at = 0;
  // Returns the next n bytes and advances, or nullptr without moving when fewer remain. at never
  // passes size, so the subtraction cannot wrap.
  auto take = [&](size_t n) -> const uint8_t* {
    if (payload.size() - at < n) return nullptr;
    const uint8_t* p = payload.data() + at;
    at += n;
    return p;
  };
  for (size_t f = 0; f < format.size();) {
    if (format[f++] != '%') return false;
    bool nullable = false, secret = false;
    // '0' marks a nullable item and '#' a secret one; they may repeat and combine, as in '%0#s'.
    while (f < format.size() && (format[f] == '0' || format[f] == '#')) {
      (format[f] == '0' ? nullable : secret) = true;
      ++f;
    }
    if (f == format.size()) return false;
    char type = format[f++];
    bool encrypted = items != nullptr && ((version >= 10 && version <= 11) || (secret && version >= 12));
    // Each call consumes one keystream byte when encrypted, so it has to be applied to every item
    // byte in order.
    auto clear = [&](uint8_t b) { return encrypted ? static_cast<uint8_t>(b ^ items->next()) : b; };
    Item item;
    // O is a single unencrypted byte with no value: non-zero means present.
    if (type == 'O') {
      const uint8_t* b = take(1);
      if (b == nullptr) return false;
      item.present = *b != 0;
      out->push_back(item);
      continue;
    }
    if (nullable) {
      const uint8_t* tag = take(1);
      if (tag == nullptr) return false;
      // A zero tag makes a null item; any other tag value is taken as present.
      if (*tag == 0) {
        item.present = false;
        out->push_back(item);
        continue;
      }
    }
    // Since a NUL was found, take(n+1) cannot fail here, and its n+1 bytes include the terminator.
    if (type == 's' && !encrypted) {
      const void* nul = std::memchr(payload.data() + at, 0, payload.size() - at);
      if (nul == nullptr) return false;
      size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (payload.data() + at));
      item.text.assign(reinterpret_cast<const char*>(take(n + 1)), n);
    } else if (type == 's') {
      // Encrypted strings are decrypted byte by byte to find the end, because the NUL is encrypted
      // too.
      for (;;) {
        const uint8_t* b = take(1);
        if (b == nullptr) return false;
        uint8_t c = clear(*b);
        if (c == 0) break;
        item.text.push_back(static_cast<char>(c));
      }
    } else {
      // Widths: b and n take 4 bytes, i takes 1, r takes 2 and l takes 8; any other letter fails.
      size_t n = type == 'b' || type == 'n' ? 4 : type == 'i' ? 1 : type == 'r' ? 2 : type == 'l' ? 8 : 0;
      if (n == 0) return false;
      const uint8_t* b = take(n);
      if (b == nullptr) return false;
      unsigned long long v = 0;
      for (size_t i = 0; i < n; ++i) v = (v << 8) | clear(b[i]);
      // Sign-extend to the item's width.
      unsigned shift = static_cast<unsigned>(64 - 8 * n);
      // For i with byte 0xFF, v<<56 followed by an arithmetic >>56 gives -1. A b item keeps only
      // whether its last byte is non-zero.
      item.number = type == 'b' ? ((v & 0xFF) != 0) : static_cast<long long>(v << shift) >> shift;
    }
    out->push_back(item);
  }
  // Payload bytes left over after the format is exhausted make the decode fail.
  return at == payload.size();
}

}  // namespace printserver
