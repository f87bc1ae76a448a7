// The colour sessions against the simulated server: the colour-settings
// walk and its transfer into an option model, what the walk refuses, the
// colour-profile look-ups, the opens the server refuses or does not offer,
// and the sessions' place in their connection's life.
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cfowned.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "session/ColrSession.h"
#include "session/Localization.h"
#include "session/PigmoraSession.h"
#include "session/PigmoraToPPD.h"
#include "session/Vestrona.h"
#include "session_test_util.h"

namespace {

using testing_session::SessionTest;

// Devices of the simulated office data: the front device has colour keys, the back one none.
constexpr char kFront[] = "Torvo C9000 (front office)";
constexpr char kBack[] = "Torvo M20 (back office)";

// A null string gives "(null)". Text that cannot be converted to UTF-8 within 1024 bytes gives
// "(unconvertible)".
std::string text(CFStringRef string) {
  if (!string) return "(null)";
  char buffer[1024];
  if (!CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)) return "(unconvertible)";
  return buffer;
}

// The model is freed through Release, never delete.
struct ReleaseModel {
  void operator()(VEKPPD* model) const { model->Release(); }
};
using Model = std::unique_ptr<VEKPPD, ReleaseModel>;

// The colour PPD, with orphans and hidden elements kept as the panes open it.
Model colourModel() {
  const std::string path = VEK_FIXTURES "/ppd/serverfed.ppd";
  CFOwned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
  // The parse options keep orphan and hidden elements.
  Model model(new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr));
  // EXPECT rather than ASSERT, so the helper returns the model either way.
  EXPECT_TRUE(model->IsValidPPD());
  return model;
}

// The model's pop-ups in collection order, one line each: keyword, title,
// group, default keyword, the selected position, then the items as
// keyword=name.
std::vector<std::string> popups(VEKPPD& model) {
  std::vector<std::string> lines;
  PPDXControls* controls = model.GetControls();
  for (PPDXPopupControl* p = controls->FirstPopupControl(); p; p = controls->NextPopupControl()) {
    // Any null text prints as "-".
    auto orNone = [](const char* s) { return std::string(s != nullptr ? s : "-"); };
    std::string line = orNone(p->Keyword()) + " \"" + orNone(p->UserName()) + "\" in " +
                       orNone(p->GetParent() != nullptr ? p->GetParent()->Keyword() : nullptr) +
                       " default " + orNone(p->DefaultKeyword()) + " selected " + std::to_string(p->GetValue()) + ":";
    for (_PopupItem* item = p->FirstItem(); item; item = p->NextItem()) {
      line += " " + orNone(item->Keyword()) + "=" + orNone(item->UserName());
    }
    lines.push_back(line);
  }
  return lines;
}

// One container, as "key "name" default: value=name ...".
std::string describe(const KeywordContainer& c) {
  std::string line = std::string(c.GetKeyword()) + " \"" + text(c.GetLocalizedName()) + "\" default " +
                     c.GetDefaultItem() + ":";
  // Settings in the container's own order, each as local string=display name; a null display name
  // prints "(null)" through text().
  for (auto s = c.FirstSetting(); s != c.EndSetting(); ++s) {
    line += " " + std::string((*s)->GetLocalString()) + "=" + text((*s)->GetDisplayName());
  }
  return line;
}

std::vector<std::string> describe(const PigmoraSession& session) {
  std::vector<std::string> lines;
  // Containers in the session's keyword order, which the tests expect to be the byte order of the
  // keys.
  for (auto k = session.KeywordObjectBegin(); k != session.KeywordObjectEnd(); ++k) {
    lines.push_back(describe(*k->second));
  }
  return lines;
}

// The pop-ups of the colour PPD, and two that the office server's keys add
// and that its changes leave alone.
const std::string kPlainColourMode =
    "*QWColorMode \"Colour Mode\" in TVPigmora default CMYK selected 1: CMYK=Colour Grayscale=Greyscale";
// The colour PPD's own *QWPureBlack, which server transfers leave as it is. Its default, On, is
// what server pop-ups of that key fall back to.
const std::string kPlainPureBlack =
    "*QWPureBlack \"Pure Black Text and Graphics\" in TVPigmora default On selected 1: On=On Off=Off";
// A server key whose localized name is given for the key and for one of its values.
const std::string kServerOutProfile =
    "*QWOutProfileBidi \"Output Profile\" in TVPigmora default Default selected 1: Default=Default "
    "Plain=Plain paper Glossy=Glossy";
