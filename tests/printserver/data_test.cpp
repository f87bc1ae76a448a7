// The simulated server's data file.
#include <gtest/gtest.h>

#include <string>

#include "printserver/data.h"

namespace {

using printserver::ServerData;

TEST(ServerData, TheOfficeFixture) {
  ServerData d;
  std::string error;
  // The error text is printed when loading fails.
  ASSERT_TRUE(printserver::loadServerData(VEK_FIXTURES "/printserver/office.txt", &d, &error)) << error;
  // The file holds five info texts, the most the parser accepts.
  ASSERT_EQ(d.info.size(), 5u);
  EXPECT_EQ(d.info[4], "simulated");
  EXPECT_EQ(d.accounts.at("admin"), "s3cret");
  ASSERT_EQ(d.devices.size(), 2u);
  const auto& front = d.devices[0];
  EXPECT_EQ(front.numbers, (std::vector<int32_t>{7, 11, 13}));
  EXPECT_EQ(*front.message1, "Ready");
  EXPECT_EQ(front.attributes.at("vidMultiple"), (std::vector<std::string>{"first", "2", "third"}));
  ASSERT_EQ(front.trays.size(), 2u);
  EXPECT_EQ(front.trays[0].media, (std::vector<std::string>{"A4", "Letter"}));
  EXPECT_EQ(front.trays[1].capacity, 250);
  // The second device sets no message, so message1 is absent rather than an empty string.
  EXPECT_FALSE(d.devices[1].message1.has_value());
  EXPECT_EQ(d.features[0].first, "ZELT_CODEBASE");
  EXPECT_EQ(d.locales, (std::vector<std::string>{"en_US", "fr_FR"}));
  // findString returns a pointer into the table, or null when the key is not in that table.
  EXPECT_EQ(*printserver::findString(d.strings.at("en_US").contextual, "menu_open"), "Open the menu");
  EXPECT_EQ(printserver::findString(d.strings.at("fr_FR").plain, "open"), nullptr);
}

TEST(ServerData, ColourDataPerDevice) {
  ServerData d;
  std::string error;
  ASSERT_TRUE(printserver::loadServerData(VEK_FIXTURES "/printserver/office.txt", &d, &error)) << error;
  EXPECT_TRUE(d.colourServices);
  const printserver::ColourData& colour = d.devices[0].colour;
  ASSERT_EQ(colour.keys.size(), 4u);
  EXPECT_EQ(colour.keys[0].key, "*QWRGBOverride");
  EXPECT_EQ(colour.keys[0].defaultValue, "SRGB");
  EXPECT_EQ(colour.keys[0].values, (std::vector<std::string>{"NONE", "SRGB", "ADOBE"}));
  EXPECT_EQ(colour.keys[3].key, "*QWSimulation") << "in file order";
  EXPECT_EQ(colour.profiles.at("SRGB"), "RGB-SRGB");
  // A profile mapped to no id stays in the map as nullopt, so at() finds it.
  EXPECT_EQ(colour.profiles.at("NONE"), std::nullopt) << "mapped to no id";
  // Links are keyed by the pair of source id and destination id.
  EXPECT_EQ(colour.links.at({"RGB-SRGB", "OUT-PLAIN"}), "LINK_SRGB_PLAIN");
  EXPECT_TRUE(d.devices[1].colour.keys.empty());
  // Lookup needs the whole name; a prefix of it finds nothing.
  EXPECT_EQ(printserver::findDeviceNamed(d, "Torvo M20 (back office)"), &d.devices[1]);
  EXPECT_EQ(printserver::findDeviceNamed(d, "Torvo"), nullptr);

  // Parsing into the same d replaces what it held, so devices[0] is now device D. An empty field
  // before the first | gives key K no default value, and key L, with nothing after "=", gets no
  // values.
  ASSERT_TRUE(printserver::parseServerData("[server]\ncolour services = no\n[device]\nname = D\n[colour D]\n"
                                           "key K = | a | b\nkey L =\n",
                                           &d, &error))
      << error;
  EXPECT_FALSE(d.colourServices);
  const auto& keys = d.devices[0].colour.keys;
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].defaultValue, std::nullopt);
  EXPECT_EQ(keys[0].values, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(keys[1].values.empty());
}

