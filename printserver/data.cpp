/*
 * Reads the server's data from an INI-like text made of bracketed section names, key = value
 * lines, and '#' comments, with '|' separating list values. A Parser keeps three things: the
 * current section, the locale of a strings section, and the colour data of the device that a
 * colour section names. It writes each line into the ServerData it was given, and a device section
 * starts a new device that the following device lines fill. parseServerData resets the data, stops
 * at the first bad line and reports its number, and then runs encodeServerTexts. The lookups after
 * it find devices by name, derive status attributes from inputs and supplies, and pick the last
 * matching string.
 */
#include "printserver/data.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace printserver {

namespace {

// Only spaces, tabs and CR are stripped, and getline has already removed the newline. A text that
// is all blanks becomes "".
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// An empty value gives no parts. Every bar marks a part, so "a | b|" gives "a", "b" and "", with
// each part trimmed.
std::vector<std::string> split(const std::string& value) {
  std::vector<std::string> parts;
  if (value.empty()) return parts;
  size_t start = 0;
  for (;;) {
    size_t bar = value.find('|', start);
    parts.push_back(trim(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return parts;
    start = bar + 1;
  }
}

// The text must be wholly a base-10 number within int32: "12" passes, while "12x", "" and
// 3000000000 fail. errno is cleared first so that ERANGE comes only from this call.
bool number(const std::string& text, int32_t* out) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

class Parser {
 public:
  explicit Parser(ServerData* data) : data_(data) {}

  bool line(const std::string& raw, std::string* error) {
    std::string text = trim(raw);
    // Blank lines and lines starting with '#' are skipped.
    if (text.empty() || text[0] == '#') return true;
    if (text.front() == '[') return section(text, error);
    // The split is at the first '=', so a value may itself contain '='.
    size_t eq = text.find('=');
    if (eq == std::string::npos) return fail("a line without \"=\"", error);
    std::string key = trim(text.substr(0, eq));
    std::string value = trim(text.substr(eq + 1));
    switch (section_) {
      case kServer: return server(key, value, error);
      // A repeated account key overwrites the earlier value.
      case kAccount: data_->accounts[key] = value; return true;
      case kDevice: return device(key, value, error);
      // Features and strings are appended in order and keep duplicates. findString later lets the
      // last duplicate win.
      case kFeatures: data_->features.emplace_back(key, value); return true;
      case kLocalisation: return localisation(key, value, error);
      case kStrings: data_->strings[locale_].plain.emplace_back(key, value); return true;
      case kContextStrings: data_->strings[locale_].contextual.emplace_back(key, value); return true;
      case kColour: return colour(key, value, error);
      // kNone is the only section left, so this case covers key lines that come before any section
      // name.
      default: return fail("a value outside any section", error);
    }
  }

 private:
  enum Section { kNone, kServer, kAccount, kDevice, kFeatures, kLocalisation, kStrings, kContextStrings, kColour };

  bool fail(const std::string& why, std::string* error) {
    *error = why;
    return false;
  }

  bool section(const std::string& text, std::string* error) {
    // The text starts with '[' here, so it is not empty and back() is valid.
    if (text.back() != ']') return fail("an unclosed section name", error);
    // "[]" gives an empty name, which falls through to the unknown-section failure.
    std::string name = trim(text.substr(1, text.size() - 2));
    static const std::pair<const char*, Section> kSimple[] = {
        {"server", kServer}, {"account", kAccount}, {"device", kDevice}, {"features", kFeatures},
        {"localisation", kLocalisation}};
    for (const auto& [n, s] : kSimple) {
      if (name == n) {
        section_ = s;
        // Each [device] appends a new device, and later device lines fill devices.back().
        if (s == kDevice) data_->devices.emplace_back();
        return true;
      }
    }
    for (const auto& [prefix, s] : {std::pair<std::string, Section>{"strings ", kStrings},
                                    std::pair<std::string, Section>{"context strings ", kContextStrings}}) {
      // Something must follow the prefix, so "[strings fr]" selects locale "fr". Since the name is
      // trimmed, "[strings ]" does not match.
      if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > prefix.size()) {
        section_ = s;
        locale_ = trim(name.substr(prefix.size()));
        return true;
      }
    }
    static const std::string kColourPrefix = "colour ";
    // A colour section needs a device whose name line came earlier. The first device with that
    // name is used.
    if (name.compare(0, kColourPrefix.size(), kColourPrefix) == 0) {
      std::string device = trim(name.substr(kColourPrefix.size()));
      colour_ = nullptr;
      for (DeviceData& d : data_->devices) {
        if (d.name == device) {
          colour_ = &d.colour;
          break;
        }
      }
      if (colour_ == nullptr) return fail("colour data for an undeclared device " + device, error);
      section_ = kColour;
      return true;
    }
    return fail("an unknown section [" + name + "]", error);
  }

  bool server(const std::string& key, const std::string& value, std::string* error) {
    if (key == "info") {
      data_->info = split(value);
      // The texts are stored even when there are too many and the line fails.
      return data_->info.size() <= 5 || fail("more than five info texts", error);
    }
    if (key == "ready") {
      // Any value other than "yes" stores false before it is checked, so "maybe" leaves false and
      // fails.
      data_->servicesReady = value == "yes";
      return value == "yes" || value == "no" || fail("ready is yes or no", error);
    }
    if (key == "text encoding") {
      data_->textEncoding = value;
      return true;
    }
    if (key == "colour services") {
      data_->colourServices = value == "yes";
      return value == "yes" || value == "no" || fail("colour services is yes or no", error);
    }
    return fail("an unknown server key " + key, error);
  }

  bool device(const std::string& key, const std::string& value, std::string* error) {
    // Device lines are reached only in kDevice, and entering that section always added a device,
    // so back() exists.
    DeviceData& d = data_->devices.back();
    static const std::string kAttribute = "attribute ";
    // A key such as "attribute colour" stores the split value under "colour", replacing any
    // earlier value.
    if (key.compare(0, kAttribute.size(), kAttribute) == 0) {
      d.attributes[trim(key.substr(kAttribute.size()))] = split(value);
      return true;
    }
    if (key == "name") d.name = value;
    else if (key == "model") d.model = value;
    else if (key == "version") d.version = value;
    else if (key == "message") d.message1 = value;
    else if (key == "message2") d.message2 = value;
    else if (key == "numbers") return numbers(value, &d.numbers, error);
    else if (key == "tray") return tray(value, &d, error);
    else if (key == "input") d.inputs.push_back(fields(value, 5));
    else if (key == "supply") d.supplies.push_back(fields(value, 3));
    else return fail("an unknown device key " + key, error);
    return true;
  }

  // The split parts are padded with empty texts or cut to count: "a|b" for 3 fields gives "a",
  // "b", "".
  static StatusFields fields(const std::string& value, size_t count) {
    StatusFields parts = split(value);
    parts.resize(count);
    return parts;
  }

  bool numbers(const std::string& value, std::vector<int32_t>* out, std::string* error) {
    for (const std::string& part : split(value)) {
      int32_t v;
      if (!number(part, &v)) return fail("not a number: " + part, error);
      out->push_back(v);
    }
    return true;
  }

  bool tray(const std::string& value, DeviceData* d, std::string* error) {
    std::vector<std::string> parts = split(value);
    // The first four parts are fixed, and any further parts become the tray's media list.
    if (parts.size() < 4) return fail("a tray needs name | media type | capacity | level", error);
    TrayData t;
    t.name = parts[0];
    t.mediaType = parts[1];
    if (!number(parts[2], &t.capacity) || !number(parts[3], &t.level)) return fail("a tray's numbers", error);
    t.media.assign(parts.begin() + 4, parts.end());
    d->trays.push_back(t);
    return true;
  }

  bool localisation(const std::string& key, const std::string& value, std::string* error) {
    if (key == "default locale") data_->defaultLocale = value;
    else if (key == "locales") data_->locales = split(value);
    else if (key == "default encoding") data_->defaultEncoding = value;
    else if (key == "encodings") data_->encodings = split(value);
    else return fail("an unknown localisation key " + key, error);
    return true;
  }

  // "key <key>", "profile <description>" or "link <source> | <destination>".
  bool colour(const std::string& key, const std::string& value, std::string* error) {
    // The key must start with the kind and have more after it. Because keys are trimmed, a bare
    // "key" never matches.
    auto named = [&key](const std::string& kind, std::string* rest) {
      if (key.compare(0, kind.size(), kind) != 0 || key.size() == kind.size()) return false;
      *rest = trim(key.substr(kind.size()));
      return true;
    };
    std::string rest;
    if (named("key ", &rest)) {
      std::vector<std::string> parts = split(value);
      ColourKeyData k{rest, std::nullopt, {}};
      // The first part is the default, with an empty first part meaning none, and the rest are the
      // values. "A|A|B" gives default A and values A, B; "|x" gives no default and value x.
      if (!parts.empty() && !parts[0].empty()) k.defaultValue = parts[0];
      if (!parts.empty()) k.values.assign(parts.begin() + 1, parts.end());
      colour_->keys.push_back(k);
    } else if (named("profile ", &rest)) {
      // An empty value records the profile as present but with no text.
      colour_->profiles[rest] = value.empty() ? std::nullopt : std::optional<std::string>(value);
    } else if (named("link ", &rest)) {
      std::vector<std::string> ids = split(rest);
      if (ids.size() != 2) return fail("a link needs source id | destination id", error);
      // The map key is {source, destination}, which is the order the ICCM_ link lookup builds.
      colour_->links[{ids[0], ids[1]}] = value;
    } else {
      return fail("an unknown colour key " + key, error);
    }
    return true;
  }

  ServerData* data_;
  Section section_ = kNone;
  std::string locale_;
  ColourData* colour_ = nullptr;  // of the [colour] section being read
};

}  // namespace

bool parseServerData(const std::string& text, ServerData* data, std::string* error) {
  *data = ServerData{};
  Parser parser(data);
  std::istringstream in(text);
  std::string line;
  // Lines are counted from 1 for the error message.
  for (int n = 1; std::getline(in, line); ++n) {
    std::string why;
    if (!parser.line(line, &why)) {
      *error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
  }
  // A failure of encodeServerTexts also fails the parse, with its own error.
  return encodeServerTexts(data, error);
}

bool loadServerData(const std::string& path, ServerData* data, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  // The whole file is read in binary mode, so CR characters reach the parser, which trims them.
  text << in.rdbuf();
  if (!parseServerData(text.str(), data, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

const DeviceData* findDeviceNamed(const ServerData& data, const std::string& name) {
  for (const DeviceData& d : data.devices) {
    // The first device with the name wins when names repeat.
    if (d.name == name) return &d;
  }
  return nullptr;
}

namespace {

// The status attribute name prefix + number + one of the suffixes: the
// field it names of the numbered entry.
std::optional<std::string> statusField(const std::vector<StatusFields>& entries, const std::string& name,
                                       const std::string& prefix,
                                       const std::vector<std::pair<std::string, size_t>>& suffixes) {
  // The name must be the prefix, a 1-4 digit entry number with no leading zero, and exactly one
  // suffix. Example: "vidInput2MaxCapacity" with three inputs reads field 1 of entry 2.
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  size_t at = prefix.size();
  size_t digits = at;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  // "vidInput0Name", "vidInputName" and five-digit numbers are rejected.
  if (digits == at || digits - at > 4 || name[at] == '0') return std::nullopt;
  const size_t number = std::stoul(name.substr(at, digits - at));
  // Entries count from 1, so any number up to size() is valid.
  if (number > entries.size()) return std::nullopt;
  for (const auto& [suffix, field] : suffixes) {
    if (name.compare(digits, std::string::npos, suffix) != 0) continue;
    const std::string& text = entries[number - 1][field];
    // An empty field counts as no value, not as an empty text.
    if (text.empty()) return std::nullopt;
    return text;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> attributeValues(const DeviceData& device, const std::string& name) {
  auto explicitly = device.attributes.find(name);
  // An explicit attribute line always takes precedence over derived values.
  if (explicitly != device.attributes.end()) return explicitly->second;
  std::optional<std::string> value;
  // The counts are offered only when at least one input or supply line exists.
  if (name == "vidInputNumOfTrays" && !device.inputs.empty()) {
    value = std::to_string(device.inputs.size());
  } else if (name == "vidMarkerColorantNumOfColorants" && !device.supplies.empty()) {
    value = std::to_string(device.supplies.size());
  } else if (!(value = statusField(device.inputs, name, "vidInput",
                                   {{"Name", 0}, {"MaxCapacity", 1}, {"CurrentLevel", 2}, {"MediaName", 3},
                                    {"MediaType", 4}}))) {
    // The name is tried as an input field first, then as a supply colorant, then as supply
    // capacity or level.
    value = statusField(device.supplies, name, "vidMarkerColorant", {{"Value", 0}});
    if (!value) value = statusField(device.supplies, name, "vidMarkerSupply", {{"MaxCapacity", 1}, {"Level", 2}});
  }
  if (!value) return std::nullopt;
  return std::vector<std::string>{*value};
}

const std::string* findString(const std::vector<std::pair<std::string, std::string>>& strings,
                              const std::string& key) {
  // The search runs backwards, so the last line with the key is found first.
  for (auto it = strings.rbegin(); it != strings.rend(); ++it) {
    if (it->first == key) return &it->second;  // a later line overrides
  }
  return nullptr;
}

}  // namespace printserver
