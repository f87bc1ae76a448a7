// Localization: the locale chosen from the plug-in's strings, the locale and
// encoding lists, the opens, and the localized look-ups.
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"
#include "session/Localization.h"
#include "session/Vestrona.h"
#include "session_test_util.h"
#include "../support/temp_directory.h"

namespace {

using testing_session::SessionTest;

// Converts through a 256-byte buffer; null gives "(null)", and a string that fails to convert
// (including one too long for the buffer) gives "(unconvertible)", so a failed read shows up in
// the assertion text instead of crashing.
std::string text(CFStringRef string) {
  if (!string) return "(null)";
  char buffer[256];
  if (!CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "(unconvertible)";
  return buffer;
}

// The entry is cast to CFStringRef unchecked; the index must lie within the array's count.
std::string element(CFArrayRef list, CFIndex index) {
  return text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, index)));
}

// A plug-in bundle whose default strings table holds the given
// "ServerLanguage" entry (none: a table without it), recorded as the
// plug-in's bundle for the test's life.
class PlugInBundle {
 public:
  // Builds a minimal bundle on disk (an Info.plist with only an identifier, and an English.lproj
  // table always holding "Other") and registers it, so a localization object made afterwards reads
  // this table.
  explicit PlugInBundle(std::optional<std::string> serverLanguage) : folder_("session-bundle") {
    std::string contents = folder_.path() + "/Test.plugin/Contents";
    std::string strings = contents + "/Resources/English.lproj";
    std::filesystem::create_directories(strings);
    std::ofstream(contents + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>com.vek.test.session</string>\n</dict>\n</plist>\n";
    // The table always has an entry, so the tableWithoutKey case tests a present table lacking the
    // key rather than an empty file.
    std::ofstream table(strings + "/Localizable.strings");
    table << "\"Other\" = \"Autre\";\n";
    if (serverLanguage) table << "\"ServerLanguage\" = \"" << *serverLanguage << "\";\n";
    // Closing flushes the table to disk before anything opens the bundle and reads it.
    table.close();
    std::string path = folder_.path() + "/Test.plugin";
    // The final true marks the path as a directory, as a bundle is.
    CFOwned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true));
    bundle_ = CFBundleCreate(nullptr, url);
    EXPECT_NE(bundle_, nullptr);
    // Registration must come before the connection is made; the parameterized test emplaces the
    // bundle before calling localization().
    PDEBundle::InitBundle(bundle_);
  }
  // The registration is cleared first, so the registry never holds a bundle that has already been
  // released.
  ~PlugInBundle() {
    PDEBundle::InitBundle(nullptr);
    if (bundle_) CFRelease(bundle_);
  }

 private:
  TempDirectory folder_;
  CFBundleRef bundle_ = nullptr;
};

// Tests of one connection's localization object.
class LocalizationTest : public SessionTest {
 protected:
  // The localization object of a new connection, opened for locale 0 when
  // asked; null when there is none.
  Localization* localization(bool open) {
    // Assigning replaces any previous connection; the fixture keeps it so TearDown can end it.
    connection_ = connected();
    Localization* made = connection_->GetLocalizationObject();
    EXPECT_NE(made, nullptr);
    // A failed open is reported but the object is still returned, so a test can go on inspecting
    // it.
    if (made != nullptr && open) {
      EXPECT_EQ(made->OpenSession(0), 0);
    }
    return made;
  }
  // The connection is dropped before the base TearDown so it closes while the test server still
  // runs.
  void TearDown() override {
    connection_.reset();
    SessionTest::TearDown();
  }

  std::unique_ptr<Vestrona> connection_;
};