TEST(ServerData, ALaterLineOverrides) {
  ServerData d;
  std::string error;
  // Both lines set k, and the later value is the one kept.
  ASSERT_TRUE(printserver::parseServerData("[strings en]\nk = one\nk = two\n", &d, &error)) << error;
  EXPECT_EQ(*printserver::findString(d.strings.at("en").plain, "k"), "two");
}

// Inputs and supplies give the status attributes a status query reads; an
// "attribute" line wins, an empty field gives none.
TEST(ServerData, InputsAndSuppliesGiveTheStatusAttributes) {
  ServerData d;
  std::string error;
  // TRAY_2's level of -3 gives way to the attribute line's 7, and TRAY_2 has no media fields, so
  // it has no MediaName.
  ASSERT_TRUE(printserver::parseServerData("[device]\n"
                                           "input = TRAY_1 | 500 | 250 | A4 | PLAIN\n"
                                           "input = TRAY_2 | 250 | -3\n"
                                           "supply = ATTR_VPMCV6 | 100 | 40\n"
                                           "attribute vidInput2CurrentLevel = 7\n",
                                           &d, &error))
      << error;
  const auto& device = d.devices[0];
  // One value gives that value, more than one gives "several", and none gives "none".
  auto value = [&](const char* name) {
    auto values = printserver::attributeValues(device, name);
    return values ? (values->size() == 1 ? values->front() : "several") : "none";
  };
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"vidInputNumOfTrays", "2"},           {"vidInput1Name", "TRAY_1"},
      {"vidInput1MaxCapacity", "500"},       {"vidInput1CurrentLevel", "250"},
      {"vidInput1MediaName", "A4"},          {"vidInput1MediaType", "PLAIN"},
      {"vidInput2CurrentLevel", "7"},        {"vidInput2MediaName", "none"},
      {"vidInput3Name", "none"},             {"vidInput01Name", "none"},
      {"vidInput1NameX", "none"},            {"vidMarkerColorantNumOfColorants", "1"},
      {"vidMarkerColorant1Value", "ATTR_VPMCV6"}, {"vidMarkerSupply1MaxCapacity", "100"},
      {"vidMarkerSupply1Level", "40"},       {"vidMarkerSupply2Level", "none"},
      {"vidMedia1Name", "none"},
  };
  // Indices count from 1 and are written without leading zeros; "01", a trailing X and index 3,
  // past the two inputs, all match nothing.
  for (const auto& c : cases) EXPECT_EQ(value(c.name), c.value) << c.name;
  ServerData none;
  // A device with no inputs has no tray-count attribute at all.
  ASSERT_TRUE(printserver::parseServerData("[device]\n", &none, &error));
  EXPECT_FALSE(printserver::attributeValues(none.devices[0], "vidInputNumOfTrays"));
}

TEST(ServerData, TheExampleOfficePrinter) {
  ServerData d;
  std::string error;
  // Only checks that the example file loads, with its counts.
  ASSERT_TRUE(printserver::loadServerData(VEK_EXAMPLES "/printserver/office-printer.txt", &d, &error)) << error;
  ASSERT_EQ(d.devices.size(), 1u);
  EXPECT_EQ(d.devices[0].inputs.size(), 3u);
  EXPECT_EQ(d.devices[0].supplies.size(), 4u);
  EXPECT_EQ(d.devices[0].trays.size(), 3u);
}

