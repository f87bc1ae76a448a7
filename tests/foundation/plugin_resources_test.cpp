/*
 * Checks the plug-in's resource helpers against the test pane bundle: localized strings from the
 * bundle's tables, the bundle cache looked up by identifier, the printer list and preferences
 * property-list files, and string lists from the current resource file. PDEBundle::InitBundle and
 * MyFreeBundle change process-wide state, so tests that change it set it back before they end. The
 * HomeFolder fixture points HOME at a temporary folder and restores the old value, or its absence,
 * in TearDown.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/testing.h"
#include "plugin/Identity.h"
#include "plugin/PDEBundle.h"
#include "plugin/PropertyListFile.h"
#include "plugin_test_util.h"
#include "../support/temp_directory.h"

namespace {

// A key missing from the table comes back as the key itself, as a string the caller releases. The
// title fits the 32-byte buffer, and its length of 9 is returned.
TEST(PDEBundle, LocalizedStrings) {
  ASSERT_NE(testPaneBundle(), nullptr);
  PDEBundle::InitBundle(testPaneBundle());
  CFStringRef missing = PDEBundle::GetLocalizedCFStringFromFile(CFSTR("Nope"), CFSTR("Localizable"));
  EXPECT_TRUE(CFEqual(missing, CFSTR("Nope")));
  CFRelease(missing);

  char buffer[32];
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), buffer, sizeof buffer), 9u);
  EXPECT_STREQ(buffer, "Test Pane");

  // A 10-character text into a 4-byte buffer: empty, 0, one beep.
  int beeps = headless::BeepCount();
  // Seven x's and a terminator fill all eight bytes. If small[4] is still 'x' afterwards, the call
  // wrote only within the 4 bytes it was given.
  char small[8] = "xxxxxxx";
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("Long Text"), small, 4), 0u);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(small[4], 'x') << "nothing written past the size";
  EXPECT_EQ(headless::BeepCount(), beeps + 1);

  // A conversion into ISO Latin-1 that fails returns false and also beeps, bringing the count to
  // beeps + 2.
  EXPECT_FALSE(PDEBundle::ConvertCFString(CFSTR("\xE2\x82\xAC"), buffer, sizeof buffer, kCFStringEncodingISOLatin1));
  EXPECT_EQ(headless::BeepCount(), beeps + 2);
}

// With no bundle set, both lookups fail, leave the buffer as it was and return 0 or null. The
// bundle is set again at the end because later tests rely on this process-wide value.
TEST(PDEBundle, NoBundleAtAll) {
  PDEBundle::InitBundle(nullptr);
  char buffer[8] = "keep";
  EXPECT_EQ(PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "keep") << "untouched";
  EXPECT_EQ(PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title")), nullptr);
  PDEBundle::InitBundle(testPaneBundle());
}

// MyFreeBundle empties the cache first, so an identifier with no bundle finds nothing. Once the
// test pane's own identifier has cached its bundle, a later lookup with a different identifier
// gets that same bundle.
TEST(BundleCache, FirstIdentifierWins) {
  ASSERT_NE(testPaneBundle(), nullptr);
  MyFreeBundle(nullptr);
  EXPECT_EQ(MyGetBundle(CFSTR("com.vek.none")), nullptr) << "nothing cached";
  EXPECT_EQ(MyGetBundle(CFSTR("com.vek.test.TestPane")), testPaneBundle());
  EXPECT_EQ(MyGetBundle(CFSTR("com.vek.other")), testPaneBundle());
  // With a null identifier, the Contents URL is taken from the cached bundle.
  CFURLRef contents = CreatePDEContentsURL(nullptr);
  CFStringRef path = CFURLCopyFileSystemPath(contents, kCFURLPOSIXPathStyle);
  EXPECT_TRUE(CFStringHasSuffix(path, CFSTR("TestPane.plugin/Contents")));
  CFRelease(path);
  CFRelease(contents);
  EXPECT_EQ(MyFreeBundle(nullptr), nullptr);
}

// The list is read from PrinterList.plist in the given Contents folder. The Resources folder holds
// no such list, so that list is invalid and has no name array.
TEST(PrinterListFile, TakesOnlyStringNames) {
  ASSERT_NE(testPaneBundle(), nullptr);
  CFURLRef contents = CreatePDEContentsURL(CFSTR("com.vek.test.TestPane"));
  PrinterListFile list(contents, kCFPropertyListImmutable);
  ASSERT_TRUE(list.IsValid());
  CFArrayRef names = list.GetNameArray();
  ASSERT_EQ(CFArrayGetCount(names), 3);
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(names, 1), CFSTR("OTHER.PPD")));
  EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(names, 2), CFSTR("TRV9000.PPD")));

  CFURLRef resources = CFURLCreateCopyAppendingPathComponent(nullptr, contents, CFSTR("Resources"), true);
  PrinterListFile missing(resources, kCFPropertyListImmutable);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.GetNameArray(), nullptr);
  CFRelease(resources);
  CFRelease(contents);
  MyFreeBundle(nullptr);
}

// The list is valid only when the file's root is a dictionary holding a
// "PCFILENAME" array.
TEST(PrinterListFile, ValidOnlyWithANameArray) {
  // Wraps a body in the XML property-list header and root element, so the cases differ only in
  // what sits inside.
  auto plist = [](const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
  };
  // The empty-array case shows that a present but empty PCFILENAME array still makes a valid list
  // with 0 names.
  const struct {
    const char* name;
    std::string contents;
    CFIndex names;  // -1: not valid
  } kCases[] = {
      {"names", plist("<dict><key>PCFILENAME</key><array><string>VEK.PPD</string></array></dict>"), 1},
      {"empty array", plist("<dict><key>PCFILENAME</key><array/></dict>"), 0},
      {"other keys only", plist("<dict><key>Names</key><array><string>VEK.PPD</string></array></dict>"), -1},
      {"names not an array", plist("<dict><key>PCFILENAME</key><string>VEK.PPD</string></dict>"), -1},
      {"root not a dictionary", plist("<array><string>VEK.PPD</string></array>"), -1},
      {"not a property list", "PCFILENAME = VEK.PPD", -1},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    // Each case gets its own temporary folder, so one case's PrinterList.plist never reaches the
    // next case.
    TempDirectory contents("printer_list");
    ASSERT_FALSE(contents.path().empty());
    // The temporary ofstream is flushed and closed at the end of this statement, before the list
    // reads the file.
    std::ofstream(contents.path() + "/PrinterList.plist") << test.contents;
    CFURLRef folder = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(contents.path().c_str()), CFIndex(contents.path().size()), true);
    PrinterListFile list(folder, kCFPropertyListImmutable);
    CFRelease(folder);
    if (test.names < 0) {
      EXPECT_FALSE(list.IsValid());
    } else {
      ASSERT_TRUE(list.IsValid());
      EXPECT_EQ(CFArrayGetCount(list.GetNameArray()), test.names);
    }
  }
}

// Records both HOME's value and whether it was set at all, so TearDown can restore it exactly.
// dir_ is the temporary folder that the tests make the new HOME.
class HomeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* saved = std::getenv("HOME");
    saved_ = saved ? saved : "";
    hadHome_ = saved != nullptr;
    dir_ = home_.path();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // An HOME that was unset at the start is unset again, not set to an empty string.
    if (hadHome_) setenv("HOME", saved_.c_str(), 1);
    else unsetenv("HOME");
  }
  TempDirectory home_{"plfile"};
  std::string saved_, dir_;
  bool hadHome_ = false;
};

// Paths with a leading slash resolve under HOME, which is the temporary folder here.
TEST_F(HomeFolder, SaveAndReadBack) {
  setenv("HOME", dir_.c_str(), 1);
  const void* values[] = {CFSTR("one"), CFSTR("two")};
  CFArrayRef array = CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks);
  {
    // The inner scope ends the writer before a second object reads the file back.
    PropertyListFile file("/prefs.plist", kCFPropertyListMutableContainers);
    EXPECT_TRUE(file.IsConstructed());
    EXPECT_EQ(file.GetPropertyList(), nullptr) << "no file yet";
    EXPECT_TRUE(file.Save(array));
    EXPECT_EQ(file.GetError(), 0);
  }
  // Opened immutable, the array read back compares equal to the one saved.
  PropertyListFile again("/prefs.plist", kCFPropertyListImmutable);
  EXPECT_TRUE(CFEqual(again.GetPropertyList(), array));
  CFRelease(array);

  // A folder that does not exist: false with the platform's status.
  PropertyListFile nowhere("/missing/prefs.plist", kCFPropertyListImmutable);
  CFArrayRef empty = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
  EXPECT_FALSE(nowhere.Save(empty));
  EXPECT_NE(nowhere.GetError(), 0);
  CFRelease(empty);
}

TEST_F(HomeFolder, WithoutHomeTheUsersFolderIsUsed) {
  unsetenv("HOME");
  // The file is looked for under the password database's home folder; the
  // constructor must neither crash nor treat the path as relative to the
  // working directory.
  std::string name = "/.vek-no-such-file-" + std::to_string(getpid()) + ".plist";
  PropertyListFile file(name.c_str(), kCFPropertyListImmutable);
  EXPECT_TRUE(file.IsConstructed());
  EXPECT_EQ(file.GetPropertyList(), nullptr);
}

// The bundle's resource map is opened and made current through SaveRestoreResFile, so GetIndString
// searches it. An index past the list, or a list that does not exist, gives an empty Pascal
// string, whose length byte text[0] is 0.
TEST(ResourceFiles, StringListsOfTheCurrentFile) {
  ASSERT_NE(testPaneBundle(), nullptr);
  ResFileRefNum before = CurResFile();
  ResFileRefNum map = CFBundleOpenBundleResourceMap(testPaneBundle());
  ASSERT_NE(map, -1);
  Str255 text;
  {
    SaveRestoreResFile current(map);
    GetIndString(text, 128, 2);
    // A Pascal string's first byte is its length, so the text starts at text + 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "second");
    GetIndString(text, 128, 3);
    EXPECT_EQ(text[0], 0) << "index past the list";
    GetIndString(text, 129, 1);
    EXPECT_EQ(text[0], 0) << "no such list";
  }
  UseResFile(before);
  GetIndString(text, 128, 1);
  EXPECT_EQ(text[0], 0) << "not the current file";
  // Switching to an unknown file reference fails with resFNotFound and leaves the current file
  // unchanged.
  UseResFile(12345);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), before);
  // The map opened above is closed here so it does not stay open for later tests.
  CFBundleCloseBundleResourceMap(testPaneBundle(), map);
}

}  // namespace
