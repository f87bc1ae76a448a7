// The colour services, answered from the colour data of the device a
// session was opened for: the colour-settings service (CLDF_) walks the
// device's keys in the server's order, the colour-profile service (COLR_)
// and its profile mapping (ICCM_) look descriptions and device links up.
// Results: 0 success, 1 "no more" or "not found" (also the open of a device
// the server does not know); a session of another service or connection
// gives -5. With the colour services withheld, every operation is answered
// as one the server lacks.
#include <string>

#include "printserver/handlers.h"

namespace printserver {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoMore = 1;
constexpr int32_t kNoSuchSession = -5;

using Result = std::optional<int32_t>;
using Items = std::vector<Item>;
using Run = std::function<Result(const Items&, ReplyWriter&, CallContext&)>;

void add(HandlerTable* t, const std::string& name, const std::string& format, Run run) {
  (*t)[name] = {format, [run](const Items& in, ReplyWriter& out, CallContext& c) -> Result {
                  if (!c.data.colourServices) return kUnknownOperation;
                  return run(in, out, c);
                }};
}

// An open for the device named by the item: a session of the service, or 1.
Result open(const Item& device, const std::string& service, ReplyWriter& out, CallContext& c) {
  const DeviceData* d = device.present ? findDeviceNamed(c.data, device.text) : nullptr;
  if (d == nullptr) return code(out, kNoMore);
  int32_t id = openSession(c, service);
  c.sessions[id].device = d;
  out.number(kOk).number(id, true);
  return Result();
}

// "%n": the session, which ends.
Run closing(const std::string& service) {
  return [service](const Items& in, ReplyWriter& out, CallContext& c) {
    if (findSession(c, in[0].number, service) == nullptr) return code(out, kNoSuchSession);
    c.sessions.erase(static_cast<int32_t>(in[0].number));
    return code(out, kOk);
  };
}

// The current key of a colour-settings session, or null.
const ColourKeyData* currentKey(const OpenSession& s) {
  const auto& keys = s.device->colour.keys;
  return s.key >= 0 && static_cast<size_t>(s.key) < keys.size() ? &keys[static_cast<size_t>(s.key)] : nullptr;
}

Result text(ReplyWriter& out, const std::optional<std::string>& value) {
  out.number(kOk).text(value ? value->c_str() : nullptr);
  return Result();
}

void addColourSettings(HandlerTable* t) {
  // "%O%i%0s%0s%0s%0s%0s": session marker, mode, four texts, device.
  add(t, "CLDF_openSession", "%O%i%0s%0s%0s%0s%0s",
      [](const Items& in, ReplyWriter& out, CallContext& c) { return open(in[6], "CLDF", out, c); });
  add(t, "CLDF_closeSession", "%n", closing("CLDF"));
  // "%n": the session; the next key becomes current (none past the last).
  add(t, "CLDF_setNextKey", "%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
    OpenSession* s = findSession(c, in[0].number, "CLDF");
    if (s == nullptr) return code(out, kNoSuchSession);
    if (currentKey(*s) != nullptr || s->key < 0) ++s->key;
    s->nextValue = 0;
    return code(out, currentKey(*s) != nullptr ? kOk : kNoMore);
  });
  // "%O%n": key marker, session -> "%n%0s".
  add(t, "CLDF_getCurrentKey", "%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
    OpenSession* s = findSession(c, in[1].number, "CLDF");
    if (s == nullptr) return code(out, kNoSuchSession);
    const ColourKeyData* key = currentKey(*s);
    return key != nullptr ? text(out, key->key) : code(out, kNoMore);
  });
  // "%O%n": value marker, session -> "%n%08s".
  add(t, "CLDF_getDefaultValue", "%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
    OpenSession* s = findSession(c, in[1].number, "CLDF");
    if (s == nullptr) return code(out, kNoSuchSession);
    const ColourKeyData* key = currentKey(*s);
    return key != nullptr ? text(out, key->defaultValue) : code(out, kNoMore);
  });
  add(t, "CLDF_getNextValue", "%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
    OpenSession* s = findSession(c, in[1].number, "CLDF");
    if (s == nullptr) return code(out, kNoSuchSession);
    const ColourKeyData* key = currentKey(*s);
    if (key == nullptr || s->nextValue >= key->values.size()) return code(out, kNoMore);
    return text(out, key->values[s->nextValue++]);
  });
}

void addColourProfiles(HandlerTable* t) {
  // "%O%0s%0s%0s%0s%0s%0s": session marker, five texts, profile set (a
  // device name).
  add(t, "COLR_openSession", "%O%0s%0s%0s%0s%0s%0s",
      [](const Items& in, ReplyWriter& out, CallContext& c) { return open(in[6], "COLR", out, c); });
  add(t, "COLR_closeSession", "%n", closing("COLR"));
  // "%O%0s%n": id marker, description, session -> "%n%08s".
  add(t, "ICCM_mapDescriptionToProfile", "%O%0s%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
    const OpenSession* s = findSession(c, in[2].number, "COLR");
    if (s == nullptr) return code(out, kNoSuchSession);
    const auto& profiles = s->device->colour.profiles;
    auto found = in[1].present ? profiles.find(in[1].text) : profiles.end();
    return found != profiles.end() ? text(out, found->second) : code(out, kNoMore);
  });
  // "%O%n%0s%0s%n": name marker, limit, destination, source, session ->
  // "%n%08s".
  add(t, "ICCM_doesDeviceLinkProfileExist", "%O%n%0s%0s%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
    const OpenSession* s = findSession(c, in[4].number, "COLR");
    if (s == nullptr) return code(out, kNoSuchSession);
    const auto& links = s->device->colour.links;
    auto found = links.find({in[3].text, in[2].text});
    return found != links.end() ? text(out, found->second) : code(out, kNoMore);
  });
}

}  // namespace

void addColourHandlers(HandlerTable* table) {
  addColourSettings(table);
  addColourProfiles(table);
}

}  // namespace printserver
