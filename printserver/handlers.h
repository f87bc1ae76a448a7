// The operations the server answers, by name. A handler sees the decoded
// request items and the connection's context, and either writes the reply's
// items or answers with a code alone (sent as the reply length: negative,
// or 0 for an empty reply).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "printserver/data.h"
#include "printserver/reply.h"
#include "printserver/request.h"

namespace printserver {

// A service session opened on one connection.
struct OpenSession {
  std::string service;                 // the operation's prefix: "ATTR", "LOCL", ...
  std::string locale;                  // localisation sessions
  const DeviceData* device = nullptr;  // colour sessions
  int32_t key = -1;                    // colour settings: the current key, -1 before the first
  size_t nextValue = 0;                // and the index of its next value
};

// What a handler may use besides the request: the server's data and the
// sessions of its connection.
struct CallContext {
  const ServerData& data;
  std::map<int32_t, OpenSession>& sessions;
  int32_t& nextSession;
};

using HandlerRun =
    std::function<std::optional<int32_t>(const std::vector<Item>& request, ReplyWriter& reply, CallContext& context)>;

struct Handler {
  std::string requestFormat;  // letters O b i r n l s with 0 and #
  HandlerRun run;
};

using HandlerTable = std::map<std::string, Handler>;

// The reply length that tells the client the server lacks the operation.
constexpr int32_t kUnknownOperation = -3;
// A handler's answer that closes the connection instead of replying (a
// fault a test puts at a chosen call): the client loses the connection in
// the middle of the call.
constexpr int32_t kCloseConnection = INT32_MIN;

// Helpers of the handlers: a reply holding the result alone; a new session
// of the service on the connection (its id); the session of that id when it
// belongs to the service, or null.
std::optional<int32_t> code(ReplyWriter& out, int32_t result);
int32_t openSession(CallContext& context, const std::string& service, const std::string& locale = "");
OpenSession* findSession(CallContext& context, long long id, const std::string& service);

// Test operations:
//   TEST_echo  "%n%0s%0#s" -> "%n%n%0s%0#s": 0, the number, the text, the secret
//   TEST_code  "%n"        -> the number as the reply length (code alone)
//   TEST_list  "%n"        -> "%n%0n%0@08*s": 0, count, "item0".."itemN-1"
HandlerTable testHandlers();

// The print server's operations (operations.cpp), answered from the data.
void addServiceHandlers(HandlerTable* table);
// The colour services (colour.cpp), answered from the devices' colour data.
void addColourHandlers(HandlerTable* table);

// Both.
HandlerTable defaultHandlers();

}  // namespace printserver
