// Requests as the server reads them: the header fields and the items of
// the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printserver/channel.h"

namespace printserver {

struct RequestHeader {
  std::string operation;
  int major = 0, minor = 0, flag = 0;
  int length = 0;
  long long position = -1;  // from version 11
};

// What came before a request header while the server waited for one.
struct IdleBytes {
  int keepalives = 0;
  int cancelMarkers = 0;
};

// Reads "[trpc_call_v2]/" and the fields; the field layout follows
// headerVersion, which the caller picks from the operation name (version
// requests use 1). Returns nothing when the stream ends or is malformed.
std::optional<RequestHeader> readRequestHeader(Channel& channel, IdleBytes* idle,
                                               int (*headerVersion)(const std::string& operation, void*),
                                               void* context);

// One decoded request item.
struct Item {
  bool present = true;  // false: a null nullable item or an absent marker
  long long number = 0;
  std::string text;
};

// Decodes the request payload under a format of the letters O b i r n l s
// with the modifiers 0 and #. encryptAll: versions 10 and 11. Fails on
// anything short or unknown.
bool readItems(const std::vector<uint8_t>& payload, const std::string& format, int version, Keystream* items,
               std::vector<Item>* out);

}  // namespace printserver