// With no localized name, the title is the keyword itself.
const std::string kServerSimulation =
    "*QWSimulationBidi \"*QWSimulation\" in TVPigmora default NONE selected 1: NONE=NONE SWOP=SWOP";

class ColourTest : public SessionTest {
 protected:
  void TearDown() override {
    // The connection, and its sessions with it, goes before the base class's teardown runs.
    connection_.reset();
    SessionTest::TearDown();
  }

  // A new connection with its localization session open, as the colour
  // pane's fetch has it.
  Vestrona& connect() {
    // Assigning here deletes any earlier connection, which closes that connection's sessions.
    connection_ = connected();
    Localization* localization = connection_->GetLocalizationObject();
    EXPECT_NE(localization, nullptr);
    if (localization != nullptr) {
      // Languages and encodings are fetched before the localization open, which must return 0.
      connection_->GetLanguages();
      connection_->GetEncodings();
      EXPECT_EQ(localization->OpenSession(0), 0);
    }
    return *connection_;
  }

  // The colour-settings session of the device, opened and walked: the
  // walk's result in *result.
  PigmoraSession* walked(const char* device, uint8_t* result) {
    // No device yet: the name is given to OpenSession.
    PigmoraSession* session = connect().GetPigmoraObject(nullptr);
    EXPECT_NE(session, nullptr);
    if (session == nullptr) return nullptr;
    EXPECT_EQ(session->OpenSession(device), kPigmoraOK);
    *result = session->GetColorSettings();
    return session;
  }

  std::unique_ptr<Vestrona> connection_;
};

TEST_F(ColourTest, KeysBecomeBidiPopupsOfTheColourGroupInByteOrder) {
  start();
  uint8_t result = 0;
  PigmoraSession* session = walked(kFront, &result);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(result, kPigmoraNoMore) << "the server's end";
  // Byte order of the keys (the server sends RGBOverride, PureBlack,
  // OutProfile, Simulation); a key or value without a localized name is
  // named by itself.
  EXPECT_EQ(describe(*session),
            (std::vector<std::string>{
                "*QWOutProfile \"Output Profile\" default Default: Default=Default Plain=Plain paper Glossy=Glossy",
                "*QWPureBlack \"Pure Black\" default On: On=On Off=Off",
                "*QWRGBOverride \"RGB Source\" default SRGB: NONE=NONE SRGB=sRGB IEC61966-2.1 ADOBE=Adobe RGB (1998)",
                "*QWSimulation \"*QWSimulation\" default NONE: NONE=NONE SWOP=SWOP",
            }));

  Model model = colourModel();
  // A temporary, so the transfer into the model happens within this statement.
  StPigmoraToPPDManager(session, model.get());
  // The two plain PPD pop-ups keep their place, and each server key becomes a "...Bidi" pop-up in
  // TVPigmora.
  EXPECT_EQ(popups(*model),
            (std::vector<std::string>{
                kPlainColourMode,
                kPlainPureBlack,
                kServerOutProfile,
                "*QWPureBlackBidi \"Pure Black\" in TVPigmora default On selected 1: On=On Off=Off",
                "*QWRGBOverrideBidi \"RGB Source\" in TVPigmora default SRGB selected 2: NONE=NONE "
                "SRGB=sRGB IEC61966-2.1 ADOBE=Adobe RGB (1998)",
                kServerSimulation,
            }));
  // The controls own their copies: the session may go first.
  connection_.reset();
  // Still six pop-ups after the session is gone.
  EXPECT_EQ(popups(*model).size(), 6u);
}

