// The print server's operations, answered from its data. Request items come
// in the client's wire order (last parameter first, markers for the
// out-parameters, a session id last); replies give the result first, then
// the out-values last parameter first. Failures answer with a payload that
// holds the result code alone.
#include <cstdlib>
#include <string>
#include <utility>

#include "printserver/handlers.h"

namespace printserver {

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kNoSuchItem = -1;       // no such device or attribute
constexpr int32_t kNoSuchSession = -5;    // not a session of this service on this connection
// Shares its value with kAccountRefused; its meaning depends on the operation that answers it.
constexpr int32_t kNoSuchString = -100;   // the client then tries without the context
constexpr int32_t kAccountRefused = -100;
// Returned by the handler rather than written, so the client reads it as the reply length.
constexpr int32_t kServicesReady = -7246;     // answered as the reply length
constexpr int32_t kServicesNotReady = -7245;

using Result = std::optional<int32_t>;
using Items = std::vector<Item>;

const DeviceData* findDevice(CallContext& c, long long index) {
  // Devices are addressed by their position in the data file; a negative or too large index gives
  // null, which callers answer with kNoSuchItem.
  if (index < 0 || index >= static_cast<long long>(c.data.devices.size())) return nullptr;
  return &c.data.devices[static_cast<size_t>(index)];
}

// Keys and values go out as separate lists; both helpers keep the pairs' order, so the i-th key
// and the i-th value still match.
std::vector<std::string> keysOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> out;
  for (const auto& p : pairs) out.push_back(p.first);
  return out;
}
std::vector<std::string> valuesOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> out;
  for (const auto& p : pairs) out.push_back(p.second);
  return out;
}

// "%O%0#s%0#s": session marker, password, user. Any account may open one.
void addAccountOpening(HandlerTable* t, const std::string& service) {
  (*t)[service + "_openSession"] = {"%O%0#s%0#s", [service](const Items&, ReplyWriter& out, CallContext& c) {
                                      // No credentials are checked: the password and user items
                                      // are only decoded, and the result is followed by the new
                                      // session id.
                                      out.number(kOk).number(openSession(c, service), true);
                                      return Result();
                                    }};
}

// "%n": the session id.
void addClosing(HandlerTable* t, const std::string& name, const std::string& service) {
  (*t)[name] = {"%n", [service](const Items& in, ReplyWriter& out, CallContext& c) {
                  // A session that exists but belongs to another service is refused too, so one
                  // service cannot close another's session.
                  if (findSession(c, in[0].number, service) == nullptr) return code(out, kNoSuchSession);
                  c.sessions.erase(static_cast<int32_t>(in[0].number));
                  return code(out, kOk);
                }};
}

void addServer(HandlerTable* t) {
  (*t)["are_all_services_ready"] = {"", [](const Items&, ReplyWriter&, CallContext& c) -> Result {
                                      // Answered with no payload: the code itself is the reply
                                      // length.
                                      return c.data.servicesReady ? kServicesReady : kServicesNotReady;
                                    }};
  // "%O" -> "%n%08*{" of "%l%l%n%n%n%n%0s%0s%0s%0s%0s" (the record's last field first).
  (*t)["SERVER_getInfo"] = {"%O", [](const Items&, ReplyWriter& out, CallContext& c) {
                              // The record goes out last field first: two zero wide numbers, four
                              // zero numbers, then the five texts from the fifth down.
                              out.number(kOk).tag(ReplyWriter::kRecord).wide(0).wide(0);
                              for (int32_t n : {0, 0, 0, 0}) out.number(n);
                              // Missing entries are sent as null texts; with three info texts the
                              // first two written are null, then info[2], info[1] and info[0].
                              for (int i = 4; i >= 0; --i) {
                                size_t at = static_cast<size_t>(i);
                                out.text(at < c.data.info.size() ? c.data.info[at].c_str() : nullptr);
                              }
                              return Result();
                            }};
  // "%0#s%0#s": password, user.
  (*t)["AUTH_verifyPassword"] = {"%0#s%0#s", [](const Items& in, ReplyWriter& out, CallContext& c) {
                                   // in[1] is the user and in[0] the password, because the wire
                                   // order reverses the parameters.
                                   auto account = c.data.accounts.find(in[1].text);
                                   // Both items must be present and the stored password must match
                                   // exactly; any other case gives kAccountRefused.
                                   bool ok = in[0].present && in[1].present && account != c.data.accounts.end() &&
                                             account->second == in[0].text;
                                   return code(out, ok ? kOk : kAccountRefused);
                                 }};
  (*t)["FEAT_getFeatureList"] = {"%O%O%O", [](const Items&, ReplyWriter& out, CallContext& c) {
                                   const auto& f = c.data.features;
                                   // The count comes first, then the values before the keys, the
                                   // later out-parameter first.
                                   out.number(kOk).number(static_cast<int32_t>(f.size()), true);
                                   out.texts(valuesOf(f)).texts(keysOf(f));
                                   return Result();
                                 }};
}

