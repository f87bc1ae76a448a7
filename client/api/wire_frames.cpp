/*
 * Builds request headers and reads reply pieces of the remote-call protocol. Only
 * trpc_request_header allocates. The banner matcher keeps its count of matched characters across
 * feed calls. Header formatting writes fields in version order into a buffer sized by
 * trpc_request_header_room.
 */
#include "client/api/wire_frames.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/api/heap.h"

int trpc_banner_matcher::feed(char c) {
  if (c == kTrpcBanner[matched]) {
    ++matched;
    return matched == static_cast<int>(kTrpcBannerLength) ? 1 : 0;
  }
  // Before the committed prefix, a mismatch restarts at zero without testing c against
  // kTrpcBanner[0]. With matched 2, a 't' resets to 0 and is dropped.
  if (matched >= kTrpcBannerCommitted) return -1;
  matched = 0;  // the character is not matched again
  return 0;
}

namespace {
// Room for the decimal fields after the name: five numbers and their "/".
constexpr size_t kFieldsRoom = 96;

// Writes the number and "/" at out; returns the end.
char* putField(char* out, long long value) {
  // Twenty characters hold any long long in decimal, sign included.
  out = std::to_chars(out, out + 20, value).ptr;
  *out++ = '/';
  return out;
}
}  // namespace

size_t trpc_request_header_room(const char* operation) {
  return std::strlen(kTrpcCallHeader) + std::strlen(operation) + 1 + kFieldsRoom;
}

size_t trpc_format_request_header(char* out, const char* operation, int version, int major, int minor, int flag,
                                  int payload_length, int64_t position) {
  // Built by hand: the header is made for every call.
  char* p = out;
  std::memcpy(p, kTrpcCallHeader, sizeof kTrpcCallHeader - 1);
  p += sizeof kTrpcCallHeader - 1;
  size_t name = std::strlen(operation);
  std::memcpy(p, operation, name);
  p += name;
  *p++ = '/';
  // At version 2 only the length follows the name. At version 11 and later, with operation "OP",
  // major 1, minor 3, flag 0, length 12 and position 0, the header is
  // "[trpc_call_v2]/OP/1/3/0/12/0/".
  if (version >= 3) p = putField(putField(p, major), minor);
  if (version >= 9) p = putField(p, flag);
  p = putField(p, payload_length);
  if (version >= 11) p = putField(p, position);
  *p = '\0';
  return static_cast<size_t>(p - out);
}

char* trpc_request_header(const char* operation, int version, int major, int minor, int flag, int payload_length,
                          int64_t position, size_t* length) {
  auto* header = static_cast<char*>(meltrin_core_malloc(trpc_request_header_room(operation)));
  if (header == nullptr) return nullptr;
  *length = trpc_format_request_header(header, operation, version, major, minor, flag, payload_length, position);
  return header;
}

bool trpc_parse_reply_length(const char* text, size_t length, int32_t* value) {
  size_t i = 0;
  bool negative = length > 0 && text[0] == '-';
  if (negative) ++i;
  if (i == length) return false;
  int64_t v = 0;
  for (; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Stopping once v passes 2^31 keeps long digit runs from overflowing v. 2^31 itself is let
    // through so that "-2147483648" parses.
    if (v > (int64_t{1} << 31)) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool trpc_parse_progress(const uint8_t* payload, size_t length, float* percent, int* steps) {
  if (payload == nullptr || length == 0 || length > 256) return false;
  char text[257];
  std::memcpy(text, payload, length);
  text[length] = '\0';
  return std::sscanf(text, "%f/%d/", percent, steps) == 2;
}