TEST_F(ColourTest, ResyncReconcilesChangedValuesAndCreatesNewKeys) {
  start();
  uint8_t result = 0;
  PigmoraSession* session = walked(kFront, &result);
  ASSERT_NE(session, nullptr);
  Model model = colourModel();
  StPigmoraToPPDManager(session, model.get());
  CNTL_TYPE type;
  auto* rgb = dynamic_cast<PPDXPopupControl*>(model->GetControls()->Find("*QWRGBOverrideBidi", type, true));
  ASSERT_NE(rgb, nullptr);
  // ADOBE is the third value at this point.
  ASSERT_TRUE(rgb->SetKeywordSelect("ADOBE", true)) << "the user's choice";
  connection_.reset();
  // The first server stops so that start() can bring up one with the changed data.
  server_->stop();

  // The server's values change, and it adds a key.
  printserver::ServerData data = testing_session::officeData();
  // keys[0] is RGBOverride and keys[1] PureBlack, as the expectations below show.
  auto& keys = data.devices[0].colour.keys;
  keys[0].values = {"NONE", "ADOBE", "P3"};
  keys[0].defaultValue = "NONE";
  keys[1].defaultValue = "Off";
  keys.push_back({"*QWBlkOverprint", "Off", {"Off", "On"}});
  start(std::move(data));
  session = walked(kFront, &result);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(result, kPigmoraNoMore);
  // Resync rather than a fresh transfer, so the existing pop-ups are updated in place.
  StResyncPigmoraToPPDManager(session, model.get());
  // ADOBE is now the second value and stays selected (2), so the user's choice is kept by keyword,
  // not by position. PureBlack's default becomes Off while On stays selected. The new key comes
  // last, named by itself.
  EXPECT_EQ(popups(*model),
            (std::vector<std::string>{
                kPlainColourMode,
                kPlainPureBlack,
                kServerOutProfile,
                "*QWPureBlackBidi \"Pure Black\" in TVPigmora default Off selected 1: On=On Off=Off",
                "*QWRGBOverrideBidi \"RGB Source\" in TVPigmora default NONE selected 2: NONE=NONE "
                "ADOBE=Adobe RGB (1998) P3=P3",
                kServerSimulation,
                "*QWBlkOverprintBidi \"*QWBlkOverprint\" in TVPigmora default Off selected 1: Off=Off On=On",
            }));
}

// A server pop-up always starts with a choice, and goes back to it as its
// default: the server's default when it offers it, else the choice of the
// PPD's own pop-up of the key (the colour PPD's *QWPureBlack has On), else
// the first value.
TEST_F(ColourTest, EveryServerPopUpStartsWithAChoice) {
  // Worked example: with values Off, On and the default Maybe, Maybe is not offered. The PPD's
  // *QWPureBlack chooses On, the second value, so the pop-up shows selected 2. With values Auto,
  // Off, neither Maybe nor On is offered, so Auto, the first, is chosen.
  struct Case {
    const char* name;
    printserver::ColourKeyData key;
    std::string popup;
  } cases[] = {
      {"the server's default", {"*QWPureBlack", "Off", {"On", "Off"}}, "*QWPureBlackBidi default Off selected 2"},
      {"a default not offered: the PPD's choice",
       {"*QWPureBlack", "Maybe", {"Off", "On"}},
       "*QWPureBlackBidi default On selected 2"},
      {"no default: the PPD's choice", {"*QWPureBlack", std::nullopt, {"Off", "On"}},
       "*QWPureBlackBidi default On selected 2"},
      {"the PPD's choice not offered either: the first",
       {"*QWPureBlack", "Maybe", {"Auto", "Off"}},
       "*QWPureBlackBidi default Auto selected 1"},
      {"no PPD pop-up of the key: the first", {"*QWRGBOverride", "X", {"A", "B"}},
       "*QWRGBOverrideBidi default A selected 1"},
  };
  for (const Case& c : cases) {
    printserver::ServerData data = testing_session::officeData();
    data.devices[0].colour.keys = {c.key};
    // A fresh server for each case, stopped at the end of the loop body.
    start(std::move(data));
    uint8_t result = 0;
    PigmoraSession* session = walked(kFront, &result);
    ASSERT_NE(session, nullptr) << c.name;
    Model model = colourModel();
    StPigmoraToPPDManager(session, model.get());
    const std::vector<std::string> lines = popups(*model);
    // Two plain pop-ups plus the one server key.
    ASSERT_EQ(lines.size(), 3u) << c.name;
    // "keyword default D selected N" of the server's pop-up.
    const std::string& line = lines[2];
    const size_t from = line.find(" default ");
    // Cuts the line down to keyword plus " default D selected N". From "*QWPureBlackBidi "Pure
    // Black" in TVPigmora default Off selected 2: On=On Off=Off" it keeps "*QWPureBlackBidi
    // default Off selected 2".
    EXPECT_EQ(line.substr(0, line.find(' ')) + line.substr(from, line.find(':') - from), c.popup) << c.name;
    connection_.reset();
    // Stopped so that the next case's start() gets a new server with its own keys.
    server_->stop();
  }
}

// What the walk refuses, each case on the front device's keys.
struct RefusalCase {
  const char* name;
  std::vector<printserver::ColourKeyData> keys;
  // kPigmoraNoMore when nothing was refused, kPigmoraRefused otherwise.
  uint8_t result;
  std::vector<std::string> kept;  // the containers, described
};

