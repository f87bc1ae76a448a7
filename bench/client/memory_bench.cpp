// The client's memory against the simulated print server in a process of
// its own: the address space, resident memory and heap that one idle
// connection holds (16 connections that have each made a call, then wait,
// in a fresh process), and the heap's peak through one 1 MiB echo on a
// fresh connection, as a multiple of the payload.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/figure.h"
#include "../support/heap_counter.h"
#include "client/api/wire_call.h"
#include "client_bench.h"

extern char** environ;

namespace {

constexpr int kIdle = 16;

// A field of /proc/self/status in kB, or -1.
long StatusKb(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long value = -1;
  size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::strtol(line + n + 1, nullptr, 10);
  }
  std::fclose(f);
  return value;
}

vekbench::ServerProcess& Server() {
  static vekbench::ServerProcess server;  // stopped when the program ends
  return server;
}

struct IdleCost {
  double addressKb = 0, residentKb = 0, heapBytes = 0;
  bool ok = false;
};

// What kIdle connections that each made one call hold while they wait, in
// this process, which has made one connection before.
IdleCost MeasureIdleHere(int port) {
  IdleCost cost;
  {
    vekbench::Connection warm(port);  // the client's own threads start with the first call
    if (!warm.ok() || !vekbench::Messages(warm.handle())) return cost;
  }
  long space = StatusKb("VmSize"), resident = StatusKb("VmRSS");
  size_t heap = vekbench::HeapInUse();
  std::vector<std::unique_ptr<vekbench::Connection>> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<vekbench::Connection>(port));
    if (!idle.back()->ok() || !vekbench::Messages(idle.back()->handle())) return cost;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  cost.addressKb = double(StatusKb("VmSize") - space) / kIdle;
  cost.residentKb = double(StatusKb("VmRSS") - resident) / kIdle;
  cost.heapBytes = (double(vekbench::HeapInUse()) - double(heap)) / kIdle;
  cost.ok = true;
  return cost;
}

constexpr char kIdleFlag[] = "--idle-connections";

// The same in a fresh process (this program run with kIdleFlag): threads,
// stacks and malloc arenas of earlier connections would be reused here.
IdleCost MeasureIdle() {
  IdleCost cost;
  if (!Server().ok()) return cost;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return cost;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string self = "/proc/self/exe", port = std::to_string(Server().port());
  char* argv[] = {self.data(), const_cast<char*>(kIdleFlag), port.data(), nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return cost;
  }
  FILE* f = fdopen(out[0], "r");
  cost.ok = f != nullptr && std::fscanf(f, "%lf %lf %lf", &cost.addressKb, &cost.residentKb, &cost.heapBytes) == 3;
  if (f != nullptr) std::fclose(f);
  int status = 0;
  waitpid(pid, &status, 0);
  cost.ok = cost.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

void IdleFigure(benchmark::State& state, double IdleCost::*field, double scale, vekbench::Target target) {
  IdleCost cost;
  for (auto _ : state) {
    cost = MeasureIdle();
    if (!cost.ok) return state.SkipWithError("no connection to the print server program");
  }
  vekbench::SetFigure(state, cost.*field / scale, target);
}

// The heap's peak, beyond what was held before the connection, through
// connecting and one echo of 1 MiB, over the payload's size.
void RoundTripPeakFigure(benchmark::State& state) {
  if (!vekbench::HeapCounted()) return state.SkipWithError("the heap is not counted in this build");
  const std::string text(1 << 20, 'x');
  double ratio = 0;
  for (auto _ : state) {
    size_t before = vekbench::HeapInUse();
    vekbench::ResetHeapPeak();
    vekbench::Connection c(Server().port());
    if (!c.ok()) return state.SkipWithError("no connection to the print server program");
    trpc_wire_call w(c.handle(), "TEST_echo", trpc_service{1, 0}, nullptr);
    char* echoed = nullptr;
    int32_t number = 0;
    bool ok = w.request("%n%0s%0#s", 1, text.c_str(), static_cast<const char*>(nullptr)) == 0 && w.exchange() == 0 &&
              w.reply("%n%n%08s", &number, &echoed) == 0;
    meltrin_free(echoed);
    if (!ok) return state.SkipWithError("the echo failed");
    ratio = double(vekbench::HeapPeak() - before) / double(text.size());
  }
  vekbench::SetFigure(state, ratio, vekbench::Info());
}

const bool kRegistered = [] {
  vekbench::Figure("idle_connection_address_space_mb",
                   [](benchmark::State& s) { IdleFigure(s, &IdleCost::addressKb, 1024, vekbench::AtMost(2)); })
      ->Iterations(1);
  vekbench::Figure("idle_connection_resident_kb",
                   [](benchmark::State& s) { IdleFigure(s, &IdleCost::residentKb, 1, vekbench::Info()); })
      ->Iterations(1);
  vekbench::Figure("idle_connection_heap_kb",
                   [](benchmark::State& s) { IdleFigure(s, &IdleCost::heapBytes, 1024, vekbench::Info()); })
      ->Iterations(1);
  vekbench::Figure("call_1m_peak_heap", RoundTripPeakFigure)->Iterations(1);
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kIdleFlag) == 0) {
    IdleCost cost = MeasureIdleHere(std::atoi(argv[2]));
    if (!cost.ok) return 1;
    std::printf("%f %f %f\n", cost.addressKb, cost.residentKb, cost.heapBytes);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
