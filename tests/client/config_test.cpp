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

// One row of the line-parsing table: the text to read, the code hc_read_stream should return, and
// the nb_threads and nb_worker_timeout it should leave behind.
struct ConfigCase {
  const char* name;
  std::string text;
  int result;
  int threads;
  int timeout;
};

// Wraps the string in a read-only in-memory stream, so the parser reads it as it would read a
// file. The stream is closed before returning, while text still holds the bytes it reads from.
int readText(const std::string& text, meltrin_settings* s) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  int r = hc_read_stream(f, s);
  std::fclose(f);
  return r;
}

// Unchanged fields read as 4 threads and a 32 timeout. A result of -3 marks a rejected value, and
// reading goes on after it. A result of -2 marks a line without =, and reading stops there. For
// example, "nb threads=3\njunk\nnb worker timeout=1" gives -2 with 3 threads, and the timeout
// stays 32.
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
  // Each row reads into its own settings, and stderr is captured so the diagnostics can be checked
  // against the result code.
  for (const ConfigCase& c : cases) {
    meltrin_settings s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(readText(c.text, &s), c.result) << c.name;
    std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.nb_threads, c.threads) << c.name;
    EXPECT_EQ(s.nb_worker_timeout, c.timeout) << c.name;
    // Diagnostics appear exactly when the result is -3. A -2 stop or a clean read prints nothing.
    EXPECT_EQ(!diagnostics.empty(), c.result == -3) << c.name << ": " << diagnostics;
  }
}

// Ports from 1 to 65535 are taken. Zero, 65536, negatives and words give -3 and leave port at 0. A
// key with blanks around = is no match, so it returns 0 and port stays 0.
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
  // Stderr is captured only to keep the test output quiet; its text is discarded.
  for (const auto& c : cases) {
    meltrin_settings s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(readText(c.text, &s), c.result) << c.text;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.port, c.port) << c.text;
  }
}

// The fallback account's two texts run to the end of their line, blanks
// and all; no diagnostic line ever shows the password.
TEST(ConfigFile, FallbackAccount) {
  // With no line the account is "admin" with an empty password. Everything after the first = is
  // the value, so "a=b" stays whole. Rejected port and thread lines do not disturb a password that
  // was already read.
  const struct {
    const char* text;
    const char* user;
    const char* password;
  } cases[] = {
      {"", "admin", ""},
      {"fallback user=operator\nfallback password=s3cret\n", "operator", "s3cret"},
      {"fallback password= two words \r\n", "admin", " two words "},
      {"fallback user=\n", "", ""},
      {"fallback user = operator\n", "admin", ""},  // not the key
      {"fallback password=s3cret\nport=many\nnb threads=-1\n", "admin", "s3cret"},
      {"fallback password=a=b\n", "admin", "a=b"},
  };
  for (const auto& c : cases) {
    meltrin_settings s;
    testing::internal::CaptureStderr();
    readText(c.text, &s);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.fallback_user, c.user) << c.text;
    EXPECT_EQ(s.fallback_password, c.password) << c.text;
    // Searching for an empty text would match at position 0, so the leak check runs only for
    // non-empty passwords.
    if (*c.password != '\0') {
      EXPECT_EQ(diagnostics.find(c.password), std::string::npos) << diagnostics;
    }
  }
}

// A missing file gives -1 and keeps the default of 4 threads.
TEST(ConfigFile, MissingFile) {
  meltrin_settings s;
  EXPECT_EQ(hc_read("/nonexistent/meltrin.conf", &s), -1);
  EXPECT_EQ(s.nb_threads, 4);
}

// A FIFO (or a device) named meltrin.conf would hold the process's first
// call for ever: it is no regular file, so there is no file to read.
TEST(ConfigFile, AFifoIsNotWaitedOn) {
  // The FIFO is made inside a temporary directory, under the name the reader opens.
  TempDirectory dir("meltrin_conf");
  ASSERT_FALSE(dir.path().empty());
  FifoWatch fifo(dir.path() + "/meltrin.conf");
  ASSERT_TRUE(fifo.Made());
  meltrin_settings s;
  EXPECT_EQ(hc_read((dir.path() + "/meltrin.conf").c_str(), &s), -1);
  EXPECT_EQ(s.nb_threads, 4);
  EXPECT_FALSE(fifo.Finish()) << "the reading waited for a writer";
  // The character device /dev/zero is refused with -1 as well, instead of being read without end.
  EXPECT_EQ(hc_read("/dev/zero", &s), -1) << "nor a device";
}