// Names each instance by its case name in the test output.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class WalkRefuses : public ColourTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WalkRefuses, WhatCannotBeKeptSafely) {
  const RefusalCase& c = GetParam();
  printserver::ServerData data = testing_session::officeData();
  data.devices[0].colour.keys = c.keys;
  start(std::move(data));
  uint8_t result = 0;
  PigmoraSession* session = walked(kFront, &result);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(describe(*session), c.kept);
  // Nothing refused reaches the option model.
  Model model = colourModel();
  StPigmoraToPPDManager(session, model.get());
  // Each kept container adds one pop-up to the two plain ones.
  EXPECT_EQ(popups(*model).size(), 2 + c.kept.size());
}

// Keys *K1000, *K1001 and so on, each with the single value v and no default. Equal digit counts
// make the keys' byte order their numeric order, which matches numberedKeysKept.
std::vector<printserver::ColourKeyData> numberedKeys(int count) {
  std::vector<printserver::ColourKeyData> keys;
  for (int i = 0; i < count; ++i) keys.push_back({"*K" + std::to_string(1000 + i), std::nullopt, {"v"}});
  return keys;
}

std::vector<std::string> numberedKeysKept(int count) {
  std::vector<std::string> kept;
  for (int i = 0; i < count; ++i) {
    std::string key = "*K" + std::to_string(1000 + i);
    // With no default, nothing follows "default ".
    kept.push_back(key + " \"" + key + "\" default : v=v");
  }
  return kept;
}

std::vector<std::string> numberedValues(int count) {
  std::vector<std::string> values;
  // v1000, v1001 and so on, all the same length.
  for (int i = 0; i < count; ++i) values.push_back("v" + std::to_string(1000 + i));
  return values;
}

std::string valuesKept(int count) {
  // One key, *K, holding the given number of values, with no default.
  std::string line = "*K \"*K\" default :";
  for (const std::string& v : numberedValues(count)) line += " " + v + "=" + v;
  return line;
}

// 251 bytes in all: "*" and 250 k.
const std::string kKey251 = "*" + std::string(250, 'k');
const std::string kValue255(255, 'v');

