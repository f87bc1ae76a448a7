// Server texts: the bytes a server sends read in the encoding it names,
// Mac OS Roman where they are not valid in it, and every caller of the
// session layer (trays, media, messages, localized strings, colour names)
// reading them so, against a server that sends Mac OS Roman.
#include "session/ServerText.h"

#include <string>
#include <vector>

#include "platform/cfowned.h"
#include "session/Localization.h"
#include "session/PigmoraSession.h"
#include "session/ServerDevice.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"
#include "session_test_util.h"

namespace {

using testing_session::SessionTest;

std::string Utf8(CFStringRef text) {
  if (text == nullptr) return "(null)";
  char buffer[1024];
  return CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "(unconvertible)";
}

// The text as a new string decoded under the encoding a server named.
std::string Shown(const std::string& bytes, const char* named) {
  CFOwned<CFStringRef> text(CreateServerString(bytes.c_str(), ServerEncodingNamed(named)));
  return Utf8(text);
}

TEST(ServerText, DecodedInTheNamedEncodingElseMacRoman) {
  const struct {
    const char* name;
    const char* named;
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"UTF-8 as named", "UTF-8", "Bac 1 \xC3\xA9pais", "Bac 1 épais"},
      {"Mac Roman as named", "MacRoman", "Bac 1 \x8Epais", "Bac 1 épais"},
      {"Mac Roman by its iconv name", "MACINTOSH", "Papier ordinaire \x8Epais", "Papier ordinaire épais"},
      {"named UTF-8, sent Mac Roman", "UTF-8", "Bourrage papier \xD0 bac 2", "Bourrage papier – bac 2"},
      {"nothing named, UTF-8", "", "Bourrage papier \xE2\x80\x93 bac 2", "Bourrage papier – bac 2"},
      {"nothing named, Mac Roman", nullptr, "Bourrage papier \xD0 bac 2", "Bourrage papier – bac 2"},
      {"an unknown name, Mac Roman", "EBCDIC-FR", "\x8E", "é"},
      {"named ASCII, sent Mac Roman", "US-ASCII", "Pr\x90t", "Prêt"},
      {"ISO Latin 1", "iso_8859-1", "\xE9t\xE9", "été"},
      {"Windows Latin 1", "windows-1252", "\x96", "–"},
      {"Shift-JIS", "Shift_JIS", "\x82\xA0", "あ"},
      {"plain ASCII whatever the name", "MacRoman", "Tray 1", "Tray 1"},
      {"empty", "UTF-8", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.bytes, c.named), c.shown) << c.name;
  EXPECT_EQ(CreateServerString(nullptr, kCFStringEncodingUTF8), nullptr);
}

// No server text is ever lost: every byte reads as one character.
TEST(ServerText, EveryByteIsReadUnderEveryNamedEncoding) {
  for (const char* named : {"UTF-8", "US-ASCII", "", "Shift_JIS"}) {
    for (int byte = 1; byte < 256; ++byte) {
      const char text[] = {char(byte), 'x', '\0'};
      CFOwned<CFStringRef> shown(CreateServerString(text, ServerEncodingNamed(named)));
      ASSERT_NE(shown.get(), nullptr) << named << " " << byte;
      EXPECT_GE(CFStringGetLength(shown), 1) << named << " " << byte;
    }
  }
}

TEST(ServerText, EncodingNames) {
  const struct {
    const char* name;
    CFStringEncoding encoding;
  } cases[] = {
      {"UTF-8", kCFStringEncodingUTF8},         {"utf8", kCFStringEncodingUTF8},
      {"MacRoman", kCFStringEncodingMacRoman},  {"Mac OS Roman", kCFStringEncodingMacRoman},
      {"x-mac-roman", kCFStringEncodingMacRoman}, {"ISO-8859-1", kCFStringEncodingISOLatin1},
      {"ISO-8859-2", kCFStringEncodingISOLatin2}, {"ISO-8859-9", kCFStringEncodingISOLatin5},
      {"CP1252", kCFStringEncodingWindowsLatin1}, {"SJIS", kCFStringEncodingShiftJIS},
      {"", kCFStringEncodingInvalidId},          {"UTF-16", kCFStringEncodingInvalidId},
      {"ISO-8859-15", kCFStringEncodingInvalidId},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerEncodingNamed(c.name), c.encoding) << c.name;
  EXPECT_EQ(ServerEncodingNamed(nullptr), kCFStringEncodingInvalidId);
  EXPECT_EQ(ServerEncodingNamed(std::string(1000, 'u').c_str()), kCFStringEncodingInvalidId);
}

