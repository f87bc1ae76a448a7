/*
 * Tests FileMac, which names a file by volume, directory ID and name, through the life of its data
 * fork. Before the file exists every fork call returns its own status; then the fork is created,
 * opened, written, closed, reopened and read. Other tests show that empty or null names are
 * invalid and long names are cut to 63 characters. CreateRandomFileName makes an empty, private
 * file under TMPDIR, named by its template's name and a numeric suffix.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/corefoundation.h"
#include "settings/FileMac.h"
#include "settings/RandomFileName.h"
#include "../support/temp_directory.h"

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  // Stops before SpecIn can work on an empty directory path.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }


  // The FSSpec of a file named name in the test directory.
  FSSpec SpecIn(const char* name) {
    FSRef ref;
    FSSpec spec{};
    // The directory's node ID becomes the spec's parID, so the file lies in the test directory.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir_.c_str()), &ref, nullptr), noErr);
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    spec.vRefNum = -1;
    spec.parID = SInt32(info.nodeID);
    // The name is a Pascal string: a length byte followed by the characters, with no terminator;
    // callers pass short names.
    spec.name[0] = UInt8(std::strlen(name));
    std::memcpy(spec.name + 1, name, spec.name[0]);
    return spec;
  }

  TempDirectory temp_{"settings_file_test"};
  // Declared after temp_ so it binds to a path that already exists.
  const std::string& dir_ = temp_.path();
};

TEST_F(SettingsFileTest, ForkStatuses) {
  FileMac file(SpecIn("notes"));
  ASSERT_TRUE(file.valid());
  EXPECT_FALSE(file.exists());
  // -1 means no fork is open; closing, writing or reading then gives fnOpnErr.
  EXPECT_EQ(file.getDataForkRefNum(), -1);
  EXPECT_EQ(file.closeDataFork(), fnOpnErr);
  EXPECT_EQ(file.dataForkWrite("x", 1), fnOpnErr);
  uint32_t count = 1;
  char buffer[16] = {};
  EXPECT_EQ(file.dataForkRead(buffer, &count), fnOpnErr);
  // Opening a fork that was never created gives fnfErr, not fnOpnErr.
  EXPECT_EQ(file.openDataFork(fsRdPerm), fnfErr);
  EXPECT_FALSE(file.dataForkOpen());

  ASSERT_EQ(file.createDataFork(FOUR_CHAR_CODE("VEK "), FOUR_CHAR_CODE("TEXT")), noErr);
  // A second create reports dupFNErr rather than replacing the file.
  EXPECT_EQ(file.createDataFork(0, 0), dupFNErr);
  EXPECT_TRUE(file.exists());
  ASSERT_EQ(file.openDataFork(fsRdWrPerm), noErr);
  EXPECT_GT(file.getDataForkRefNum(), 0);
  EXPECT_EQ(file.dataForkWrite("*PPD-Adobe", 10), noErr);
  EXPECT_EQ(file.closeDataFork(), noErr);
  EXPECT_EQ(file.getDataForkRefNum(), -1);
  EXPECT_EQ(file.dataForkSize(), 10u);

  ASSERT_EQ(file.openDataFork(fsRdPerm), noErr);
  count = sizeof buffer;
  // Asking for 16 bytes of a 10-byte fork gives eofErr, while count reports the 10 bytes read; the
  // zeroed buffer keeps them terminated.
  EXPECT_EQ(file.dataForkRead(buffer, &count), eofErr);
  EXPECT_EQ(count, 10u);
  EXPECT_STREQ(buffer, "*PPD-Adobe");
  // The destructor closes the fork that is still open.
}

TEST_F(SettingsFileTest, Naming) {
  FileMac unnamed(-1, 2, "");
  EXPECT_FALSE(unnamed.valid());
  FileMac null(-1, 2, nullptr);
  EXPECT_FALSE(null.valid());

  std::string longName(80, 'p');
  FileMac cut(-1, 2, longName.c_str());
  EXPECT_TRUE(cut.valid());
  char name[64];
  // The 80-character name is cut to 63 characters, so it fits the 64-byte buffer with its
  // terminator.
  EXPECT_EQ(std::string(cut.getFileName(name)), std::string(63, 'p'));
  int16_t volume = 0;
  int32_t directory = 0;
  cut.getFileInfo(&volume, &directory, name);
  EXPECT_EQ(volume, -1);
  EXPECT_EQ(directory, 2);
  EXPECT_EQ(cut.dataForkSize(), 0u);
  // For a file that was never created the size reads 0 and the status is an error.
  EXPECT_NE(cut.status(), noErr);
}

struct CFReleaser {
  void operator()(const void* ref) const { CFRelease(ref); }
};

std::string TextOf(CFStringRef string) {
  char buffer[1024];
  EXPECT_TRUE(CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8));
  return buffer;
}

TEST_F(SettingsFileTest, RandomFileNamesMakePrivateFilesInTheTemporaryFolder) {
  const char* saved = std::getenv("TMPDIR");
  std::string savedValue = saved ? saved : "";
  // Points TMPDIR at the test directory so the files are made there; it is restored before any
  // ASSERT can end the test.
  setenv("TMPDIR", dir_.c_str(), 1);

  char out[1024] = {};
  // The template's "/tmp" folder is replaced by TMPDIR: the path starts with the test directory
  // followed by "/Torvo.temp".
  std::unique_ptr<const CFStringObject, CFReleaser> first(CreateRandomFileName("/tmp/Torvo.temp", out));
  std::unique_ptr<const CFStringObject, CFReleaser> second(CreateRandomFileName("/tmp/Torvo.temp", nullptr));
  // With no template the name is only digits right after the directory and its slash.
  std::unique_ptr<const CFStringObject, CFReleaser> bare(CreateRandomFileName(nullptr, nullptr));
  if (saved) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_TRUE(first && second && bare);

  std::string path = TextOf(first.get());
  EXPECT_EQ(path, out);
  std::string stem = dir_ + "/Torvo.temp";
  ASSERT_EQ(path.compare(0, stem.size(), stem), 0) << path;
  std::string number = path.substr(stem.size());
  EXPECT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
  EXPECT_NE(TextOf(second.get()), path);

  struct stat st;
  // lstat does not follow links, so only a real regular file passes.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);

  std::string barePath = TextOf(bare.get());
  EXPECT_EQ(barePath.find_first_not_of("0123456789", dir_.size() + 1), std::string::npos)
      << barePath;
}

}  // namespace