void addDevices(HandlerTable* t) {
  (*t)["DEV_getNumDevices"] = {"", [](const Items&, ReplyWriter& out, CallContext& c) {
                                 // The count travels as the result item itself, with no further
                                 // items.
                                 return code(out, static_cast<int32_t>(c.data.devices.size()));
                               }};
  (*t)["DEV_getPrettyDeviceNameList"] = {"%O%O", [](const Items&, ReplyWriter& out, CallContext& c) {
                                           std::vector<std::string> names;
                                           for (const DeviceData& d : c.data.devices) names.push_back(d.name);
                                           out.number(kOk).number(static_cast<int32_t>(names.size()), true);
                                           out.texts(names);
                                           return Result();
                                         }};
  // "%O%n" -> "%n%08*{" of "%n%l%0s%0s%n%0@n%n%n".
  (*t)["DEV_getInfo"] = {"%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                           // in[0] is the out-parameter marker, and the device index follows it.
                           const DeviceData* d = findDevice(c, in[1].number);
                           if (d == nullptr) return code(out, kNoSuchItem);
                           // The record starts by echoing the requested index, then gives the
                           // version text before the model.
                           out.number(kOk).tag(ReplyWriter::kRecord).number(static_cast<int32_t>(in[1].number)).wide(0);
                           out.text(d->version.c_str()).text(d->model.c_str());
                           // The number list is preceded by its length.
                           out.number(static_cast<int32_t>(d->numbers.size())).numbers(d->numbers);
                           out.number(0).number(0);
                           return Result();
                         }};
  // "%O%O%n": second and first markers, device -> "%n%08s%08s": second, first.
  (*t)["DEV_getMessages"] = {"%O%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                               const DeviceData* d = findDevice(c, in[2].number);
                               if (d == nullptr) return code(out, kNoSuchItem);
                               // The second message goes first, matching the reversed
                               // out-parameters; an absent message is sent as a null text.
                               out.number(kOk).text(d->message2 ? d->message2->c_str() : nullptr);
                               out.text(d->message1 ? d->message1->c_str() : nullptr);
                               return Result();
                             }};
  // "%O%O%n" -> "%n%0n%0@08**{" of "%l%l%n%n%n%n%n%n%n%0@n%0@0s%0@0s%n%n%0s%0s".
  (*t)["DEV_getTrayInfo"] = {"%O%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                               const DeviceData* d = findDevice(c, in[2].number);
                               if (d == nullptr) return code(out, kNoSuchItem);
                               // The tray count comes first, then an array of one record per tray,
                               // in file order.
                               out.number(kOk).number(static_cast<int32_t>(d->trays.size()), true);
                               out.tag(ReplyWriter::kArray);
                               for (const TrayData& tray : d->trays) {
                                 // Indices 0..n-1 of the tray's media names; two media give 0 and
                                 // 1.
                                 std::vector<int32_t> order;
                                 for (size_t i = 0; i < tray.media.size(); ++i) {
                                   order.push_back(static_cast<int32_t>(i));
                                 }
                                 out.tag(ReplyWriter::kRecord).wide(0).wide(0);
                                 // Fields the data file has no source for are sent as zeros.
                                 for (int i = 0; i < 6; ++i) out.number(0);
                                 out.number(static_cast<int32_t>(tray.media.size())).numbers(order);
                                 // The same media names fill both text lists of the record.
                                 out.texts(tray.media).texts(tray.media);
                                 out.number(tray.level).number(tray.capacity);
                                 out.text(tray.mediaType.c_str()).text(tray.name.c_str());
                               }
                               return Result();
                             }};
  // "%O%O%O%0s%n%n": count, numbers and values markers, name, device,
  // session -> "%n%0n%0@8n%0@08*s".
  (*t)["ATTR_getAttributeValues"] = {"%O%O%O%0s%n%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                                       // The session is checked first, so a wrong session id wins
                                       // over a bad device or name.
                                       if (findSession(c, in[5].number, "ATTR") == nullptr) {
                                         return code(out, kNoSuchSession);
                                       }
                                       const DeviceData* d = findDevice(c, in[4].number);
                                       // An absent name item cannot match any attribute.
                                       if (d == nullptr || !in[3].present) return code(out, kNoSuchItem);
                                       auto a = attributeValues(*d, in[3].text);
                                       if (!a) return code(out, kNoSuchItem);
                                       std::vector<int32_t> numbers;
                                       // Each value is also sent as a number read by atoi: "12abc"
                                       // gives 12, and a non-numeric text gives 0.
                                       for (const std::string& v : *a) numbers.push_back(std::atoi(v.c_str()));
                                       // The count comes first, then the numbers, then the texts.
                                       out.number(kOk).number(static_cast<int32_t>(a->size()), true);
                                       out.numbers(numbers).texts(*a);
                                       return Result();
                                     }};
}

