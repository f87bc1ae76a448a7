// The operations the server answers, by name. A handler sees the decoded
// request items and either writes the reply's items or answers with a
// code alone (sent as the reply length: negative, or 0 for an empty reply).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "printserver/reply.h"
#include "printserver/request.h"

namespace printserver {

struct Handler {
  std::string requestFormat;  // letters O b i r n l s with 0 and #
  std::function<std::optional<int32_t>(const std::vector<Item>& request, ReplyWriter& reply)> run;
};

using HandlerTable = std::map<std::string, Handler>;

// Test operations:
//   TEST_echo  "%n%0s%0#s" -> "%n%n%0s%0#s": 0, the number, the text, the secret
//   TEST_code  "%n"        -> the number as the reply length (code alone)
//   TEST_list  "%n"        -> "%n%0n%0@08*s": 0, count, "item0".."itemN-1"
HandlerTable testHandlers();

}  // namespace printserver