printserver::ServerData MacRomanOffice() {
  printserver::ServerData data;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(VEK_FIXTURES "/printserver/macroman.txt", &data, &error)) << error;
  return data;
}

class MacRomanServer : public SessionTest {
 protected:
  // Connected as the panes connect: the lists fetched (the default
  // encoding with them), the localization session opened.
  Vestrona& Connected() {
    start(MacRomanOffice());
    vestrona_ = connected(5);
    vestrona_->GetLanguages();
    vestrona_->GetEncodings();
    if (Localization* localization = vestrona_->GetLocalizationObject()) localization->OpenSession(0);
    return *vestrona_;
  }
  std::unique_ptr<Vestrona> vestrona_;
};

// The status query's reads: a localized tray name and media name, a tray
// name sent as it is, a media name only in the tray records, the messages.
TEST_F(MacRomanServer, TraysMediaAndMessages) {
  Vestrona& v = Connected();
  ServerInfo* info = v.GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  ServerDevice* device = info->FetchDeviceInfo(0);
  ASSERT_NE(device, nullptr);
  std::vector<std::string> trays;
  for (auto tray = device->TrayInfoBegin(); tray != device->TrayInfoEnd(); ++tray)
    trays.push_back(Utf8((*tray)->GetTrayName()) + " / " + Utf8((*tray)->GetMediaName()) + " / " +
                    Utf8((*tray)->GetMediaType()));
  EXPECT_EQ(trays, (std::vector<std::string>{"Bac 1 épais / Papier ordinaire épais / Papier ordinaire épais",
                                             "Bac 2 épais / Carte épaisse / (null)"}));
  char first[256] = "old";
  char second[256] = "old";
  device->GetMessages(first, second);
  EXPECT_STREQ(first, "Prêt");
  EXPECT_STREQ(second, "Bourrage papier – bac 2");
}

// A message cut to 255 bytes of UTF-8 ends at a whole character: 200 Mac
// Roman bytes of "é" are 400 bytes of UTF-8.
TEST_F(MacRomanServer, ALongMessageIsCutAtAWholeCharacter) {
  printserver::ServerData data = MacRomanOffice();
  data.devices[0].message2 = std::string(200, '\x8E');
  start(std::move(data));
  auto v = connected(5);
  v->GetEncodings();
  ServerInfo* info = v->GetServerInfoObject();
  ASSERT_NE(info, nullptr);
  char first[256], second[256];
  info->GetDevice(0)->GetMessages(first, second);
  std::string expected;
  for (int i = 0; i < 127; ++i) expected += "é";
  EXPECT_EQ(std::string(second), expected);
}

// The colour session's names: a key's and a value's localized names, and a
// value without one shown as the server sent it.
TEST_F(MacRomanServer, ColourNames) {
  Vestrona& v = Connected();
  PigmoraSession* session = v.GetPigmoraObject(nullptr);
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(session->OpenSession("Torvo 9000 (2e \x8Etage)"), 0) << "the device name goes back as it came";
  session->GetColorSettings();
  ASSERT_NE(session->KeywordObjectBegin(), session->KeywordObjectEnd());
  const KeywordContainer& key = *session->KeywordObjectBegin()->second;
  EXPECT_EQ(Utf8(key.GetLocalizedName()), "Profil de sortie");
  std::vector<std::string> values;
  for (auto s = key.FirstSetting(); s != key.EndSetting(); ++s)
    values.push_back(std::string((*s)->GetLocalString()) + "=" + Utf8((*s)->GetDisplayName()));
  EXPECT_EQ(values, (std::vector<std::string>{"D\x8E" "faut=Défaut", "Brillant=Papier brillant – satiné"}))
      << "the values keep the server's bytes as keywords";
  session->CloseSession();
}

}  // namespace
