/*
 * Holds the helpers the handlers share and the test operations, and builds the full table.
 * Sessions live in the connection's CallContext: openSession takes the next id from its counter,
 * and findSession returns a session only when its service prefix matches, so an id cannot be used
 * across services. defaultHandlers starts from the test table and then adds the service and colour
 * tables.
 */
#include "printserver/handlers.h"

namespace printserver {

std::optional<int32_t> code(ReplyWriter& out, int32_t result) {
  // The result is the payload's only item; returning no code means a normal reply is sent, not a
  // bare length.
  out.number(result);
  return std::nullopt;
}

int32_t openSession(CallContext& context, const std::string& service, const std::string& locale) {
  // Ids only grow within a connection, so a closed session's id is never handed out again.
  int32_t id = context.nextSession++;
  context.sessions[id] = {service, locale};
  return id;
}

OpenSession* findSession(CallContext& context, long long id, const std::string& service) {
  auto it = context.sessions.find(static_cast<int32_t>(id));
  return it != context.sessions.end() && it->second.service == service ? &it->second : nullptr;
}

HandlerTable testHandlers() {
  HandlerTable table;
  table["TEST_echo"] = {"%n%0s%0#s",
                        [](const std::vector<Item>& in, ReplyWriter& out, CallContext&) -> std::optional<int32_t> {
                          out.number(0).number(static_cast<int32_t>(in[0].number));
                          // A missing text or secret goes back as a null text.
                          out.text(in[1].present ? in[1].text.c_str() : nullptr);
                          out.text(in[2].present ? in[2].text.c_str() : nullptr, true, true);
                          return std::nullopt;
                        }};
  table["TEST_code"] = {"%n", [](const std::vector<Item>& in, ReplyWriter&, CallContext&) -> std::optional<int32_t> {
                          return static_cast<int32_t>(in[0].number);
                        }};
  table["TEST_list"] = {"%n",
                        [](const std::vector<Item>& in, ReplyWriter& out, CallContext&) -> std::optional<int32_t> {
                          std::vector<std::string> items;
                          // A negative count gives an empty list, and counts above 100000 stop
                          // there.
                          for (long long i = 0; i < in[0].number && i < 100000; ++i) {
                            items.push_back("item" + std::to_string(i));
                          }
                          out.number(0).number(static_cast<int32_t>(items.size()), true).texts(items);
                          return std::nullopt;
                        }};
  return table;
}

HandlerTable defaultHandlers() {
  HandlerTable table = testHandlers();
  addServiceHandlers(&table);
  addColourHandlers(&table);
  return table;
}

}  // namespace printserver