// Edges the cases trace: a 251-byte key is kept and a 252-byte one refused; a 255-byte value is
// kept and a 256-byte one refused. 256 keys are kept, the 257th stops the walk, so 300 keys keep
// 256. A key keeps 100 values, and later keys still arrive. A refused key or value is dropped
// alone; a default with a control byte is emptied. Tab and 0x7f count as control bytes.
INSTANTIATE_TEST_SUITE_P(
    Server, WalkRefuses,
    ::testing::Values(
        RefusalCase{"keyOf251BytesKept", {{kKey251, "a", {"a"}}}, kPigmoraNoMore,
                    {kKey251 + " \"" + kKey251 + "\" default a: a=a"}},
        RefusalCase{"keyOf252BytesRefused",
                    {{kKey251 + "k", "a", {"a"}}, {"*Ok", "a", {"a"}}},
                    kPigmoraRefused,
                    {"*Ok \"*Ok\" default a: a=a"}},
        RefusalCase{"keyLongerThanTheBufferRefused",
                    {{std::string(300, 'k'), "a", {"a"}}, {"*Ok", "a", {"a"}}},
                    kPigmoraRefused,
                    {"*Ok \"*Ok\" default a: a=a"}},
        RefusalCase{"keyWithAControlByteRefused",
                    {{"*Bad\nKey", "a", {"a"}}, {"*Ok", "a", {"a"}}},
                    kPigmoraRefused,
                    {"*Ok \"*Ok\" default a: a=a"}},
        RefusalCase{"emptyKeyRefused", {{"", "a", {"a"}}}, kPigmoraRefused, {}},
        RefusalCase{"valuesWithControlBytesRefused",
                    {{"*K", "a", {"a", "b\x01", "tab\there", "del\x7f", "line\nbreak", "ok"}}},
                    kPigmoraRefused,
                    {"*K \"*K\" default a: a=a ok=ok"}},
        RefusalCase{"defaultWithAControlByteBecomesEmpty", {{"*K", "a\rb", {"a"}}}, kPigmoraRefused,
                    {"*K \"*K\" default : a=a"}},
        RefusalCase{"valueOf255BytesKept", {{"*K", kValue255, {kValue255}}}, kPigmoraNoMore,
                    {"*K \"*K\" default " + kValue255 + ": " + kValue255 + "=" + kValue255}},
        RefusalCase{"valueOf256BytesRefused", {{"*K", std::nullopt, {kValue255 + "v", "ok"}}}, kPigmoraRefused,
                    {"*K \"*K\" default : ok=ok"}},
        RefusalCase{"emptyValueRefused", {{"*K", std::nullopt, {"", "ok"}}}, kPigmoraRefused,
                    {"*K \"*K\" default : ok=ok"}},
        RefusalCase{"256KeysKept", numberedKeys(256), kPigmoraNoMore, numberedKeysKept(256)},
        RefusalCase{"257thKeyStopsTheWalk", numberedKeys(300), kPigmoraRefused, numberedKeysKept(256)},
        // As many values as a pop-up of the saved model holds.
        RefusalCase{"100ValuesKept", {{"*K", std::nullopt, numberedValues(100)}}, kPigmoraNoMore, {valuesKept(100)}},
        RefusalCase{"101stValueRefused", {{"*K", std::nullopt, numberedValues(101)}, {"*L", "x", {"x"}}},
                    kPigmoraRefused, {valuesKept(100), "*L \"*L\" default x: x=x"}},
        RefusalCase{"256ValuesKeepTheFirst100", {{"*K", std::nullopt, numberedValues(256)}}, kPigmoraRefused,
                    {valuesKept(100)}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(ColourTest, ProfileMappingAndDeviceLinks) {
  start();
  ColrSession* colr = connect().GetColrObject(kFront);
  ASSERT_NE(colr, nullptr);
  // Opened without a profile set, the server answers 1 and the session stays closed.
  EXPECT_EQ(colr->OpenSession(), 1) << "no profile set: the server refuses";
  EXPECT_FALSE(colr->IsOpen());
  ASSERT_EQ(colr->OpenSession(kFront), 0);
  EXPECT_TRUE(colr->IsOpen());
  EXPECT_STREQ(colr->GetProfileSetName(), kFront);
  // Both opens reached the server, the refused one included.
  auto opens = callsOf("COLR_openSession");
  ASSERT_EQ(opens.size(), 2u);
  // Session marker, "", "MacVestrona", locale, "GUEST", "CSET", profile set.
  const auto& items = opens[1].items;
  EXPECT_EQ(items[1].text, "");
  EXPECT_EQ(items[2].text, "MacVestrona");
  EXPECT_EQ(items[3].text, connection_->GetLocalizationObject()->GetCurrentLocale());
  EXPECT_EQ(items[3].text, "en_US");
  EXPECT_EQ(items[4].text, "GUEST");
  EXPECT_EQ(items[5].text, "CSET");
  EXPECT_EQ(items[6].text, kFront);
  // The first open sent no profile set, so its item 6 is not present.
  EXPECT_FALSE(opens[0].items[6].present);

  char id[ColrSession::kNameSize];
  // Pre-filled so that each call can be seen to write the buffer.
  std::strcpy(id, "stale");
  EXPECT_TRUE(colr->DescriptionToProfileID("SRGB", id));
  EXPECT_STREQ(id, "RGB-SRGB");
  std::strcpy(id, "stale");
  // NONE maps to an empty id, yet the call returns true.
  EXPECT_TRUE(colr->DescriptionToProfileID("NONE", id)) << "mapped, to no id";
  EXPECT_STREQ(id, "");
  std::strcpy(id, "stale");
  // An unknown description returns false and still clears the buffer.
  EXPECT_FALSE(colr->DescriptionToProfileID("UNKNOWN", id));
  EXPECT_STREQ(id, "");

  char link[ColrSession::kNameSize];
  CFStringRef name = nullptr;
  // SRGB maps to RGB-SRGB and Plain to OUT-PLAIN, and the link is asked for that pair.
  ASSERT_TRUE(colr->GetDeviceLinkNameByKeywords("SRGB", "Plain", link, name));
  EXPECT_STREQ(link, "LINK_SRGB_PLAIN");
  EXPECT_EQ(text(name), "sRGB to plain paper");
  // The caller owns the returned name and releases it.
  CFRelease(name);
  auto links = callsOf("ICCM_doesDeviceLinkProfileExist");
  ASSERT_EQ(links.size(), 1u);
  // Name marker, limit, destination id, source id, session id.
  EXPECT_EQ(links[0].items[1].number, 2147483647);
  EXPECT_EQ(links[0].items[2].text, "OUT-PLAIN");
  EXPECT_EQ(links[0].items[3].text, "RGB-SRGB");

  name = nullptr;
  ASSERT_TRUE(colr->GetDeviceLinkNameByKeywords("ADOBE", "Default", link, name));
  EXPECT_STREQ(link, "LINK_ADOBE_DEFAULT");
  EXPECT_EQ(name, nullptr) << "a link without a localized name";

  // Pre-set so that the failing calls can be seen to leave both outputs alone.
  CFStringRef untouched = CFSTR("untouched");
  name = untouched;
  std::strcpy(link, "before");
  EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("SRGB", "Default", link, name)) << "no such link";
  EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("UNKNOWN", "Plain", link, name)) << "no such profile";
  EXPECT_STREQ(link, "before");
  EXPECT_EQ(name, untouched);
  // Three link questions were asked: SRGB/Plain, ADOBE/Default and SRGB/Default. UNKNOWN failed to
  // map, so no link was asked for it.
  EXPECT_EQ(callsOf("ICCM_doesDeviceLinkProfileExist").size(), 3u) << "none asked for an unmapped description";
}

// Within one session each question goes to the server once: a
// description's profile (mapped or not), a pair of profiles, a link's
// localized name; the answers stay the same. A new open asks again.
TEST_F(ColourTest, EachQuestionGoesToTheServerOncePerSession) {
  start();
  ColrSession* colr = connect().GetColrObject(kFront);
  ASSERT_NE(colr, nullptr);
  ASSERT_EQ(colr->OpenSession(kFront), 0);
  // Counts of profile look-ups, link look-ups, and name look-ups in both localization forms.
  auto questions = [this] {
    return std::vector<size_t>{countOf("ICCM_mapDescriptionToProfile"), countOf("ICCM_doesDeviceLinkProfileExist"),
                               countOf("LOCL_getStringWithContext") + countOf("LOCL_getString")};
  };
  // The second round must leave the counts where the first left them, so every answer comes from
  // what the session kept.
  for (int round = 0; round < 2; ++round) {
    char link[ColrSession::kNameSize] = "";
    CFStringRef name = nullptr;
    ASSERT_TRUE(colr->GetDeviceLinkNameByKeywords("SRGB", "Plain", link, name)) << round;
    EXPECT_STREQ(link, "LINK_SRGB_PLAIN");
    EXPECT_EQ(text(name), "sRGB to plain paper") << "a reference of the caller's own, each time";
    CFRelease(name);
    name = nullptr;
    ASSERT_TRUE(colr->GetDeviceLinkNameByKeywords("ADOBE", "Default", link, name));
    EXPECT_EQ(name, nullptr);
    EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("SRGB", "Default", link, name));
    EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("UNKNOWN", "Plain", link, name));
    char id[ColrSession::kNameSize] = "stale";
    EXPECT_TRUE(colr->DescriptionToProfileID("NONE", id));
    EXPECT_STREQ(id, "");
    EXPECT_FALSE(colr->DescriptionToProfileID("UNKNOWN", id));
    // Profiles SRGB, Plain, ADOBE, Default, UNKNOWN, NONE; three pairs; two
    // names, the one the server lacks asked by the client in both its forms.
    EXPECT_EQ(questions(), (std::vector<size_t>{6, 3, 3})) << "round " << round;
  }
  ASSERT_EQ(colr->CloseSession(), 0);
  // Reopened after a close, the session starts with nothing kept: the 6 look-ups from the rounds
  // plus this one make 7.
  ASSERT_EQ(colr->OpenSession(kFront), 0);
  char id[ColrSession::kNameSize];
  EXPECT_TRUE(colr->DescriptionToProfileID("SRGB", id));
  EXPECT_STREQ(id, "RGB-SRGB");
  EXPECT_EQ(countOf("ICCM_mapDescriptionToProfile"), 7u) << "a new session asks again";
}

