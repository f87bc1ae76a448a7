// pdehost run as its own process for a pane's bundle, in a folder that is
// its working directory (its client reads the print server's port from
// meltrin.conf there) and its home (the preferences list of printer
// addresses).
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/temp_directory.h"
#include "printserver/server.h"

inline const std::string kHost = std::string(VEK_BINARY_DIR) + "/host/pdehost";
inline const std::string kPPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct HostRun {
  int status = -1;
  std::string out;
  std::chrono::steady_clock::duration took{};
};

// A folder for the runs of the host, telling its client the server's port.
class HostFolder {
 public:
  HostFolder(int port, std::string bundle) : mDirectory("vekhost"), mBundle(std::move(bundle)) {
    std::ofstream(path() + "/meltrin.conf") << "port=" << port << "\n";
  }
  const std::string& path() const { return mDirectory.path(); }

  // Runs pdehost for the printer "Office" with the example PPD, the bundle
  // and the extra arguments; `shell` comes before it (limits, traps), and
  // `wrapper` is the command that runs it (such as "unshare -n ").
  HostRun Run(const std::vector<std::string>& arguments, const std::string& shell = "",
              const std::string& wrapper = "") const {
    std::string command = "cd '" + path() + "' && " + shell + "HOME='" + path() + "' TMPDIR='" + path() +
                          "' exec " + wrapper + "'" + kHost + "' --printer Office --ppd '" + kPPD + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " '" + mBundle + "' 2>'" + path() + "/stderr.txt'";
    HostRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.took = std::chrono::steady_clock::now() - start;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  std::string Script(const std::string& text) const {
    const std::string file = path() + "/test.script";
    std::ofstream(file) << text;
    return file;
  }

 private:
  TempDirectory mDirectory;
  std::string mBundle;
};

// Two runs of the host made at the same time, so that both meet whatever
// load the machine is under: a test compares how long a run took with a
// reference run of the same work, never with a fixed time.
inline std::pair<HostRun, HostRun> RunSideBySide(const HostFolder& first, const std::vector<std::string>& firstArguments,
                                                 const HostFolder& second,
                                                 const std::vector<std::string>& secondArguments) {
  HostRun other;
  std::thread beside([&] { other = second.Run(secondArguments); });
  HostRun run = first.Run(firstArguments);
  beside.join();
  return {std::move(run), std::move(other)};
}

// A print server that accepts connections and never answers; null when it
// could not start.
inline std::unique_ptr<printserver::PrintServer> StartSilentServer() {
  printserver::PrintServerConfig config;
  config.silent = true;
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  if (!server->start()) return nullptr;
  return server;
}
