/*
 * Tests the file layer: making FSRefs and FSSpecs from POSIX paths and back, opening, reading,
 * writing and closing data forks with their error codes, refusing non-regular files without
 * blocking, the plain-path check, and picking the temporary folder from TMPDIR. Each FilesTest
 * gets its own temporary directory, and files are written into it with ofstream before specs are
 * made from their paths.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/system/files.h"
#include "system/open_regular.h"
#include "../support/fifo_watch.h"
#include "../support/temp_directory.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  // Fails the test early if the temporary directory has no path.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }


  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Uses EXPECT rather than ASSERT so that a failure is recorded and the test goes on with a
  // zeroed spec.
  static FSSpec SpecOf(const std::string& path) {
    FSRef ref;
    FSSpec spec{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    return spec;
  }

  static std::string PathOf(const FSSpec& spec) {
    FSRef ref;
    UInt8 path[4096];
    if (FSpMakeFSRef(&spec, &ref) != noErr) return "<none>";
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    return reinterpret_cast<char*>(path);
  }

  // Keeps the sibling's volume and parent folder and replaces the name, which is stored as a
  // length byte followed by the characters.
  static FSSpec InDirectory(const FSSpec& sibling, const char* name) {
    FSSpec spec = sibling;
    spec.name[0] = UInt8(std::strlen(name));
    std::memcpy(spec.name + 1, name, spec.name[0]);
    return spec;
  }

  // Members are initialized in declaration order, so temp_ exists before dir_ is bound to its
  // path.
  TempDirectory temp_{"files_test"};
  const std::string& dir_ = temp_.path();
};

TEST_F(FilesTest, SpecificationsRoundTripThroughPaths) {
  std::string path = Write("a.ppd", "12345");
  FSRef ref;
  // Starts true so that the false result below shows the call really wrote it.
  Boolean isDirectory = true;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isDirectory), noErr);
  EXPECT_FALSE(isDirectory);
  FSCatalogInfo info{};
  FSSpec spec{};
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes | kFSCatInfoNodeFlags, &info, nullptr,
                             &spec, nullptr),
            noErr);
  EXPECT_EQ(info.dataLogicalSize, 5u);
  // A plain file has no node flags set.
  EXPECT_EQ(info.nodeFlags, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "a.ppd");
  EXPECT_EQ(PathOf(spec), path);

  std::string missing = dir_ + "/missing";
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(missing.c_str()), &ref, nullptr), fnfErr);
}

// A 100-character name gets a spec name of at most 63 bytes that starts with '#', and it still
// maps back to the full path within the same process.
TEST_F(FilesTest, LongNamesResolveWithinTheProcess) {
  std::string name(100, 'n');
  std::string path = Write(name, "x");
  FSSpec spec = SpecOf(path);
  ASSERT_LE(spec.name[0], 63);
  EXPECT_EQ(spec.name[1], '#');
  EXPECT_EQ(PathOf(spec), path);
}

TEST_F(FilesTest, BadSpecificationsAreRefused) {
  FSSpec sibling = SpecOf(Write("a", ""));
  FSRef ref;
  auto makeRef = [&](const char* name) {
    FSSpec spec = InDirectory(sibling, name);
    return FSpMakeFSRef(&spec, &ref);
  };
  // An empty or absent name gives fnfErr. A name that is ".." or contains a slash gives bdNamErr.
  EXPECT_EQ(makeRef(""), fnfErr);
  EXPECT_EQ(makeRef("b"), fnfErr);
  EXPECT_EQ(makeRef("../a"), bdNamErr);
  EXPECT_EQ(makeRef(".."), bdNamErr);
  EXPECT_EQ(makeRef("a"), noErr);
  FSSpec unknown = sibling;
  // Parent folder id 0 is unknown, and both making a reference and opening report dirNFErr.
  unknown.parID = 0;
  EXPECT_EQ(FSpMakeFSRef(&unknown, &ref), dirNFErr);
  SInt16 refNum = 0;
  EXPECT_EQ(FSpOpenDF(&unknown, fsRdPerm, &refNum), dirNFErr);
}

TEST_F(FilesTest, CreateWriteReadAndClose) {
  FSSpec spec = InDirectory(SpecOf(Write("other", "")), "new");
  ASSERT_EQ(FSpCreate(&spec, FOUR_CHAR_CODE("VEK "), FOUR_CHAR_CODE("TEXT"), 0), noErr);
  // Creating an existing file gives dupFNErr.
  EXPECT_EQ(FSpCreate(&spec, 0, 0, 0), dupFNErr);

  SInt16 refNum = 0;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &refNum), noErr);
  SInt32 count = 6;
  EXPECT_EQ(FSWrite(refNum, &count, "hello\n"), noErr);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(FSClose(refNum), noErr);
  // A second close of the same refNum gives fnOpnErr, as do later reads on it and writes to -1.
  EXPECT_EQ(FSClose(refNum), fnOpnErr);

  ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), noErr);
  char buffer[16] = {};
  count = 4;
  EXPECT_EQ(FSRead(refNum, &count, buffer), noErr);
  EXPECT_EQ(count, 4);
  count = 10;
  // Only 2 of the 6 bytes remain, so eofErr is returned and count is cut to the 2 bytes actually
  // read.
  EXPECT_EQ(FSRead(refNum, &count, buffer + 4), eofErr);
  EXPECT_EQ(count, 2);
  // buffer was zero-initialized, so the six bytes read are followed by a NUL for the string
  // comparison.
  EXPECT_STREQ(buffer, "hello\n");
  count = 1;
  // A fork opened with fsRdPerm refuses writes with wrPermErr.
  EXPECT_EQ(FSWrite(refNum, &count, "x"), wrPermErr);
  EXPECT_EQ(FSClose(refNum), noErr);

  count = 1;
  EXPECT_EQ(FSRead(refNum, &count, buffer), fnOpnErr);
  EXPECT_EQ(FSWrite(-1, &count, buffer), fnOpnErr);
}

TEST_F(FilesTest, DirectoriesHaveNoDataFork) {
  FSSpec spec = SpecOf(dir_);
  SInt16 refNum = 0;
  EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &refNum), notAFileErr);
}

// Opening waits for nothing: a FIFO or a device is no file with a data fork.
TEST_F(FilesTest, AFifoOrADeviceHasNoDataForkAndIsNotWaitedOn) {
  FifoWatch fifo(dir_ + "/pipe");
  ASSERT_TRUE(fifo.Made());
  FSSpec spec = SpecOf(dir_ + "/pipe");
  // Every permission gives notAFileErr, and after the loop Finish must return false, which the
  // message treats as showing that no open blocked.
  for (SInt8 permission : {fsRdPerm, fsCurPerm, fsRdWrPerm}) {
    SInt16 refNum = 0;
    EXPECT_EQ(FSpOpenDF(&spec, permission, &refNum), notAFileErr) << int(permission);
  }
  EXPECT_FALSE(fifo.Finish()) << "an open waited for a writer";
  FSSpec device = SpecOf("/dev/null");
  SInt16 refNum = 0;
  EXPECT_EQ(FSpOpenDF(&device, fsRdPerm, &refNum), notAFileErr);
}

// Opening a file as its FSSpec is made gives the FSSpec of
// its reference, symbolic links resolved (the ids of the folders too), and
// a fork that reads the file; what is no regular file is refused, never
// waited on, and nothing is left open.
TEST_F(FilesTest, OpeningWhileMakingTheSpecificationMatchesTheReference) {
  std::string target = Write("target.ppd", "12345");
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink(target.c_str(), (dir_ + "/sub/link.ppd").c_str()), 0);
  // linked points at sub, so dir_/linked/link.ppd crosses two links before reaching target.ppd.
  ASSERT_EQ(symlink((dir_ + "/sub").c_str(), (dir_ + "/linked").c_str()), 0);
  std::string longName = Write(std::string(100, 'l'), "x");
  // Paths that are plain, that cross links, and that need resolving though
  // they cross none.
  for (const std::string& path : {target, dir_ + "/sub/link.ppd", dir_ + "/linked/link.ppd", longName,
                                  dir_ + "/./target.ppd", dir_ + "//target.ppd", dir_ + "/sub/../target.ppd",
                                  dir_ + "/linked/../target.ppd"}) {
    SCOPED_TRACE(path);
    FSSpec spec{};
    SInt16 refNum = 0;
    // On success this yields both the resolved spec and an open refNum, which must match the spec
    // that SpecOf makes.
    ASSERT_EQ(StandInOpenDFMakeSpec(reinterpret_cast<const UInt8*>(path.c_str()), &spec, &refNum), noErr);
    FSSpec expected = SpecOf(path);
    // Copied out: the record's fields are packed.
    const SInt16 volume = spec.vRefNum, expectedVolume = expected.vRefNum;
    const SInt32 folder = spec.parID, expectedFolder = expected.parID;
    EXPECT_EQ(volume, expectedVolume);
    EXPECT_EQ(folder, expectedFolder);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]),
              std::string(reinterpret_cast<char*>(expected.name + 1), expected.name[0]));
    char buffer[8] = {};
    SInt32 count = 8;
    // Asking for 8 bytes from a 5-byte file gives eofErr, with count set to the file's length.
    EXPECT_EQ(FSRead(refNum, &count, buffer), eofErr);
    EXPECT_EQ(std::string(buffer, size_t(count)), path == longName ? "x" : "12345");
    // Each opened fork is closed, so none stays open after the loop.
    EXPECT_EQ(FSClose(refNum), noErr);
  }

  FifoWatch fifo(dir_ + "/pipe");
  ASSERT_TRUE(fifo.Made());
  const struct {
    std::string path;
    OSErr error;
  } kRefused[] = {
      {dir_ + "/pipe", notAFileErr},
      {dir_, notAFileErr},
      {"/dev/null", notAFileErr},
      {dir_ + "/missing", fnfErr},
      {dir_ + "/target.ppd/x", dirNFErr},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.path);
    FSSpec spec{};
    SInt16 refNum = 0;
    EXPECT_EQ(StandInOpenDFMakeSpec(reinterpret_cast<const UInt8*>(c.path.c_str()), &spec, &refNum), c.error);
    // A refused open leaves refNum at 0.
    EXPECT_EQ(refNum, 0);
  }
  EXPECT_FALSE(fifo.Finish()) << "an open waited for a writer";
}

// A path that names every folder plainly needs no resolving when no link is
// crossed; anything else takes the long way.
TEST(OpenRegular, PlainAbsolutePaths) {
  // Plain means starting with '/', with no empty, "." or ".." component and no trailing slash.
  // Names that only contain dots, such as ".a", "b.." or "...", are still plain.
  const struct {
    const char* path;
    bool plain;
  } kCases[] = {
      {"/a/b.ppd", true},      {"/a", true},          {"/.a/b..", true},      {"/a/...", true},
      {"", false},             {"a/b", false},        {"/", false},           {"/a/", false},
      {"//a", false},          {"/a//b", false},      {"/./a", false},        {"/a/.", false},
      {"/a/../b", false},      {"/a/..", false},      {"./a", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(platform_files::IsPlainAbsolutePath(c.path), c.plain) << c.path;
  }
  // A null path is never plain.
  EXPECT_FALSE(platform_files::IsPlainAbsolutePath(nullptr));
}

TEST_F(FilesTest, TemporaryFolderComesFromTheEnvironment) {
  // Saved so that TMPDIR can be restored once the test is done.
  const char* saved = std::getenv("TMPDIR");
  std::string savedValue = saved ? saved : "";
  auto folder = [] {
    FSRef ref;
    UInt8 path[4096] = {};
    EXPECT_EQ(FSFindFolder(kOnSystemDisk, kTemporaryFolderType, false, &ref), noErr);
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    return std::string(reinterpret_cast<char*>(path));
  };
  setenv("TMPDIR", dir_.c_str(), 1);
  EXPECT_EQ(folder(), dir_);
  setenv("TMPDIR", (dir_ + "/missing").c_str(), 1);
  // A missing folder and a relative path both fall back to /tmp.
  EXPECT_EQ(folder(), "/tmp");
  setenv("TMPDIR", "relative", 1);
  EXPECT_EQ(folder(), "/tmp");

  // Only a folder nobody else can turn against the user: its own, writable
  // by nobody else, or a sticky one.
  std::string shared = dir_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  setenv("TMPDIR", shared.c_str(), 1);
  const struct {
    mode_t mode;
    bool used;
  } modes[] = {{0700, true}, {0755, true}, {0777, false}, {0770, false}, {01777, true}, {01770, true}};
  // 0777 and 0770, writable by others without the sticky bit, are refused. 01777 and 01770, which
  // are sticky, are accepted.
  for (const auto& m : modes) {
    ASSERT_EQ(chmod(shared.c_str(), m.mode), 0);
    EXPECT_EQ(folder(), m.used ? shared : "/tmp") << std::oct << m.mode;
  }
  // Changing the owner needs root, so these checks run only when the test runs as uid 0.
  if (getuid() == 0) {
    ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    EXPECT_EQ(folder(), "/tmp") << "another user's folder";
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    EXPECT_EQ(folder(), shared) << "another user's sticky folder";
  }
  // Restores TMPDIR, or removes it if it was unset, so later tests see the original environment.
  if (saved) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  FSRef ref;
  // The 'pref' folder type is not found and gives fnfErr.
  EXPECT_EQ(FSFindFolder(kOnSystemDisk, FOUR_CHAR_CODE("pref"), false, &ref), fnfErr);
}

}  // namespace
