/*
 * Tests bundle lookup, resources, localized strings and plug-in factories against the built test
 * plug-in folder under VEK_BINARY_DIR. Each test makes its own bundle from that path with
 * createBundle. The plug-in test goes through the factory in factory.cpp: asking for an instance
 * loads the executable and calls the factory, and the factory's own call to
 * CFPlugInAddInstanceForFactory is what raises the count the test reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "cf_test_util.h"
#include "platform/standin.h"

namespace {

// Kept without a trailing slash, because the bundle URL copied back is compared with it exactly.
const std::string kBundlePath = std::string(VEK_BINARY_DIR) + "/bundles/CFTestFactory.plugin";

// The same bytes the factory in factory.cpp compares against; for any other type it returns null.
CFUUIDRef typeUUID() {
  return CFUUIDGetConstantUUIDWithBytes(nullptr, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                        0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00);
}

// The string and URL are released on return. The result is null for a folder without Info.plist or
// one that does not exist, as the last lines of the next test expect.
CFBundleRef createBundle(const std::string& path) {
  Owned<CFStringRef> text(makeString(path.c_str()));
  Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true));
  return CFBundleCreate(nullptr, url);
}

TEST(CFBundle, CreatedBundlesAreFoundByIdentifier) {
  Owned<CFBundleRef> bundle(createBundle(kBundlePath));
  ASSERT_NE(bundle.get(), nullptr);
  // The trailing slash names the same folder, so the same object must come back rather than a
  // second bundle.
  Owned<CFBundleRef> same(createBundle(kBundlePath + "/"));
  EXPECT_EQ(same.get(), bundle.get()) << "one bundle per folder";
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.vek.test.cffactory")), bundle.get());
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.vek.test.none")), nullptr);
  EXPECT_EQ(utf8(CFBundleGetIdentifier(bundle)), "com.vek.test.cffactory");
  EXPECT_EQ(utf8(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleExecutable")))),
            "CFTestFactory");
  Owned<CFURLRef> url(CFBundleCopyBundleURL(bundle));
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
  EXPECT_EQ(utf8(path), kBundlePath);

  Owned<CFURLRef> strings(CFBundleCopyResourceURL(bundle, CFSTR("Localizable"), CFSTR("strings"), nullptr));
  EXPECT_NE(strings.get(), nullptr) << "found in English.lproj";
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("Missing"), CFSTR("nib"), nullptr), nullptr);

  // Both are expected to be null, so there is nothing here to release.
  EXPECT_EQ(createBundle(kBundlePath + "/Contents/Linux"), nullptr) << "no Info.plist";
  EXPECT_EQ(createBundle("/nonexistent/folder"), nullptr);
}

TEST(CFBundle, LocalizedStrings) {
  Owned<CFBundleRef> bundle(createBundle(kBundlePath));
  ASSERT_NE(bundle.get(), nullptr);
  struct {
    CFStringRef key;
    CFStringRef value;
    CFStringRef table;
    const char* expected;
  } cases[] = {
      {CFSTR("greeting"), nullptr, nullptr, "Hello, \"world\""},
      {CFSTR("caf\xC3\xA9"), nullptr, CFSTR("Localizable"), "coffee\n"},
      {CFSTR("same"), nullptr, nullptr, "same"},
      {CFSTR("missing"), nullptr, nullptr, "missing"},
      {CFSTR("missing"), CFSTR("fallback"), nullptr, "fallback"},
      {CFSTR("missing"), CFSTR(""), nullptr, "missing"},
      {CFSTR("greeting"), nullptr, CFSTR("NoSuchTable"), "greeting"},
      {CFSTR("title"), nullptr, CFSTR("Broken"), "title"},  // malformed table: empty
      {CFSTR("k"), nullptr, CFSTR("Wide"), "v"},             // UTF-16 table
  };
  // Going by the table: a null or empty value falls back to the key, a non-empty value is used
  // when the key is missing, and an unknown or malformed table also gives the key.
  for (auto& c : cases) {
    Owned<CFStringRef> s(CFBundleCopyLocalizedString(bundle, c.key, c.value, c.table));
    EXPECT_EQ(utf8(s), c.expected) << utf8(c.key);
  }
  // With no bundle at all the key itself is returned.
  Owned<CFStringRef> noBundle(CFBundleCopyLocalizedString(nullptr, CFSTR("key"), nullptr, nullptr));
  EXPECT_EQ(utf8(noBundle), "key");
}

TEST(CFPlugIn, FindsAndCallsTheFactory) {
  // The temporary URL is released at the end of this full expression, after CFPlugInCreate has
  // used it.
  Owned<CFPlugInRef> plugIn(CFPlugInCreate(nullptr, Owned<CFURLRef>(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(kBundlePath.c_str()), CFIndex(kBundlePath.size()), true))));
  ASSERT_NE(plugIn.get(), nullptr);
  Owned<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(typeUUID(), plugIn));
  // The message records that one listed factory has a bad UUID string and is skipped, which leaves
  // exactly one.
  ASSERT_EQ(CFArrayGetCount(factories), 1) << "the bad UUID string is skipped";
  auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, 0));
  Owned<CFArrayRef> everywhere(CFPlugInFindFactoriesForPlugInType(typeUUID()));
  // The search covers every plug-in, so other plug-ins may add more entries than this one.
  EXPECT_GE(CFArrayGetCount(everywhere), 1);

  EXPECT_EQ(StandInPlugInInstanceCount(factory), 0);
  // This loads the executable and calls the factory, which adds one instance; the next two checks
  // see both effects.
  void* instance = CFPlugInInstanceCreate(nullptr, factory, typeUUID());
  EXPECT_NE(instance, nullptr);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn));
  EXPECT_EQ(StandInPlugInInstanceCount(factory), 1);
  CFPlugInRemoveInstanceForFactory(factory);
  EXPECT_EQ(StandInPlugInInstanceCount(factory), 0);

  // Wrong type: the factory refuses; unknown factory: nothing is called.
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, factory, factory), nullptr);
  Owned<CFUUIDRef> unknown(CFUUIDCreate(nullptr));
  EXPECT_EQ(CFPlugInInstanceCreate(nullptr, unknown, typeUUID()), nullptr);
  // Only the factory is exported.
  EXPECT_EQ(CFBundleGetFunctionPointerForName(plugIn, CFSTR("CFTestHidden")), nullptr);
  EXPECT_NE(CFBundleGetFunctionPointerForName(plugIn, CFSTR("CFTestFactoryCreate")), nullptr);
}

}  // namespace
