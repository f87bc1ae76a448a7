// The configuration file and the pool it shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../support/fifo_watch.h"
#include "../support/temp_directory.h"
#include "client/api/config.h"
#include "client/api/connection.h"
#include "client/api/worker_pool.h"

namespace {

struct ConfigCase {
  const char* name;
  std::string text;
  int result;
  int threads;
  int timeout;
};

int readText(const std::string& text, meltrin_settings* s) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  int r = hc_read_stream(f, s);
  std::fclose(f);
  return r;
}

TEST(ConfigFile, Lines) {
  const ConfigCase cases[] = {
      {"exact key", "nb threads=2\n", 0, 2, 32},
      {"blanks around = do not match", "nb threads = 2\n", 0, 4, 32},
      {"both keys, CR LF", "nb threads=8\r\nnb worker timeout=5\r\n", 0, 8, 5},
      {"comments and empty lines", "# nb threads=9\n\n\r\nnb worker timeout=1\n", 0, 4, 1},
      {"a line without = stops", "nb threads=3\njunk\nnb worker timeout=1\n", -2, 3, 32},
      {"an unknown key is ignored", "colour=blue\nnb threads=1\n", 0, 1, 32},
      {"not a number keeps the value and goes on", "nb threads=many\nnb worker timeout=7\n", -3, 4, 7},
      {"read as %d: trailing text", "nb threads=  6 workers\n", 0, 6, 32},
      {"too many workers", "nb threads=100000\n", -3, 4, 32},
      {"negative", "nb threads=-1\nnb worker timeout=-5\n", -3, 4, 32},
      {"no workers at all", "nb threads=0\n", 0, 0, 32},
      {"overflow", "nb worker timeout=99999999999999999999\n", -3, 4, 32},
      {"a long line is read in pieces", std::string(600, 'x') + "\nnb threads=2\n", -2, 4, 32},
      {"no end of line", "nb threads=5", 0, 5, 32},
  };
  for (const ConfigCase& c : cases) {
    meltrin_settings s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(readText(c.text, &s), c.result) << c.name;
    std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.nb_threads, c.threads) << c.name;
    EXPECT_EQ(s.nb_worker_timeout, c.timeout) << c.name;
    EXPECT_EQ(!diagnostics.empty(), c.result == -3) << c.name << ": " << diagnostics;
  }
}

TEST(ConfigFile, Port) {
  const struct {
    const char* text;
    int result;
    int port;
  } cases[] = {
      {"port=9100\n", 0, 9100},
      {"port=65535\nnb threads=2\n", 0, 65535},
      {"port=0\n", -3, 0},
      {"port=65536\n", -3, 0},
      {"port=-8021\n", -3, 0},
      {"port=printer\n", -3, 0},
      {"port = 9100\n", 0, 0},  // not the key
  };
  for (const auto& c : cases) {
    meltrin_settings s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(readText(c.text, &s), c.result) << c.text;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.port, c.port) << c.text;
  }
}

TEST(ConfigFile, MissingFile) {
  meltrin_settings s;
  EXPECT_EQ(hc_read("/nonexistent/meltrin.conf", &s), -1);
  EXPECT_EQ(s.nb_threads, 4);
}

// A FIFO (or a device) named meltrin.conf would hold the process's first
// call for ever: it is no regular file, so there is no file to read.
TEST(ConfigFile, AFifoIsNotWaitedOn) {
  TempDirectory dir("meltrin_conf");
  ASSERT_FALSE(dir.path().empty());
  FifoWatch fifo(dir.path() + "/meltrin.conf");
  ASSERT_TRUE(fifo.Made());
  meltrin_settings s;
  EXPECT_EQ(hc_read((dir.path() + "/meltrin.conf").c_str(), &s), -1);
  EXPECT_EQ(s.nb_threads, 4);
  EXPECT_FALSE(fifo.Finish()) << "the reading waited for a writer";
  EXPECT_EQ(hc_read("/dev/zero", &s), -1) << "nor a device";
}

// The first use reads ./meltrin.conf: run in a fresh process whose working
// directory holds one.
TEST(ConfigFileDeathTest, FirstUseMakesTheConfiguredWorkers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        char dir[] = "/tmp/meltrin_conf_XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::_Exit(10);
        FILE* f = std::fopen("meltrin.conf", "w");
        std::fputs("# two workers, a server on port 9100\nnb threads=2\nport=9100\n", f);
        std::fclose(f);
        _meltrin_initialize();
        nb_pool_census c = nb_census();
        std::remove("meltrin.conf");
        rmdir(dir);
        if (meltrin_default_port() != 9100) std::_Exit(11);
        std::_Exit(c.permanent == 2 && c.idle == 2 ? 0 : 20 + c.permanent);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
