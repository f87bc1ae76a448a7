// The bridge library: how it is found, when connect falls back to it, and
// calls on a bridged connection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "client/api/bridge.h"
#include "client_helpers.h"
#include "libraries/test_bridge.h"

namespace {

namespace fs = std::filesystem;
using testing_client::ClientTest;

// A private folder holding a copy of the stand-in library with a given mode.
fs::path libraryCopy(const char* folder, fs::perms mode) {
  // The folder name is the prefix followed by the process id, so "meltrin_trust" in process 4242
  // becomes meltrin_trust4242 and test processes running side by side do not share folders.
  fs::path dir = fs::temp_directory_path() / (std::string(folder) + std::to_string(getpid()));
  fs::create_directories(dir);
  // The folder's mode is set outright, not left to the umask: 0755, so no one but its owner may
  // write in it and the folder itself passes the per-folder checks below.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::path file = dir / kMeltrinBridgeLibrary;
  // The copy gets the bridge library's file name, so a look-up run with this folder as the working
  // directory finds it.
  fs::copy_file(VEK_TEST_BRIDGE, file, fs::copy_options::overwrite_existing);
  fs::permissions(file, mode);
  return file;
}

// Looks a symbol up with the working directory at the library's folder.
void* lookupFrom(const fs::path& dir, const char* symbol) {
  // The working directory is process-wide, so it is restored straight after the look-up for
  // everything that follows.
  fs::path saved = fs::current_path();
  fs::current_path(dir);
  void* f = meltrin_new_bridge_lookup(symbol);
  fs::current_path(saved);
  return f;
}

// Mode 0755: all rights for the owner, read and execute for group and others.
constexpr fs::perms kOwnerOnly = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;

TEST(BridgeFile, OnlyFilesThatOnlyTheirOwnerMayChange) {
  fs::path file = libraryCopy("meltrin_trust", kOwnerOnly);
  EXPECT_TRUE(meltrin_bridge_file_trusted(file.c_str()));
  fs::permissions(file, fs::perms::group_write, fs::perm_options::add);
  EXPECT_FALSE(meltrin_bridge_file_trusted(file.c_str()));
  fs::permissions(file, kOwnerOnly | fs::perms::others_write);
  EXPECT_FALSE(meltrin_bridge_file_trusted(file.c_str()));
  EXPECT_FALSE(meltrin_bridge_file_trusted(file.parent_path().c_str())) << "a folder";
  EXPECT_FALSE(meltrin_bridge_file_trusted((file.string() + ".missing").c_str()));
  fs::remove_all(file.parent_path());
}

// Every folder from the root down, and every link on the way, must be
// beyond the reach of other users; a file alone is not enough.
TEST(BridgeFile, OnlyPathsNobodyElseMayChange) {
  // A user id different from the running one, for the root-only ownership steps: 65534, or 65533
  // when the test itself runs as 65534.
  const uid_t other = getuid() == 65534 ? 65533 : 65534;
  fs::path file = libraryCopy("meltrin_path", kOwnerOnly);
  fs::path dir = file.parent_path();
  const std::string name = kMeltrinBridgeLibrary;
  auto trusted = [](const fs::path& p) { return meltrin_bridge_file_trusted(p.c_str()); };
  EXPECT_TRUE(trusted(file));
  // The path goes down, back up and down again through dots, and must still resolve to the same
  // accepted file.
  EXPECT_TRUE(trusted(dir / "." / ".." / dir.filename() / name)) << "dots in the path";

  fs::permissions(dir, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(trusted(file)) << "a folder anyone may write";
  // The sticky bit makes an everyone-writable folder acceptable; both bits are then removed so the
  // later steps start from 0755 again.
  fs::permissions(dir, fs::perms::sticky_bit, fs::perm_options::add);
  EXPECT_TRUE(trusted(file)) << "unless it is sticky";
  fs::permissions(dir, fs::perms::others_write | fs::perms::sticky_bit, fs::perm_options::remove);
  fs::permissions(dir, fs::perms::group_write, fs::perm_options::add);
  EXPECT_FALSE(trusted(file)) << "a folder its group may write";
  fs::permissions(dir, fs::perms::group_write, fs::perm_options::remove);
  // Giving a folder away needs root, so this part runs only as uid 0 and hands the folder back to
  // root so the cleanup can remove it.
  if (getuid() == 0) {
    ASSERT_EQ(chown(dir.c_str(), other, other), 0);
    EXPECT_FALSE(trusted(file)) << "a folder of another user";
    ASSERT_EQ(chown(dir.c_str(), 0, 0), 0);
  }

  // A link of the library's name: trusted only where the link itself is.
  fs::path links = fs::temp_directory_path() / ("meltrin_links" + std::to_string(getpid()));
  fs::create_directories(links);
  fs::permissions(links, fs::perms::owner_all);
  fs::create_symlink(file, links / name);
  EXPECT_TRUE(trusted(links / name)) << "the user's own link to a trusted file";
  fs::permissions(links, fs::perms::all);
  EXPECT_FALSE(trusted(links / name)) << "a link in a folder anyone may write";
  fs::permissions(links, fs::perms::all | fs::perms::sticky_bit);
  if (getuid() == 0) {
    // lchown changes the owner of the link itself, not of the file it leads to.
    ASSERT_EQ(lchown((links / name).c_str(), other, other), 0);
    EXPECT_FALSE(trusted(links / name)) << "another user's link in a sticky folder";
  }
  fs::permissions(links, fs::perms::owner_all);
  fs::remove(links / name);
  // A link to the library's folder: a path through it is refused once the linked folder becomes
  // writable by others.
  fs::create_symlink(dir, links / "folder");
  fs::permissions(dir, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(trusted(links / "folder" / name)) << "the folder a link leads to is checked too";
  fs::remove_all(links);
  fs::remove_all(dir);
}

// In a fresh process: a library that others may change is passed over, and
// the search is made again at the next look-up.
TEST(BridgeFileDeathTest, AWritableLibraryIsNotLoaded) {
  // The threadsafe style re-executes the test binary for the death statement, so its look-ups
  // start in a process where no bridge library has been loaded yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 0 only if the first look-up returned null for the writable copy and the
  // second, after the mode was tightened, found the symbol; the regex must match the child's error
  // output.
  EXPECT_EXIT(
      {
        fs::path file = libraryCopy("meltrin_writable", kOwnerOnly | fs::perms::others_write);
        bool refused = lookupFrom(file.parent_path(), "meltrin_test_bridge_control") == nullptr;
        fs::permissions(file, kOwnerOnly);
        bool loaded = lookupFrom(file.parent_path(), "meltrin_test_bridge_control") != nullptr;
        fs::remove_all(file.parent_path());
        std::_Exit(refused && loaded ? 0 : 1);
      },
      testing::ExitedWithCode(0), "not loading .*libmeltrin_bridge.dylib");
}

class Bridge : public ClientTest {
 protected:
  // Loaded once per suite: the control function returns the TestBridge record through which the
  // tests set the bridge's behaviour and read its counters.
  static void SetUpTestSuite() {
    fs::path file = libraryCopy("meltrin_bridge", kOwnerOnly);
    using Control = TestBridge* (*)();
    sBridge = reinterpret_cast<Control>(lookupFrom(file.parent_path(), "meltrin_test_bridge_control"))();
    fs::remove_all(file.parent_path());  // stays loaded
  }
  void SetUp() override {
    ASSERT_NE(sBridge, nullptr);
    // Each test starts with a bridge that accepts, sets the bridge flag and refuses no cancel,
    // with all its counters at zero.
    sBridge->accept = 1;
    sBridge->bridgeFlag = 1;
    sBridge->cancelRefusal = 0;
    sBridge->connects = sBridge->disconnects = sBridge->deviceCounts = 0;
  }
  void TearDown() override {
    ClientTest::TearDown();
    sBridge->accept = 0;  // other tests of this process see a bridge that refuses
  }
  void startOld() {
    // maxVersion 10 is the server setting under which a plain connect goes through the bridge in
    // the tests below.
    startWith([](printserver::PrintServerConfig& c) { c.maxVersion = 10; });
  }

  static TestBridge* sBridge;
};
TestBridge* Bridge::sBridge = nullptr;

TEST_F(Bridge, AnOldServerIsReachedThroughTheBridge) {
  startOld();
  ASSERT_EQ(connect(), 0);
  EXPECT_EQ(sBridge->connects, 1);
  EXPECT_EQ(std::string(sBridge->lastHost), "127.0.0.1:" + std::to_string(server_->port()));
  EXPECT_EQ(h_.bridge_state, 1);
  EXPECT_EQ(h_.version, 0);
  EXPECT_EQ(h_.self, &h_);
  EXPECT_GE(h_.connection_id, 1000000);
  ASSERT_NE(meltrin_get_hshx(&h_), nullptr);

  // The server's call count before the device calls: nothing below, whether answered by the bridge
  // or refused, may reach the server.
  int before = calls();
  int32_t count = 0;
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), 0);
  EXPECT_EQ(count, 42) << "the bridge's answer";
  EXPECT_STREQ(h_.operation, "DEV_getNumDevices");
  MeltrinServerInfo* info = nullptr;
  // A bridge function failing is reported as MELTRIN_ERR_NO_SERVER, and every later call on the
  // record is refused the same way.
  EXPECT_EQ(SERVER_getInfo(&h_, &info, nullptr), MELTRIN_ERR_NO_SERVER);
  EXPECT_EQ(h_.bridge_state, -1) << "a bridge function failed with -9";
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), MELTRIN_ERR_NO_SERVER);
  EXPECT_EQ(sBridge->deviceCounts, 1) << "the bridge is not asked again";
  char** names = nullptr;
  EXPECT_EQ(DEV_getPrettyDeviceNameList(&h_, &names, &count, nullptr), MELTRIN_ERR_NO_SERVER);
  EXPECT_EQ(calls(), before) << "nothing reached the server";

  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  EXPECT_EQ(sBridge->disconnects, 1);
  EXPECT_EQ(h_.self, nullptr);
}