TEST_F(ColourTest, LongProfileIdsAndLinkNamesAreRefused) {
  printserver::ServerData data = testing_session::officeData();
  auto& colour = data.devices[0].colour;
  // An id of 256 bytes is refused and one of 255 kept whole, so the buffer holds 255 bytes plus
  // the terminator.
  colour.profiles["LONG"] = std::string(256, 'i');
  colour.profiles["FITS"] = std::string(255, 'i');
  // The link for SRGB and the default output profile gets a 256-byte name.
  colour.links[{"RGB-SRGB", "OUT-DEFAULT"}] = std::string(256, 'l');
  start(std::move(data));
  ColrSession* colr = connect().GetColrObject(nullptr);
  ASSERT_NE(colr, nullptr);
  ASSERT_EQ(colr->OpenSession(kFront), 0);
  char id[ColrSession::kNameSize];
  EXPECT_FALSE(colr->DescriptionToProfileID("LONG", id));
  // Refused, and the buffer is cleared.
  EXPECT_STREQ(id, "");
  EXPECT_TRUE(colr->DescriptionToProfileID("FITS", id));
  EXPECT_EQ(std::string(id), std::string(255, 'i'));
  char link[ColrSession::kNameSize];
  std::strcpy(link, "before");
  CFStringRef name = nullptr;
  EXPECT_FALSE(colr->GetDeviceLinkNameByKeywords("SRGB", "Default", link, name));
  // A refused link name leaves the buffer as it was.
  EXPECT_STREQ(link, "before");
}