// chosen is GetCurrentLocale right after construction; opened is the locale sent with
// LOCL_openSession once the language and encoding lists have been fetched.
struct LocaleCase {
  const char* name;
  bool bundle;
  std::optional<std::string> serverLanguage;
  const char* chosen;   // after construction
  const char* opened;   // the locale the open carries, after the list fetch
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

// 63 characters: the most the locale field holds.
const std::string kLongestNameText(63, 'x');
// Points into kLongestNameText, which is defined just above in the same file and so is built
// first.
const char* const kLongestName = kLongestNameText.c_str();

class ChosenLocale : public LocalizationTest, public ::testing::WithParamInterface<LocaleCase> {};

// The server default is set to de_DE, so the cases tell apart three outcomes: the plug-in's
// language (french, longest), en_US when the key or bundle is absent, and an empty choice filled
// from de_DE (notAscii, tooLong at 64 characters).
TEST_P(ChosenLocale, OpenCarriesTheLocaleOfThePlugInsStrings) {
  const LocaleCase& c = GetParam();
  printserver::ServerData data = testing_session::officeData();
  data.defaultLocale = "de_DE";
  start(std::move(data));
  std::optional<PlugInBundle> bundle;
  if (c.bundle) bundle.emplace(c.serverLanguage);
  Localization* localization = this->localization(false);
  ASSERT_NE(localization, nullptr);
  EXPECT_STREQ(localization->GetCurrentLocale(), c.chosen);

  // The lists are fetched before the open because an empty chosen locale is filled from the server
  // default only during that fetch.
  ASSERT_NE(connection_->GetLanguages(), nullptr);
  ASSERT_NE(connection_->GetEncodings(), nullptr);
  EXPECT_EQ(localization->OpenSession(0), 0);
  auto opens = callsOf("LOCL_openSession");
  ASSERT_EQ(opens.size(), 1u);
  // Session marker, encoding, locale, index.
  EXPECT_EQ(opens[0].items[2].text, c.opened);
  EXPECT_EQ(opens[0].items[1].text, "UTF-8") << "the server's default encoding";
  // Index 0 is sent as the number item.
  EXPECT_EQ(opens[0].items[3].number, 0);
}

// The lambda uses each case's name as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Strings, ChosenLocale,
    ::testing::Values(LocaleCase{"french", true, "fr_FR", "fr_FR", "fr_FR"},
                      LocaleCase{"tableWithoutKey", true, std::nullopt, "en_US", "en_US"},
                      LocaleCase{"noBundle", false, std::nullopt, "en_US", "en_US"},
                      LocaleCase{"notAscii", true, "fran\xc3\xa7" "ais", "", "de_DE"},
                      LocaleCase{"longest", true, std::string(63, 'x'), kLongestName, kLongestName},
                      LocaleCase{"tooLong", true, std::string(64, 'x'), "", "de_DE"}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

// A 70-character server default with an unusable plug-in language: the list keeps all 70, and the
// current locale takes only the first 63.
TEST_F(LocalizationTest, EmptyLocaleTakesAtMost63CharactersOfTheServersDefault) {
  printserver::ServerData data = testing_session::officeData();
  data.defaultLocale = std::string(70, 'y');
  start(std::move(data));
  PlugInBundle bundle(std::string("fran\xc3\xa7" "ais"));
  Localization* localization = this->localization(false);
  ASSERT_NE(localization, nullptr);
  EXPECT_STREQ(localization->GetCurrentLocale(), "");
  CFArrayRef list = connection_->GetLanguages();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(element(list, 0), std::string(70, 'y')) << "the list keeps the default whole";
  // Read only after GetLanguages, since that fetch is what fills the empty locale.
  EXPECT_EQ(localization->GetCurrentLocale(), std::string(63, 'y'));
}

// With 300 server locales the list holds the default plus the first 255: 256 entries, the last
// being xx_254.
TEST_F(SessionTest, LocaleListTakesTheDefaultAndAtMost255Locales) {
  printserver::ServerData data = testing_session::officeData();
  data.locales.clear();
  for (int i = 0; i < 300; ++i) data.locales.push_back("xx_" + std::to_string(i));
  start(std::move(data));
  auto v = connected();
  CFArrayRef list = v->GetLanguages();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(CFArrayGetCount(list), 256);
  EXPECT_EQ(element(list, 0), "en_US");
  EXPECT_EQ(element(list, 1), "xx_0");
  EXPECT_EQ(element(list, 255), "xx_254");
}

// Both locale calls answer -4, yet the list still holds one empty default entry and the current
// locale keeps en_US, the choice made when the plug-in has no bundle.
TEST_F(LocalizationTest, ListsOfAServerThatFailsHoldAnEmptyDefault) {
  startWith([](printserver::PrintServerConfig& config) {
    config.handlers["LOCL_getDefaultLocale"].run = testing_session::replyingCode(-4);
    config.handlers["LOCL_getLocales"].run = testing_session::replyingCode(-4);
  });
  Localization* localization = this->localization(false);
  ASSERT_NE(localization, nullptr);
  CFArrayRef list = localization->GetLocaleList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(CFArrayGetCount(list), 1);
  EXPECT_EQ(element(list, 0), "");
  EXPECT_STREQ(localization->GetCurrentLocale(), "en_US");
  // The second call must return the same array without asking the server again.
  EXPECT_EQ(localization->GetLocaleList(), list) << "built once";
  EXPECT_EQ(countOf("LOCL_getLocales"), 1u);
  // The encodings list the server's default twice: as default and listed.
  CFArrayRef encodings = localization->GetEncodingList();
  // Three entries, the server default first and the listed UTF-8 second.
  ASSERT_EQ(CFArrayGetCount(encodings), 3);
  EXPECT_EQ(element(encodings, 0), "UTF-8");
  EXPECT_EQ(element(encodings, 1), "UTF-8");
  EXPECT_STREQ(localization->GetCurrentEncoding(), "UTF-8");
}

// Each open sends its own LOCL_openSession and gets a new session id, yet IsOpen stays false;
// caching and closing send nothing.
TEST_F(LocalizationTest, EveryOpenStartsANewServerSessionThatNeverCountsAsOpen) {
  start();
  Localization* localization = this->localization(false);
  ASSERT_NE(localization, nullptr);
  EXPECT_EQ(localization->OpenSession(0), 0);
  int32_t first = localization->GetSessionHandle()->session_id;
  EXPECT_EQ(localization->OpenSession(0), 0);
  int32_t second = localization->GetSessionHandle()->session_id;
  EXPECT_EQ(countOf("LOCL_openSession"), 2u);
  EXPECT_NE(first, second);
  EXPECT_FALSE(localization->IsOpen());

  localization->CacheStrings();
  EXPECT_EQ(countOf("LOCL_getTree"), 0u) << "caching sends nothing";
  EXPECT_EQ(localization->CloseSession(), 0);
  EXPECT_EQ(countOf("LOCL_closeSession"), 0u);

  // Look-ups still go to the server through the handle.
  CFOwned<CFStringRef> tray(localization->GetKeywordString("TRAY_1", nullptr));
  EXPECT_EQ(text(tray), "Tray 1");
  auto lookups = callsOf("LOCL_getStringWithContext");
  ASSERT_EQ(lookups.size(), 1u);
  // The look-up carries the session id from the latest open.
  EXPECT_EQ(lookups[0].items[3].number, second);
}

// Without a locale index, the synchronous open returns -1 and the asynchronous one null, and
// neither sends anything.
TEST_F(LocalizationTest, OpensWithoutALocaleIndexFail) {
  start();
  Localization* localization = this->localization(false);
  ASSERT_NE(localization, nullptr);
  EXPECT_EQ(localization->OpenSession(), -1);
  EXPECT_EQ(localization->OpenSessionAsync(), nullptr);
  EXPECT_EQ(countOf("LOCL_openSession"), 0u);
}

TEST_F(LocalizationTest, KeywordStringsFallBackToTheKeyAlone) {
  start();
  Localization* localization = this->localization(true);
  ASSERT_NE(localization, nullptr);
  CFOwned<CFStringRef> qualified(localization->GetKeywordString("TRAY_1", "vidInput1Name"));
  EXPECT_EQ(text(qualified), "Upper tray");
  // The server answers -100 for a missing qualified string: the client
  // itself asks for the key alone.
  CFOwned<CFStringRef> plain(localization->GetKeywordString("TRAY_2", "vidInput2Name"));
  EXPECT_EQ(text(plain), "Tray 2");
  // GetOptionString takes the context first and the key second, the reverse of GetKeywordString.
  CFOwned<CFStringRef> option(localization->GetOptionString("vidInput2Name", "TRAY_2"));
  EXPECT_EQ(text(option), "Tray 2");
  // An unknown key yields null, not the key itself.
  CFOwned<CFStringRef> missing(localization->GetKeywordString("NO_SUCH_KEY", "ctx"));
  EXPECT_EQ(missing.get(), nullptr);
}

// A server that answers a missing qualified string with its own code, so
// that the client does not fall back.
printserver::Handler answeringMissingContextWith(int32_t code, printserver::Handler base) {
  // Keeps the handler's request format. When a context is present and the session is known, it
  // looks up context_key (for example vidInput2Name_TRAY_2) among that locale's contextual
  // strings; if the string is missing, it replies with the given code and returns nullopt, so the
  // connection stays open. Every other request goes to the original handler.
  return {base.requestFormat,
          [code, run = base.run](const std::vector<printserver::Item>& in, printserver::ReplyWriter& out,
                                 printserver::CallContext& c) -> std::optional<int32_t> {
            // Text marker, key, context, session.
            auto session = c.sessions.find(static_cast<int32_t>(in[3].number));
            if (in[2].present && session != c.sessions.end()) {
              auto strings = c.data.strings.find(session->second.locale);
              // A locale with no strings table counts as a missing string too.
              if (strings == c.data.strings.end() ||
                  printserver::findString(strings->second.contextual, in[2].text + "_" + in[1].text) == nullptr) {
                out.number(code);
                return std::nullopt;
              }
            }
            return run(in, out, c);
          }};
}

// With -5 for a missing qualified string, a keyword look-up still retries without the context (two
// calls), an option look-up does not (one call, null), and no retry uses LOCL_getString.
TEST_F(LocalizationTest, OnlyKeywordStringsRetryWithoutTheContext) {
  startWith([](printserver::PrintServerConfig& config) {
    config.handlers["LOCL_getStringWithContext"] =
        answeringMissingContextWith(-5, config.handlers["LOCL_getStringWithContext"]);
  });
  Localization* localization = this->localization(true);
  ASSERT_NE(localization, nullptr);
  CFOwned<CFStringRef> keyword(localization->GetKeywordString("TRAY_2", "vidInput2Name"));
  EXPECT_EQ(text(keyword), "Tray 2");
  EXPECT_EQ(countOf("LOCL_getStringWithContext"), 2u);
  CFOwned<CFStringRef> option(localization->GetOptionString("vidInput2Name", "TRAY_2"));
  EXPECT_EQ(option.get(), nullptr);
  EXPECT_EQ(countOf("LOCL_getStringWithContext"), 3u);
  EXPECT_EQ(countOf("LOCL_getString"), 0u);
}

// A text that is not valid in the encoding the server names (UTF-8 here)
// is read as Mac OS Roman, never dropped.
TEST_F(LocalizationTest, TextNotValidInTheServersEncodingIsReadAsMacRoman) {
  // The trailing byte is not valid UTF-8 on its own, so the server text is invalid in the named
  // encoding.
  printserver::ServerData data = testing_session::officeData();
  data.strings["en_US"].plain.emplace_back("BROKEN", "caf\x8E");
  start(std::move(data));
  Localization* localization = this->localization(true);
  ASSERT_NE(localization, nullptr);
  // Fetches the encoding list so the current encoding is settled before it is checked.
  localization->FetchEncodingList();
  EXPECT_STREQ(localization->GetCurrentEncoding(), "UTF-8");
  CFOwned<CFStringRef> broken(localization->GetKeywordString("BROKEN", nullptr));
  // The bytes are decoded as Mac OS Roman and the result compared in UTF-8.
  EXPECT_EQ(text(broken.get()), "café");
}

}  // namespace
