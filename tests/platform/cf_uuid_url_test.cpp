/*
 * Tests CFUUID parsing, formatting, byte access and constant UUIDs, then CFURL file paths, reads
 * and writes in a fresh temporary directory given by the TempDir fixture. The writes are checked
 * for the file's final contents and mode, for leftover files, for refused properties and for error
 * codes. A FIFO watcher checks that reading a pipe fails without blocking. ModeProperties and
 * Number build the properties dictionary passed to a write.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/fifo_watch.h"
#include "../support/temp_directory.h"
#include "cf_test_util.h"
#include "platform/system/files.h"

namespace {

TEST(CFUUID, StringFormsAndBytes) {
  // The input is lower case, and the text made from the parsed UUID at the next check is upper
  // case.
  Owned<CFUUIDRef> uuid(CFUUIDCreateFromString(nullptr, CFSTR("a996fd7e-b738-11d3-8519-0050e4603277")));
  ASSERT_NE(uuid.get(), nullptr);
  Owned<CFStringRef> text(CFUUIDCreateString(nullptr, uuid));
  EXPECT_EQ(utf8(text), "A996FD7E-B738-11D3-8519-0050E4603277");
  CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  // byte0 holds the first two hex digits and byte15 the last two.
  EXPECT_EQ(bytes.byte0, 0xA9);
  EXPECT_EQ(bytes.byte15, 0x77);
  Owned<CFUUIDRef> again(CFUUIDCreateFromUUIDBytes(nullptr, bytes));
  EXPECT_TRUE(CFEqual(uuid, again));
  EXPECT_EQ(CFHash(uuid), CFHash(again));

  CFUUIDRef constant = CFUUIDGetConstantUUIDWithBytes(nullptr, 0xA9, 0x96, 0xFD, 0x7E, 0xB7, 0x38,
                                                      0x11, 0xD3, 0x85, 0x19, 0x00, 0x50, 0xE4,
                                                      0x60, 0x32, 0x77);
  EXPECT_TRUE(CFEqual(constant, uuid));
  // Asking twice with the same bytes gives the very same object, so constant UUIDs are shared; the
  // test does not wrap them in Owned.
  EXPECT_EQ(constant, CFUUIDGetConstantUUIDWithBytes(nullptr, 0xA9, 0x96, 0xFD, 0x7E, 0xB7, 0x38,
                                                     0x11, 0xD3, 0x85, 0x19, 0x00, 0x50, 0xE4,
                                                     0x60, 0x32, 0x77));
}

TEST(CFUUID, BadStringsGiveNull) {
  // Empty, one digit short, one digit over, a wrong separator, a non-hex digit, and braces around
  // a valid UUID.
  for (const char* bad : {"", "A996FD7E-B738-11D3-8519-0050E460327", "A996FD7E-B738-11D3-8519-0050E46032777",
                          "A996FD7EXB738-11D3-8519-0050E4603277", "G996FD7E-B738-11D3-8519-0050E4603277",
                          "{A996FD7E-B738-11D3-8519-0050E4603277}"}) {
    Owned<CFStringRef> s(makeString(bad));
    EXPECT_EQ(CFUUIDCreateFromString(nullptr, s), nullptr) << bad;
  }
  Owned<CFUUIDRef> a(CFUUIDCreate(nullptr));
  Owned<CFUUIDRef> b(CFUUIDCreate(nullptr));
  EXPECT_FALSE(CFEqual(a, b));
  // The high nibble of byte 6 is the version field, which is 4 for random UUIDs.
  EXPECT_EQ(CFUUIDGetUUIDBytes(a).byte6 >> 4, 4) << "version 4";
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    // An empty path means the directory was not made; the assertion stops the test before any path
    // is built from it.
    ASSERT_FALSE(dir_.empty());
  }
  TempDirectory tmp_{"cfurl"};
  std::string dir_;
};

using CFURLFiles = TempDir;

TEST_F(CFURLFiles, PathsAndComponents) {
  // The doubled slash and the trailing slash are dropped: the path read back at the next checks
  // has single slashes.
  Owned<CFStringRef> path(makeString((dir_ + "//sub/").c_str()));
  Owned<CFURLRef> folder(CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true));
  EXPECT_TRUE(CFURLHasDirectoryPath(folder));
  Owned<CFURLRef> file(CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("a b.plist"), false));
  Owned<CFStringRef> back(CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle));
  EXPECT_EQ(utf8(back), dir_ + "/sub/a b.plist");
  Owned<CFStringRef> last(CFURLCopyLastPathComponent(file));
  EXPECT_EQ(utf8(last), "a b.plist");
  Owned<CFURLRef> parent(CFURLCreateCopyDeletingLastPathComponent(nullptr, file));
  EXPECT_TRUE(CFEqual(parent, folder));
  // A component that climbs with ".." is refused, giving null.
  EXPECT_EQ(CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("../x"), false), nullptr);

  UInt8 small[8];
  // The full path, with its terminating NUL, does not fit in 8 bytes.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(file, true, small, sizeof small));
  FSRef ref;
  EXPECT_FALSE(CFURLGetFSRef(file, &ref)) << "the file does not exist";
  Owned<CFStringRef> dirPath(makeString(dir_.c_str()));
  Owned<CFURLRef> existing(CFURLCreateWithFileSystemPath(nullptr, dirPath, kCFURLPOSIXPathStyle, true));
  EXPECT_TRUE(CFURLGetFSRef(existing, &ref));
}

TEST_F(CFURLFiles, ReadAndAtomicWrite) {
  std::string target = dir_ + "/out.bin";
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(target.c_str()), CFIndex(target.size()), false));
  // Preset to a value the call must overwrite, so each status check shows what the call reported.
  SInt32 status = 1;
  CFDataRef read = nullptr;
  EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, url, &read, nullptr, nullptr, &status));
  EXPECT_EQ(status, kCFURLResourceNotFoundError);

  { std::ofstream(target) << "old contents"; }
  // The existing file has a non-default mode, so the check after the write shows that the
  // replacement keeps it.
  chmod(target.c_str(), 0600);
  const UInt8 bytes[] = {'n', 'e', 'w', 0, 1};
  Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
  ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(url, data, nullptr, &status));
  EXPECT_EQ(status, 0);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file keeps its mode";
  // ls -A also counts hidden entries, so only out.bin may be left after the write.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir_ + "' | wc -l) -eq 1").c_str()), 0) << "no temporary left";

  ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(nullptr, url, &read, nullptr, nullptr, &status));
  Owned<CFDataRef> readBack(read);
  // The data has an embedded zero byte, so an exact match also shows the read is not cut short at
  // a NUL.
  EXPECT_TRUE(CFEqual(readBack, data));

  // A FIFO is no file to read, and is not waited on.
  {
    FifoWatch fifo(dir_ + "/pipe");
    ASSERT_TRUE(fifo.Made());
    std::string pipe = dir_ + "/pipe";
    Owned<CFURLRef> pipeURL(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(pipe.c_str()), CFIndex(pipe.size()), false));
    CFDataRef none = nullptr;
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, pipeURL, &none, nullptr, nullptr, &status));
    EXPECT_EQ(status, kCFURLResourceAccessViolationError);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(fifo.Finish()) << "the read waited for a writer";
  }

  // A folder that does not exist: nothing written, an error code.
  Owned<CFURLRef> nowhere(CFURLCreateCopyAppendingPathComponent(nullptr, url, CFSTR("x"), false));
  EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(nowhere, data, nullptr, &status));
  EXPECT_NE(status, 0);
}

// The properties of a write: a POSIX mode, nothing else.
CFDictionaryRef ModeProperties(CFTypeRef key, CFTypeRef value) {
  // The CFType callbacks retain the key and value, and the caller owns the returned dictionary.
  const void* keys[] = {key};
  const void* values[] = {value};
  return CFDictionaryCreate(nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                            &kCFTypeDictionaryValueCallBacks);
}

// The caller owns the returned number.
CFNumberRef Number(SInt32 value) { return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value); }

// A new file gets the mode asked for, or 0666, less the umask, like any file
// the process creates; a mode asked for also replaces an existing file's.
TEST_F(CFURLFiles, WrittenFilesTakeTheUmaskAndTheModeAskedFor) {
  // The umask is process-wide: it is set only around each write and reset to 0 for the set-up,
  // then the saved value is put back.
  const mode_t saved = umask(0);
  const UInt8 bytes[] = {'x'};
  Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
  Owned<CFNumberRef> privately(Number(0600));
  Owned<CFDictionaryRef> asPrivate(ModeProperties(kCFURLFilePOSIXMode, privately));
  const struct {
    mode_t umask;
    bool askPrivate;
    mode_t existing;  // 0: no file yet
    mode_t expected;
  } cases[] = {
      {022, false, 0, 0644}, {077, false, 0, 0600}, {027, false, 0, 0640}, {022, false, 0604, 0604},
      {022, true, 0, 0600},  {077, true, 0, 0600},  {022, true, 0644, 0600}, {0177, true, 0, 0600},
      {0277, true, 0, 0400},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask << ", existing " << c.existing);
    // Each case gets its own file, so no earlier case leaves an existing file behind.
    const std::string target = dir_ + "/file" + std::to_string(n++);
    if (c.existing) {
      std::ofstream(target) << "before";
      chmod(target.c_str(), c.existing);
    }
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(target.c_str()), CFIndex(target.size()), false));
    umask(c.umask);
    SInt32 status = 1;
    const bool written =
        CFURLWriteDataAndPropertiesToResource(url, data, c.askPrivate ? asPrivate.get() : nullptr, &status);
    umask(0);
    ASSERT_TRUE(written);
    EXPECT_EQ(status, 0);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // 07777 includes the setuid, setgid and sticky bits, so any stray one fails the check.
    EXPECT_EQ(info.st_mode & 07777, c.expected);
  }
  umask(saved);

  // Other properties, and modes out of range, are refused and write nothing.
  const std::string target = dir_ + "/refused";
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(target.c_str()), CFIndex(target.size()), false));
  // 010000 lies outside the 07777 mode bits.
  Owned<CFNumberRef> tooLarge(Number(010000));
  Owned<CFNumberRef> negative(Number(-1));
  Owned<CFDictionaryRef> otherKey(ModeProperties(CFSTR("kCFURLFileOwnerID"), privately));
  Owned<CFDictionaryRef> badMode(ModeProperties(kCFURLFilePOSIXMode, tooLarge));
  Owned<CFDictionaryRef> negativeMode(ModeProperties(kCFURLFilePOSIXMode, negative));
  Owned<CFDictionaryRef> textMode(ModeProperties(kCFURLFilePOSIXMode, CFSTR("0600")));
  const struct {
    CFDictionaryRef properties;
    SInt32 status;
  } refused[] = {{otherKey, kCFURLUnknownPropertyKeyError},
                 {badMode, kCFURLImproperArgumentsError},
                 {negativeMode, kCFURLImproperArgumentsError},
                 {textMode, kCFURLImproperArgumentsError}};
  for (const auto& r : refused) {
    SInt32 status = 0;
    EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(url, data, r.properties, &status));
    EXPECT_EQ(status, r.status);
  }
  struct stat info;
  // No refused write may leave the file behind.
  EXPECT_NE(stat(target.c_str(), &info), 0);
}

}  // namespace