// A server of a text encoding holds every text converted to it, whatever
// section it comes from, so that it sends them so and finds what a client
// sends back in them.
TEST(ServerData, TextsInTheEncodingTheServerSends) {
  ServerData d;
  std::string error;
  // The fixture declares MACINTOSH, so the expected values are the converted bytes, not the file's
  // UTF-8.
  ASSERT_TRUE(printserver::loadServerData(VEK_FIXTURES "/printserver/macroman.txt", &d, &error)) << error;
  EXPECT_EQ(d.textEncoding, "MACINTOSH");
  EXPECT_EQ(d.defaultEncoding, "MacRoman") << "what it says it sends";
  const printserver::DeviceData& device = d.devices[0];
  EXPECT_EQ(device.name, "Torvo 9000 (2e \x8Etage)");
  EXPECT_EQ(*device.message2, "Bourrage papier \xD0 bac 2");
  EXPECT_EQ(device.inputs[1][0], "Bac 2 \x8Epais");
  EXPECT_EQ(device.trays[1].mediaType, "\x83pais");
  EXPECT_EQ(device.trays[1].media[0], "Carte \x8Epaisse");
  EXPECT_EQ(d.info[4], "simul\x8E");
  EXPECT_EQ(*printserver::findString(d.strings.at("en_US").plain, "PLAIN"), "Papier ordinaire \x8Epais");
  EXPECT_NE(printserver::findString(d.strings.at("en_US").contextual, "*QWOutProfile_Brillant"), nullptr);
  ASSERT_EQ(device.colour.keys.size(), 1u);
  EXPECT_EQ(*device.colour.keys[0].defaultValue, "D\x8E" "faut");
  EXPECT_EQ(device.colour.profiles.count("D\x8E" "faut"), 1u);

  ServerData plain;
  // With no text encoding line, texts are kept as the file's UTF-8 bytes.
  ASSERT_TRUE(printserver::parseServerData("[device]\nname = \xC3\xA9t\xC3\xA9\n", &plain, &error));
  EXPECT_EQ(plain.devices[0].name, "\xC3\xA9t\xC3\xA9") << "without one, the file's UTF-8";

  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"[server]\ntext encoding = KLINGON\n", "an unknown text encoding KLINGON"},
      {"[server]\ntext encoding = MACINTOSH\n[device]\nname = \xE2\x82\xB9\n",
       "\"\xE2\x82\xB9\" cannot be sent in MACINTOSH"},
      {"[server]\ntext encoding = ASCII\n[device]\nmessage = \xC3\xA9\n", "\"\xC3\xA9\" cannot be sent in ASCII"},
  };
  // A refusal names the encoding and quotes the text that cannot be converted to it.
  for (const auto& c : refused) {
    ServerData bad;
    EXPECT_FALSE(printserver::parseServerData(c.text, &bad, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ServerData, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"name = x\n", "line 1: a value outside any section"},
      {"[device]\n\nname\n", "line 3: a line without \"=\""},
      {"[printer]\n", "line 1: an unknown section [printer]"},
      {"[device\n", "line 1: an unclosed section name"},
      {"[device]\ntray = a | b | many | 1\n", "line 2: a tray's numbers"},
      {"[device]\ntray = a | b\n", "line 2: a tray needs name | media type | capacity | level"},
      {"[device]\nnumbers = 1 | 99999999999\n", "line 2: not a number: 99999999999"},
      {"[server]\nready = maybe\n", "line 2: ready is yes or no"},
      {"[server]\ninfo = 1|2|3|4|5|6\n", "line 2: more than five info texts"},
      {"[device]\ncolour = red\n", "line 2: an unknown device key colour"},
      {"[device]\nname = A\n[colour B]\n", "line 3: colour data for an undeclared device B"},
      {"[device]\nname = A\n[colour A]\nlink x = y\n", "line 4: a link needs source id | destination id"},
      {"[device]\nname = A\n[colour A]\nkey = y\n", "line 4: an unknown colour key key"},
      {"[server]\ncolour services = maybe\n", "line 2: colour services is yes or no"},
  };
  for (const Case& c : cases) {
    ServerData d;
    std::string error;
    EXPECT_FALSE(printserver::parseServerData(c.text, &d, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  ServerData d;
  std::string error;
  // A missing file fails with a message that names its path.
  EXPECT_FALSE(printserver::loadServerData("/nonexistent/data.txt", &d, &error));
  EXPECT_EQ(error, "cannot read /nonexistent/data.txt");
}

}  // namespace