TEST_F(ColourTest, RefusedOpenAndADeviceWithoutColourSettings) {
  start();
  PigmoraSession* session = connect().GetPigmoraObject(nullptr);
  ASSERT_NE(session, nullptr);
  // 0xF4 is 244, which is -12 seen as an unsigned byte.
  EXPECT_EQ(session->GetColorSettings(), 0xF4) << "a walk on no session fails with the client's -12";
  EXPECT_EQ(session->OpenSession("Torvo X (nowhere)"), kPigmoraNoMore) << "the server refuses an unknown device";
  EXPECT_FALSE(session->IsOpen());
  // Closing a session that never opened returns 0 and sends nothing.
  EXPECT_EQ(session->CloseSession(), 0);
  EXPECT_EQ(countOf("CLDF_closeSession"), 0u) << "nothing to close";
  // 0xFB is 251, which is -5 as an unsigned byte.
  EXPECT_EQ(session->GetColorSettings(), 0xFB) << "the server's -5: no such session";

  // A device the server knows but that has no colour keys: no colour
  // settings.
  ASSERT_EQ(session->OpenSession(kBack), kPigmoraOK);
  EXPECT_EQ(session->GetColorSettings(), kPigmoraNoMore);
  // No containers.
  EXPECT_EQ(session->KeywordObjectBegin(), session->KeywordObjectEnd());
  EXPECT_STREQ(session->GetDeviceName(), kBack);
  EXPECT_EQ(session->CloseSession(), kPigmoraOK);
  EXPECT_FALSE(session->IsOpen());
  // Only the back device's open is closed with the server.
  EXPECT_EQ(countOf("CLDF_closeSession"), 1u);
}

TEST_F(ColourTest, AServerWithoutTheColourServices) {
  printserver::ServerData data = testing_session::officeData();
  data.colourServices = false;
  start(std::move(data));
  Vestrona& v = connect();
  PigmoraSession* settings = v.GetPigmoraObject(kFront);
  ColrSession* profiles = v.GetColrObject(kFront);
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(profiles, nullptr);
  // 0x9C is 156, which is -100 as an unsigned byte; the profile session reports the same code
  // signed.
  EXPECT_EQ(settings->OpenSession(), 0x9C) << "the client's -100, seen unsigned";
  EXPECT_EQ(profiles->OpenSession(kFront), -100) << "seen signed";
  EXPECT_FALSE(settings->IsOpen());
  EXPECT_FALSE(profiles->IsOpen());
  EXPECT_EQ(settings->GetColorSettings(), 0xF4);
  connection_.reset();
  // Neither session opened, so deleting the connection closes nothing.
  EXPECT_EQ(countOf("CLDF_closeSession") + countOf("COLR_closeSession"), 0u);
}

TEST_F(ColourTest, DeletingTheConnectionClosesEachSessionWithItsOwnServiceOnce) {
  start();
  Vestrona& v = connect();
  PigmoraSession* settings = v.GetPigmoraObject(kFront);
  ColrSession* profiles = v.GetColrObject(kFront);
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(profiles, nullptr);
  ASSERT_EQ(settings->OpenSession(), kPigmoraOK);
  ASSERT_EQ(profiles->OpenSession(kFront), 0);
  // The ids are read before the reset, because the sessions are deleted with the connection.
  const int32_t settingsId = settings->GetSessionHandle()->session_id;
  const int32_t profilesId = profiles->GetSessionHandle()->session_id;
  connection_.reset();

  std::vector<std::string> closes;
  for (const auto& call : server_->calls()) {
    if (call.operation == "CLDF_closeSession" || call.operation == "COLR_closeSession") {
      // Each close's first item is the session id.
      closes.push_back(call.operation + " " + std::to_string(call.items[0].number));
    }
  }
  EXPECT_EQ(closes, (std::vector<std::string>{"CLDF_closeSession " + std::to_string(settingsId),
                                              "COLR_closeSession " + std::to_string(profilesId)}))
      << "the colour-settings session first";
}

