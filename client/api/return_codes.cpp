#include "client/api/transport.h"

namespace {

// Internal codes of the transport (and codes the server sends as a
// negative reply length) with their public faces.
struct CodeMapping {
  int internal;
  int pub;
};
constexpr CodeMapping kCodes[] = {
    {-2, -2},                       // server code
    {-3, -100},                     // server code
    {-4, -99},                      // server code
    {-89, -41},                     // server code
    {TRPC_NO_REPLY_HEADER, -102},   // no complete reply header in time
    {TRPC_SHORT_PAYLOAD, -9},       // payload shorter than announced
    {TRPC_NO_PAYLOAD_MEMORY, -9},   // payload too large or no memory
    {TRPC_BAD_LENGTH, -9},          // length text is not a number
    {TRPC_LONG_LENGTH, -9},         // length text too long
    {TRPC_UNREADABLE_LENGTH, -9},   // length text cannot be read
    {TRPC_BAD_REPLY_HEADER, -9},    // unexpected reply header
    {TRPC_READ_ERROR, -9},          // read error on the reply header
    {TRPC_NEGATIVE_ID, -9},         // negative connection id
    {TRPC_CANCELLED, -103},         // cancelled
    {TRPC_NOT_ALIVE, -10},          // connection no longer alive
    {TRPC_NO_WAIT, -60},            // sent without waiting for a reply
};
constexpr int kOtherNegative = -100;

}  // namespace

int meltrin_client_trpc_map_return_codes(int code) {
  if (code >= 0) return code;
  for (const CodeMapping& m : kCodes) {
    if (m.internal == code) return m.pub;
  }
  return kOtherNegative;
}
