// What the simulated server answers with, read from a data file.
//
// The file is UTF-8 text in sections; "#" starts a comment line, blank lines
// are skipped, every other line is "key = value" (both trimmed). Lists are
// separated by "|".
//
//   [server]
//   info = five texts | of the server-information record
//   ready = yes | no                     the readiness answer
//   colour services = yes | no           no: the colour services (CLDF_,
//                                        COLR_, ICCM_) are answered as
//                                        operations the server lacks
//   text encoding = MACINTOSH            the encoding every text is sent in
//                                        (an iconv name; absent: as the file
//                                        holds them, UTF-8); what the server
//                                        says it sends is "default encoding"
//   [account]
//   <user> = <password>                  accounts AUTH_verifyPassword accepts
//   [device]                             one section per device, in order
//   name = display name
//   model = model text
//   version = version text
//   numbers = 1 | 2 | 3                  the information record's number list
//   message = first status message       (absent: none)
//   message2 = second status message     (absent: none)
//   attribute <name> = value | value     attribute values (numbers read from them)
//   tray = name | media type | capacity | level | media name | media name ...
//                                        a record of DEV_getTrayInfo
//   input = name | capacity | level | media name | media type
//                                        a paper tray as the status attributes
//                                        give it: vidInput<n>Name, ...MaxCapacity,
//                                        ...CurrentLevel, ...MediaName, ...MediaType
//                                        (n from 1, in file order; an empty or
//                                        missing field gives no attribute) and
//                                        vidInputNumOfTrays
//   supply = colorant | capacity | level a colorant supply: vidMarkerColorant<n>Value,
//                                        vidMarkerSupply<n>MaxCapacity, ...Level and
//                                        vidMarkerColorantNumOfColorants
//                                        ("attribute" lines win over both)
//   [features]
//   <key> = <value>                      in file order
//   [localisation]
//   default locale = en_US
//   locales = en_US | fr_FR
//   default encoding = UTF-8
//   encodings = UTF-8 | ISO-8859-1
//   [strings <locale>]
//   <key> = <text>                       plain strings
//   [context strings <locale>]
//   <context>_<key> = <text>             context-qualified strings
//   [colour <device name>]               the colour services' data of a device
//                                        declared before (a device without one
//                                        has no colour keys)
//   key <key> = default | value | value  a colour key in the server's order;
//                                        an empty default: none
//   profile <description> = <id>         a profile description's id (empty:
//                                        mapped, but to no id)
//   link <source id> | <destination id> = <device-link name>
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace printserver {

struct TrayData {
  std::string name;
  std::string mediaType;
  int32_t capacity = 0;
  int32_t level = 0;
  std::vector<std::string> media;
};

struct ColourKeyData {
  std::string key;
  std::optional<std::string> defaultValue;
  std::vector<std::string> values;
};

struct ColourData {
  std::vector<ColourKeyData> keys;                                       // in the server's order
  std::map<std::string, std::optional<std::string>> profiles;           // description -> id
  std::map<std::pair<std::string, std::string>, std::string> links;     // (source, destination) -> name
};

// The status attributes of one input tray or one colorant supply, as texts
// in the order of their data-file line ("" for none).
using StatusFields = std::vector<std::string>;

struct DeviceData {
  std::string name;
  std::string model;
  std::string version;
  std::vector<int32_t> numbers;
  std::optional<std::string> message1;
  std::optional<std::string> message2;
  std::map<std::string, std::vector<std::string>> attributes;
  std::vector<TrayData> trays;
  ColourData colour;
  std::vector<StatusFields> inputs;    // name, capacity, level, media name, media type
  std::vector<StatusFields> supplies;  // colorant, capacity, level
};

// The values of a device's attribute: its "attribute" line, else what its
// inputs and supplies give; none when neither has it.
std::optional<std::vector<std::string>> attributeValues(const DeviceData& device, const std::string& name);

struct LocaleStrings {
  std::vector<std::pair<std::string, std::string>> contextual;  // "context_key", in file order
  std::vector<std::pair<std::string, std::string>> plain;
};

struct ServerData {
  std::vector<std::string> info;  // up to five texts
  bool servicesReady = true;
  bool colourServices = true;
  std::string textEncoding;  // empty: the file's UTF-8; the texts below are held converted
  std::map<std::string, std::string> accounts;
  std::vector<DeviceData> devices;
  std::vector<std::pair<std::string, std::string>> features;
  std::string defaultLocale;
  std::vector<std::string> locales;
  std::string defaultEncoding;
  std::vector<std::string> encodings;
  std::map<std::string, LocaleStrings> strings;  // by locale
};

// Reads a data file: true, or false with the reason (and line) in *error.
// Its texts come converted to its text encoding.
bool loadServerData(const std::string& path, ServerData* data, std::string* error);
// The same from the file's text.
bool parseServerData(const std::string& text, ServerData* data, std::string* error);

// Converts every text of the data from UTF-8 to its text encoding (nothing
// without one): false, with the reason, for an encoding iconv does not know
// or a text it cannot hold.
bool encodeServerTexts(ServerData* data, std::string* error);

// The device of that display name, or null.
const DeviceData* findDeviceNamed(const ServerData& data, const std::string& name);

// The text of a key in a locale's strings, or null.
const std::string* findString(const std::vector<std::pair<std::string, std::string>>& strings, const std::string& key);

}  // namespace printserver