const LocaleStrings* stringsOf(CallContext& c, long long session) {
  // Only sessions opened under the LOCL prefix qualify.
  const OpenSession* s = findSession(c, session, "LOCL");
  if (s == nullptr) return nullptr;
  static const LocaleStrings kNone;
  auto it = c.data.strings.find(s->locale);
  // A locale with no strings section yields an empty table, so lookups fail with kNoSuchString
  // rather than a session error.
  return it != c.data.strings.end() ? &it->second : &kNone;
}

Result text(ReplyWriter& out, const std::string* found) {
  // A missing key answers kNoSuchString with no text.
  if (found == nullptr) return code(out, kNoSuchString);
  out.number(kOk).text(found->c_str());
  return Result();
}

void addLocalisation(HandlerTable* t) {
  // "%O%0s%0s%n": session marker, encoding, locale, index.
  (*t)["LOCL_openSession"] = {"%O%0s%0s%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                                // An absent or empty locale falls back to the data's default
                                // locale. The encoding and index items are not used, and the
                                // locale is not checked against the locales list.
                                std::string locale = in[2].present && !in[2].text.empty() ? in[2].text
                                                                                          : c.data.defaultLocale;
                                out.number(kOk).number(openSession(c, "LOCL", locale), true);
                                return Result();
                              }};
  // "%O%0s%n": text marker, key, session.
  (*t)["LOCL_getString"] = {"%O%0s%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                              const LocaleStrings* s = stringsOf(c, in[2].number);
                              if (s == nullptr) return code(out, kNoSuchSession);
                              return text(out, findString(s->plain, in[1].text));
                            }};
  // "%O%0s%0s%n": text marker, key, context, session.
  (*t)["LOCL_getStringWithContext"] = {"%O%0s%0s%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                                         const LocaleStrings* s = stringsOf(c, in[3].number);
                                         if (s == nullptr) return code(out, kNoSuchSession);
                                         // Without a context item, the plain strings are searched.
                                         if (!in[2].present) return text(out, findString(s->plain, in[1].text));
                                         // Contextual keys are stored as context, underscore, key:
                                         // context "menu" and key "open" look up "menu_open".
                                         return text(out, findString(s->contextual, in[2].text + "_" + in[1].text));
                                       }};
  // "%O%O%O%n": count, values and keys markers, session -> the table with
  // the context-qualified strings before the sentinel pair.
  (*t)["LOCL_getTree"] = {"%O%O%O%n", [](const Items& in, ReplyWriter& out, CallContext& c) {
                            const LocaleStrings* s = stringsOf(c, in[3].number);
                            if (s == nullptr) return code(out, kNoSuchSession);
                            // The table holds the contextual pairs first, then the fixed sentinel
                            // pair, then the plain ones; with 2 contextual and 3 plain strings the
                            // count sent is 6.
                            auto pairs = s->contextual;
                            pairs.emplace_back("the rain in spain falls mainly on the plain",
                                               "by george, i think she's got it");
                            pairs.insert(pairs.end(), s->plain.begin(), s->plain.end());
                            out.number(kOk).number(static_cast<int32_t>(pairs.size()), true);
                            // Values are written before keys.
                            out.texts(valuesOf(pairs)).texts(keysOf(pairs));
                            return Result();
                          }};
  // The pointer to member picks which ServerData list is sent, so one handler body serves both
  // list operations.
  auto list = [t](const char* name, std::vector<std::string> ServerData::*names) {
    (*t)[name] = {"%O%O", [names](const Items&, ReplyWriter& out, CallContext& c) {
                    const auto& v = c.data.*names;
                    out.number(kOk).number(static_cast<int32_t>(v.size()), true).texts(v);
                    return Result();
                  }};
  };
  auto single = [t](const char* name, std::string ServerData::*text) {
    (*t)[name] = {"%O", [text](const Items&, ReplyWriter& out, CallContext& c) {
                    // The text is sent even when empty.
                    out.number(kOk).text((c.data.*text).c_str());
                    return Result();
                  }};
  };
  list("LOCL_getLocales", &ServerData::locales);
  list("LOCL_getEncodings", &ServerData::encodings);
  single("LOCL_getDefaultLocale", &ServerData::defaultLocale);
  single("LOCL_getDefaultEncoding", &ServerData::defaultEncoding);
}

}  // namespace

void addServiceHandlers(HandlerTable* table) {
  // These four services only need opening and closing; each opening accepts any account.
  for (const char* service : {"ACCT", "ATTR", "FONT", "JOBM"}) {
    addAccountOpening(table, service);
    addClosing(table, std::string(service) + "_closeSession", service);
  }
  // LOCL's opening is added by addLocalisation, because it takes a locale.
  addClosing(table, "LOCL_closeSession", "LOCL");
  // DL_cancel ends a DL session the same way any close does.
  addClosing(table, "DL_cancel", "DL");
  (*table)["DL_openSession"] = {"%O%0#s%0#s%0s%0s%0s", [](const Items&, ReplyWriter& out, CallContext& c) {
                                  // The six request items are decoded but not used.
                                  out.number(kOk).number(openSession(c, "DL"), true);
                                  return Result();
                                }};
  addServer(table);
  addDevices(table);
  addLocalisation(table);
}

}  // namespace printserver