TEST_F(Bridge, AnUnknownTypeIsServedByTheBridgeAlone) {
  start();
  // The unknown type goes to the bridge alone: the server sees no connection, and the port, even
  // -5, is appended to the host.
  ASSERT_EQ(INIT_connectToNonStandardServer("127.0.0.1", "u", "p", "magic", -5, -1, 5, &h_, nullptr), 0);
  EXPECT_EQ(std::string(sBridge->lastHost), "127.0.0.1:-5") << "only -1 leaves the port out";
  EXPECT_EQ(server_->stats().connections, 0);
  EXPECT_STREQ(meltrin_get_hshx(&h_)->type, "magic");
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  ASSERT_EQ(INIT_connectToNonStandardServer("127.0.0.1", nullptr, nullptr, "magic", -1, -1, 5, &h_, nullptr), 0);
  EXPECT_STREQ(sBridge->lastHost, "127.0.0.1");
}

TEST_F(Bridge, AProbeThatFailsTriesTheDirectWayOnceMore) {
  startWith([](printserver::PrintServerConfig& c) { c.data.features.clear(); });  // pgs4 fails the probe
  ASSERT_EQ(connect("pgs4"), 0);
  EXPECT_EQ(sBridge->connects, 2);
  EXPECT_EQ(sBridge->disconnects, 1) << "the first bridged connection was dropped";
  EXPECT_EQ(h_.bridge_state, 1);
  EXPECT_EQ(callsOf("FEAT_getFeatureList").size(), 2u) << "probed twice";
}