// The first use reads ./meltrin.conf: run in a fresh process whose working
// directory holds one.
TEST(ConfigFileDeathTest, FirstUseMakesTheConfiguredWorkers) {
  // The threadsafe style re-runs the test binary for the child, so the first-use setup happens
  // fresh inside it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exit code 10 means setup failed, 11 means the port was wrong, and 20 plus the permanent count
  // means the pool was wrong. Only two permanent workers that are both idle give 0. _Exit skips
  // destructors and atexit handlers.
  EXPECT_EXIT(
      {
        char dir[] = "/tmp/meltrin_conf_XXXXXX";
        if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::_Exit(10);
        FILE* f = std::fopen("meltrin.conf", "w");
        std::fputs("# two workers, a server on port 9100\nnb threads=2\nport=9100\n", f);
        std::fclose(f);
        _meltrin_initialize();
        nb_pool_census c = nb_census();
        if (meltrin_default_port() != 9100) std::_Exit(11);
        std::remove("meltrin.conf");
        rmdir(dir);
        std::_Exit(c.permanent == 2 && c.idle == 2 ? 0 : 20 + c.permanent);
      },
      testing::ExitedWithCode(0), "");
}

// The settings a connect uses follow the file as it reads at that moment:
// a new text, a file gone, another working directory. Each text's
// diagnostics come once, when it is first read.
TEST(ConfigFile, ReadAgainWhenItChanges) {
  // Each directory holds its own meltrin.conf. The current directory is saved so it can be
  // restored at the end.
  TempDirectory first("meltrin_conf"), second("meltrin_conf");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  auto write = [](const std::string& folder, const std::string& text) {
    FILE* f = std::fopen((folder + "/meltrin.conf").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  write(first.path(), "port=9100\nfallback user=operator\n");
  write(second.path(), "port=9200\nnb threads=many\n");
  ASSERT_EQ(chdir(first.path().c_str()), 0);
  EXPECT_EQ(meltrin_configured_settings().port, 9100);
  EXPECT_EQ(meltrin_default_port(), 9100);
  std::string user, password;
  meltrin_fallback_account(&user, &password);
  EXPECT_EQ(user, "operator");

  // The new text has the same length as the old one and replaces it immediately, yet the next call
  // already sees it.
  write(first.path(), "port=9101\nfallback user=operatoR\n");  // as long, at once
  EXPECT_EQ(meltrin_default_port(), 9101);
  meltrin_fallback_account(&user, &password);
  EXPECT_EQ(user, "operatoR");
  // Dropping the fallback user line makes the account fall back to "admin".
  write(first.path(), "port=9102\n");
  meltrin_fallback_account(&user, &password);
  EXPECT_EQ(user, "admin") << "the file no longer names one";

  // Setting 0 clears the explicit port, so the checks after the directory change see the file's
  // value again.
  meltrin_set_default_port(7000);
  EXPECT_EQ(meltrin_default_port(), 7000) << "a port set comes before the file's";
  meltrin_set_default_port(0);

  ASSERT_EQ(chdir(second.path().c_str()), 0);
  // The port is read twice from an unchanged file, and the "not a number" diagnostic must appear
  // once.
  testing::internal::CaptureStderr();
  EXPECT_EQ(meltrin_default_port(), 9200);
  EXPECT_EQ(meltrin_default_port(), 9200);
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(diagnostics, "meltrin.conf: nb threads: not a number; keeping 4\n") << "once";

  // With no file in the working directory, the port falls back to MELTRIN_DEFAULT_PORT.
  std::remove((second.path() + "/meltrin.conf").c_str());
  EXPECT_EQ(meltrin_default_port(), MELTRIN_DEFAULT_PORT);
  // Returning to the saved directory keeps later tests from reading this test's files.
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
