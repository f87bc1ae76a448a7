#include "client/api/wire_frames.h"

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
  if (matched >= kTrpcBannerCommitted) return -1;
  matched = 0;  // the character is not matched again
  return 0;
}

char* trpc_request_header(const char* operation, int version, int major, int minor, int flag, int payload_length,
                          int64_t position, size_t* length) {
  char fields[96];
  int n = 0;
  if (version >= 3) n += std::snprintf(fields + n, sizeof fields - n, "%d/%d/", major, minor);
  if (version >= 9) n += std::snprintf(fields + n, sizeof fields - n, "%d/", flag);
  n += std::snprintf(fields + n, sizeof fields - n, "%d/", payload_length);
  if (version >= 11) n += std::snprintf(fields + n, sizeof fields - n, "%lld/", static_cast<long long>(position));
  size_t total = std::strlen(kTrpcCallHeader) + std::strlen(operation) + 1 + static_cast<size_t>(n);
  auto* header = static_cast<char*>(meltrin_core_malloc(total + 1));
  if (header == nullptr) return nullptr;
  std::snprintf(header, total + 1, "%s%s/%s", kTrpcCallHeader, operation, fields);
  *length = total;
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