TEST_F(Bridge, WhenTheBridgeIsNotTried) {
  startWith([](printserver::PrintServerConfig& c) { c.data.servicesReady = false; });
  // With services not ready, neither pgs4 nor fulltrpc falls back to the bridge; each connect's
  // own error is returned.
  EXPECT_EQ(connect("pgs4"), MELTRIN_ERR_NO_SERVER) << "services not ready";
  EXPECT_EQ(connect("fulltrpc"), MELTRIN_ERR_NO_SERVER) << "fulltrpc's result stands";
  startOld();
  EXPECT_EQ(connect("trpc", 12), 0) << "trpc takes the old server directly";
  EXPECT_EQ(h_.bridge_state, 0);
  EXPECT_EQ(sBridge->connects, 0);
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  sBridge->accept = 0;
  EXPECT_EQ(connect(), MELTRIN_ERR_NO_SERVER) << "the bridge refused";
  EXPECT_EQ(sBridge->connects, 1);
}

TEST_F(Bridge, TheRecordsFlagsComeFromTheBridge) {
  startOld();
  // Without the bridge flag calls are not routed to the bridge, and cancelRefusal 1 makes the
  // cancel below come back refused.
  sBridge->bridgeFlag = 0;
  sBridge->cancelRefusal = 1;
  ASSERT_EQ(connect(), 0);
  int32_t count = 0;
  EXPECT_EQ(DEV_getNumDevices(&h_, &count, nullptr), MELTRIN_ERR_UNSUPPORTED) << "no bridge flag";
  MeltrinTicket ticket{};
  ASSERT_EQ(INIT_setTimeout(&h_, 9, &ticket), MELTRIN_ERR_UNSUPPORTED);
  ASSERT_EQ(DEV_freeInfo(&h_, nullptr, &ticket), 0) << "the frees are never routed";
  EXPECT_EQ(NB_cancel(&ticket), MELTRIN_ERR_REFUSED);
  EXPECT_EQ(NB_destroy(&ticket), 0);
  EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
  EXPECT_EQ(sBridge->disconnects, 0) << "without the flag the client closes it itself";
}

}  // namespace