TEST_F(ColourTest, SessionsAreMadeOnceAndOnlyWhileConnected) {
  start();
  // Never connected, so no session objects are made.
  Vestrona v("127.0.0.1", 0);
  EXPECT_EQ(v.GetPigmoraObject(kFront), nullptr);
  EXPECT_EQ(v.GetColrObject(kFront), nullptr);
  ASSERT_TRUE(v.ConnectToServer(false));
  PigmoraSession* settings = v.GetPigmoraObject(kFront);
  ColrSession* profiles = v.GetColrObject(kBack);
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(profiles, nullptr);
  // One object per kind per connection: asking again with another device returns the same object.
  EXPECT_EQ(v.GetPigmoraObject(kBack), settings);
  EXPECT_STREQ(settings->GetDeviceName(), kFront) << "the first request's name stays";
  EXPECT_EQ(v.GetColrObject(kFront), profiles);
  EXPECT_STREQ(profiles->GetDeviceName(), kBack);
  // Made but not opened, so there is no profile set yet.
  EXPECT_EQ(profiles->GetProfileSetName(), nullptr);
  EXPECT_EQ(countOf("CLDF_openSession") + countOf("COLR_openSession"), 0u) << "made, not opened";
}

TEST_F(ColourTest, AsynchronousOpens) {
  start();
  Vestrona& v = connect();
  PigmoraSession* settings = v.GetPigmoraObject(nullptr);
  ASSERT_NE(settings, nullptr);
  std::unique_ptr<AsyncTicket> ticket(settings->OpenSessionAsync(kFront));
  ASSERT_NE(ticket, nullptr);
  // The session is polled until the open's reply arrives; once done, progress is 100 and the
  // result is the open's.
  float progress = 0;
  int32_t result = -1;
  while (!settings->IsDone(progress, result)) std::this_thread::yield();
  EXPECT_EQ(progress, 100.0f);
  EXPECT_EQ(result, kPigmoraOK);
  EXPECT_TRUE(settings->IsOpen());
  EXPECT_STREQ(settings->GetDeviceName(), kFront);
  EXPECT_EQ(settings->GetColorSettings(), kPigmoraNoMore);
  EXPECT_EQ(settings->CloseSession(), kPigmoraOK);

  // An open the server refuses leaves the session closed.
  ticket.reset(settings->OpenSessionAsync("Torvo X (nowhere)"));
  ASSERT_NE(ticket, nullptr);
  while (!settings->IsDone(progress, result)) std::this_thread::yield();
  // The refused open ends with kPigmoraNoMore, as the synchronous one does.
  EXPECT_EQ(result, kPigmoraNoMore);
  EXPECT_FALSE(settings->IsOpen());
  EXPECT_EQ(settings->CloseSession(), 0);
  // Still the one close from the first open: the refused session sends none.
  EXPECT_EQ(countOf("CLDF_closeSession"), 1u);

  // A session deleted while its open is pending waits for it and closes
  // what it opened.
  ColrSession* profiles = v.GetColrObject(nullptr);
  ASSERT_NE(profiles, nullptr);
  ticket.reset(profiles->OpenSessionAsync(kFront));
  ASSERT_NE(ticket, nullptr);
  // The ticket is released first, then the connection, which deletes the session with its open
  // still pending.
  ticket.reset();
  connection_.reset();
  // One open and one close: the deleted session closed what its pending open opened.
  EXPECT_EQ(countOf("COLR_openSession"), 1u);
  EXPECT_EQ(countOf("COLR_closeSession"), 1u);
}

// Worked cases: 0 to 2 and the small negatives keep their low byte, so -100 is 0x9C unsigned and
// -100 signed. 256 and -256 have low byte 0, and 257 and -255 have low byte 1; each becomes 0xFF,
// or -1 signed, so none reads as 0 or 1. 0x180 keeps its low byte, 0x80, which is -128 signed.
TEST(ColourResults, TheEightBitViewsKeepNoFailureAsSuccessOrEnd) {
  struct Case {
    int32_t client;
    uint8_t settings;
    int8_t profiles;
  } cases[] = {
      {0, 0, 0},        {1, 1, 1},         {-100, 0x9C, -100}, {-12, 0xF4, -12}, {-5, 0xFB, -5},
      {256, 0xFF, -1},  {257, 0xFF, -1},   {-256, 0xFF, -1},   {-255, 0xFF, -1}, {2, 2, 2},
      {0x180, 0x80, -128},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourSettingsResult(c.client), c.settings) << c.client;
    EXPECT_EQ(ColourProfileResult(c.client), c.profiles) << c.client;
  }
}

}  // namespace
