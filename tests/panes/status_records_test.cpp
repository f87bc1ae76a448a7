// The rules of the printer-status display that turn what a server reports
// into what the pane shows: supply and tray percentages, the colorant
// table, the summary lines of a set of results.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/cfowned.h"
#include "status/PrinterInfoRecords.h"
#include "status/PrinterInfoResults.h"
#include "status_test_util.h"

namespace {

using namespace statora;

using status_test::StatoraBundle;

TEST(StatusLevels, TonerLevelFollowsThePrinterMIBConventions) {
  const struct {
    int32_t level, maximum, shown;
  } cases[] = {
      {-2, 100, -2}, {0, 100, 0},     {0, -3, 0},   // the level itself
      {-3, 100, 5},  {-3, -2, 5},                   // some remaining
      {40, -2, -2},  {40, -3, 5},     {40, 0, -2},  // by the maximum
      {40, -1, 100}, {-1, 100, 100},                // other: full
      {40, 100, 40}, {5, 100, 5},     {1, 3, 33},   // truncated
      {2, 3, 66},    {150, 100, 150}, {INT32_MAX, 1, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(GetTonerLevel(c.level, c.maximum), c.shown) << c.level << " of " << c.maximum;
}

// Only a tray the server counts as empty shows 0: a level it cannot tell,
// some paper it does not count, or a few sheets of a large tray, are no
// empty tray.
TEST(StatusLevels, TrayPercentageIsRoundedAndKeptWithinTheBar) {
  const struct {
    int32_t current, maximum, percent;
  } cases[] = {
      {250, 500, 50},  {1, 3, 33},  {2, 3, 67},      {1, 200, 1}, {3, 200, 2},  // halves away from zero
      {1, 400, 1},     {1, 500, 1}, {2, 500, 1},     {1, INT32_MAX, 1},         // any paper: at least 1
      {500, 500, 100}, {0, 500, 0}, {600, 500, 100}, {5, 0, 100}, {0, 0, 0},   {0, -2, 0},
      {-3, 500, kTrayPaperPresent}, {-3, -2, kTrayPaperPresent}, {250, -1, kTrayPaperPresent},
      {250, -2, kTrayPaperPresent}, {-1, 500, kTrayLevelUnknown}, {-2, 500, kTrayLevelUnknown},
      {-2, -2, kTrayLevelUnknown},  {-7, 500, kTrayLevelUnknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrayLevelPercent(c.current, c.maximum), c.percent) << c.current << " of " << c.maximum;
}

TEST(StatusLevels, ColorantsAreLookedUpExactlyInTheTable) {
  const struct {
    const char* value;
    const char* letter;
    int32_t color;
  } cases[] = {
      {"ATTR_VPMCV3", "R", redColor},   {"ATTR_VPMCV4", "G", greenColor},   {"ATTR_VPMCV5", "B", blueColor},
      {"ATTR_VPMCV6", "C", cyanColor},  {"ATTR_VPMCV7", "M", magentaColor}, {"ATTR_VPMCV8", "Y", yellowColor},
      {"ATTR_VPMCV9", "K", blackColor}, {"attr_vpmcv9", "N/F", -1},         {"ATTR_VPMCV9 ", "N/F", -1},
      {"ATTR_VPMCV1", "N/F", -1},
  };
  for (const auto& c : cases) {
    CFOwned<CFStringRef> name(CFStringCreateWithCString(nullptr, c.value, kCFStringEncodingUTF8));
    CFOwned<CFStringRef> letter(GetLocalizedColorName(name));
    EXPECT_EQ(utf8(letter), c.letter) << c.value;
    EXPECT_EQ(GetColorIntensity(name), c.color) << c.value;
  }
  CFOwned<CFStringRef> none(GetLocalizedColorName(nullptr));
  EXPECT_EQ(utf8(none), "N/F");
}

// Results for summaries: trays of the given levels and toner records.
PrinterInfoResults Results(std::vector<std::pair<const char*, int32_t>> toner, int trays) {
  PrinterInfoResults results;
  results.connected = true;
  for (const auto& [value, level] : toner) {
    DeviceColorInfo colorant(CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8), 100, level);
    results.DumpColorInfo(colorant, results.tonerCount++);
  }
  for (int i = 0; i < trays; ++i) {
    TrayInfo tray(CFStringCreateWithCString(nullptr, ("Tray " + std::to_string(i + 1)).c_str(), kCFStringEncodingUTF8),
                  CFStringCreateWithCString(nullptr, "A4", kCFStringEncodingUTF8), nullptr, 500);
    tray.SetTrayLevel(125 * i);
    results.DumpTrayInfo(tray, results.trayCount++);
  }
  return results;
}

std::string Line(const PrinterInfoResults& results, int32_t line) {
  CFOwned<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
  CFOwned<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
  if (!results.PrepareSummary(title, value, line)) return "(none)";
  return utf8(title) + "|" + utf8(value);
}

TEST(StatusSummary, TheTonerLineThenOneLinePerTray) {
  StatoraBundle();
  // The percentages the bars show: at most 100, nothing for a level that
  // cannot be told.
  const PrinterInfoResults results =
      Results({{"ATTR_VPMCV6", 40}, {"ATTR_VPMCV2", -2}, {"ATTR_VPMCV7", INT32_MAX}, {"ATTR_VPMCV9", 5}}, 3);
  EXPECT_EQ(Line(results, 0), "Toner Levels|C 40%, N/F, M 100%, K 5%") << "the last without a comma";
  EXPECT_EQ(Line(Results({{"ATTR_VPMCV9", -2}}, 0), 0), "Toner Levels|K");
  EXPECT_EQ(Line(results, 1), "Tray 1 (A4)| 0%");
  EXPECT_EQ(Line(results, 2), "Tray 2 (A4)| 25%");
  EXPECT_EQ(Line(results, 3), "Tray 3 (A4)| 50%");
  EXPECT_EQ(Line(results, 4), "(none)");
  EXPECT_EQ(Line(results, -1), "(none)");
  EXPECT_EQ(Line(Results({}, 2), 0), "(none)") << "no toner: no line 0";

  // A tray level the server cannot tell, and some paper it does not count,
  // give no percentage; a level above the maximum a full tray, one sheet 1%.
  PrinterInfoResults told;
  for (const int32_t level : {-2, -3, 600, 1}) {
    TrayInfo tray(CFStringCreateWithCString(nullptr, "Tray", kCFStringEncodingUTF8),
                  CFStringCreateWithCString(nullptr, "A4", kCFStringEncodingUTF8), nullptr, 500);
    tray.SetTrayLevel(level);
    told.DumpTrayInfo(tray, told.trayCount++);
  }
  EXPECT_EQ(Line(told, 1), "Tray (A4)|");
  EXPECT_EQ(Line(told, 2), "Tray (A4)|");
  EXPECT_EQ(Line(told, 3), "Tray (A4)| 100%");
  EXPECT_EQ(Line(told, 4), "Tray (A4)| 1%");
}

TEST(StatusSummary, SlotsBeyondTheDisplayAreNotRecorded) {
  PrinterInfoResults results;
  DeviceColorInfo colorant(nullptr, 100, 50);
  TrayInfo tray(nullptr, nullptr, nullptr, 10);
  results.DumpColorInfo(colorant, kMaxColorants);
  results.DumpTrayInfo(tray, kMaxTrays);
  results.DumpTrayInfo(tray, -1);
  for (const auto& record : results.toner) EXPECT_EQ(record, nullptr);
  for (const auto& record : results.trays) EXPECT_EQ(record, nullptr);
  results.DumpTrayInfo(tray, 0);
  ASSERT_NE(results.trays[0], nullptr);
  EXPECT_EQ(utf8(results.trays[0]->GetTrayName()), "") << "a tray without a name shows an empty one";
  EXPECT_EQ(results.trays[0]->GetTrayNumber(), 1);
}

}  // namespace
