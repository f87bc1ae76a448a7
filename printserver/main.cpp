// printserver: the simulated print server on 127.0.0.1.
//   printserver [--port N] [--max-version V] [--progress N] [--delay-ms N]
//               [--close-after N] [--data FILE] [--silent]
// Prints "listening on 127.0.0.1:PORT" and serves until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "printserver/server.h"

namespace {
// Set by the signal handler and polled by main's loop; a handler may write a volatile
// sig_atomic_t.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }
}  // namespace

int main(int argc, char** argv) {
  printserver::PrintServerConfig config;
  for (int i = 1; i < argc; ++i) {
    auto value = [&](const char* name) -> const char* {
      // Matches only a flag followed by a value and consumes that value, so a trailing flag
      // without one ends in the usage message.
      if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    if (const char* v = value("--port")) {
      // atoi gives 0 for a non-numeric value, with no error.
      config.port = std::atoi(v);
    } else if (const char* v = value("--max-version")) {
      config.maxVersion = std::atoi(v);
    } else if (const char* v = value("--progress")) {
      config.progressMessages = std::atoi(v);
    } else if (const char* v = value("--delay-ms")) {
      config.replyDelayMs = std::atoi(v);
    } else if (const char* v = value("--close-after")) {
      config.closeAfterCalls = std::atoi(v);
    } else if (std::strcmp(argv[i], "--silent") == 0) {
      config.silent = true;  // accepts and never answers
    } else if (const char* v = value("--data")) {
      std::string error;
      // The file is loaded as soon as its flag is met, and a failure exits with status 2.
      if (!printserver::loadServerData(v, &config.data, &error)) {
        std::fprintf(stderr, "printserver: %s\n", error.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: printserver [--port N] [--max-version V] [--progress N] [--delay-ms N] "
                           "[--close-after N] [--data FILE] [--silent]\n");
      return 2;
    }
  }
  printserver::PrintServer server(config);
  if (!server.start()) {
    std::fprintf(stderr, "printserver: cannot listen on 127.0.0.1:%d\n", config.port);
    return 1;
  }
  // Prints the port the server reports; the flush makes the line visible at once through a pipe.
  std::printf("listening on 127.0.0.1:%d\n", server.port());
  std::fflush(stdout);
  // Until these are installed, SIGINT and SIGTERM keep their default action.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!gStop) pause();
  server.stop();
  return 0;
}
