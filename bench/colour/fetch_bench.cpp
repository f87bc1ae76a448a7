// The colour pane's whole server fetch against the simulated print server
// on loopback: connect, features, devices, the colour-settings walk of 16
// keys of 8 values each (and of 100, as many as a key keeps), and the
// device-link look-ups for every pair of source and output options; then
// the same split into its parts. Each run reports the remote calls of one
// fetch ("calls"), those that repeat an earlier question of the fetch
// exactly ("repeats": a profile, a device link or a string asked again; the
// walk's steps are no questions), and its time as a ratio to one small
// call's round trip measured in the same run ("x_small_call").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FetchGate.h"
#include "PigmoraBIDIItemList.h"
#include "client/meltrin.h"
#include "ppd/VEKPPD.h"
#include "printserver/server.h"
#include "session/ColrSession.h"
#include "session/PigmoraSession.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 16;
constexpr int kValues = 8;  // per key, but where the benchmark says otherwise
const char* const kExpertKeys[kKeys] = {"*QWRGBOverride",  "*QWColorRendDict", "*QWSimulation",   "*QWOutProfile",
                                        "*QWRGBSep",       "*QWSimSpeed",      "*QWSpotColors",   "*QWPureBlack",
                                        "*QWBlkOvpStyle",  "*QWBlkOverprint",  "*QWPaperSim",     "*QWBlkOvpCtrl",
                                        "*QWProofProfile", "*QWRGBOtherGamma", "*QWRGBOtherWtPt", "*QWRGBOtherPhos"};

std::string Value(int i) { return "V" + std::to_string(i + 1); }

// One device with 16 colour keys of `values` values, a profile for every
// value and a device link for every fourth pair.
printserver::ServerData BenchData(int values) {
  printserver::ServerData data;
  data.info = {"Meltrin Print Server", "7.1", "bench-ps", "Torvo", "simulated"};
  data.features = {{"Pigmora", "1"}};
  data.defaultLocale = "en_US";
  data.locales = {"en_US"};
  data.defaultEncoding = "UTF-8";
  data.encodings = {"UTF-8"};
  printserver::DeviceData device;
  device.name = "Bench Printer";
  for (const char* key : kExpertKeys) {
    printserver::ColourKeyData k;
    k.key = key;
    k.defaultValue = Value(0);
    for (int v = 0; v < values; ++v) k.values.push_back(Value(v));
    device.colour.keys.push_back(k);
  }
  for (int v = 0; v < values; ++v) device.colour.profiles[Value(v)] = "ID-" + Value(v);
  for (int s = 0; s < values; ++s)
    for (int o = 0; o < values; ++o)
      if ((s + o) % 4 == 0) device.colour.links[{"ID-" + Value(s), "ID-" + Value(o)}] = "LINK" + Value(s) + Value(o);
  data.devices.push_back(device);
  return data;
}

// A PPD with the colour roll-down and the plain twins of the 16 keys.
std::string BenchPPD(int values) {
  std::string text =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*PCFileName: \"BENCH.PPD\"\n"
      "*%VEKPropPage QWPPTorvoPrint/Torvo Print: True\n*%VEKGroupName QWCSTorvoPrint/Options: True\n"
      "*%VEKGroupName TVPigmora/Colour: True\n*%VEKParent QWCSTorvoPrint/QWPPTorvoPrint: True|Scrollpane\n"
      "*%VEKParent TVPigmora/QWCSTorvoPrint: True|Rolldown\n*%VEKSpecialOption *DeviceLink: True\n";
  for (const char* key : kExpertKeys) {
    const std::string k = key;
    text += "*%VEKFlags " + k + "\n*%VEKGroup " + k + " TVPigmora/Colour\n*OpenUI " + k + "/" + k.substr(3) +
            ": PickOne\n*Default" + k.substr(1) + ": V1\n";
    for (int v = 0; v < values; ++v) text += k + " " + Value(v) + "/" + Value(v) + ": \"/" + Value(v) + " true\"\n";
    text += "*CloseUI: " + k + "\n";
  }
  return text;
}

class Bench {
 public:
  explicit Bench(int values = kValues) : values(values), server(Config(values)) {
    server.start();
    meltrin_set_default_port(server.port());
    path = std::filesystem::temp_directory_path() / ("colour-bench-" + std::to_string(::getpid()) + ".ppd");
    std::ofstream(path) << BenchPPD(values);
  }
  ~Bench() {
    server.stop();
    meltrin_set_default_port(0);
    std::filesystem::remove(path);
  }
  static printserver::PrintServerConfig Config(int values) {
    printserver::PrintServerConfig config;
    config.data = BenchData(values);
    config.logCalls = true;
    return config;
  }
  VEKPPD* Model() {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           CFIndex(path.string().size()), false);
    auto* model = new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr);
    CFRelease(url);
    return model;
  }
  int Calls() { return server.stats().calls; }
  // One small call's round trip on a connected server: the device names.
  double SmallCallMicros() {
    Vestrona connection("127.0.0.1", 0);
    connection.ConnectToServer(false);
    ServerInfo* info = connection.GetServerInfoObject();
    constexpr int kRounds = 200;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) info->GetPrettyNames();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
  }

  const int values;
  printserver::PrintServer server;
  std::filesystem::path path;
};

void Report(benchmark::State& state, Bench& bench, int calls, double micros, int64_t rounds) {
  const double small = bench.SmallCallMicros();
  state.counters["calls"] = double(calls) / double(rounds);
  state.counters["small_call_us"] = small;
  state.counters["x_small_call"] = micros / double(rounds) / small;
}

// A call that asks a question: its operation and items, so that asking it
// again gives the same text. The walk's steps and the closes are none.
std::string Question(const printserver::LoggedCall& call) {
  if (call.operation.rfind("ICCM_", 0) != 0 && call.operation.rfind("LOCL_getString", 0) != 0) return "";
  std::string question = call.operation;
  for (const printserver::Item& item : call.items) question += "|" + item.text + "|" + std::to_string(item.number);
  return question;
}

// The calls by service (the operation's prefix) since the call at index
// `from` of the server's log, per fetch; and the questions asked again
// within a fetch (each fetch's calls follow the one before's in the log,
// and every fetch asks the same).
void CountServices(benchmark::State& state, Bench& bench, size_t from, int64_t fetches) {
  std::map<std::string, int> counts;
  std::map<std::string, int> questions;
  const std::vector<printserver::LoggedCall> calls = bench.server.calls();
  for (size_t i = from; i < calls.size(); ++i) {
    ++counts[calls[i].operation.substr(0, calls[i].operation.find('_'))];
    if (const std::string question = Question(calls[i]); !question.empty()) ++questions[question];
  }
  for (const auto& [service, count] : counts) state.counters["calls_" + service] = double(count) / double(fetches);
  double repeats = 0;
  for (const auto& [question, count] : questions) repeats += double(count) - double(fetches);
  state.counters["repeats"] = repeats / double(fetches);
}

// The whole fetch, as the fetch worker runs it (without a gate to pass),
// with its calls counted by service.
void BM_ColourServerFetch(benchmark::State& state) {
  Bench bench(int(state.range(0)));
  DirectGate gate;
  int calls = 0;
  double micros = 0;
  const size_t logged = bench.server.calls().size();
  for (auto _ : state) {
    state.PauseTiming();
    VEKPPD* model = bench.Model();
    const int before = bench.Calls();
    state.ResumeTiming();
    const auto start = Clock::now();
    {
      PigmoraBIDIItemList list(model, "127.0.0.1", nullptr, true, &gate);
      if (!list.isValid()) state.SkipWithError("the fetch failed");
    }
    micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    state.PauseTiming();
    calls += bench.Calls() - before;
    model->Release();
    state.ResumeTiming();
  }
  CountServices(state, bench, logged, state.iterations());
  Report(state, bench, calls, micros, state.iterations());
}
BENCHMARK(BM_ColourServerFetch)->ArgName("values")->Arg(kValues)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its parts: connecting and disconnecting; the colour-settings walk on a
// connection; the device-link look-ups of 8 x 8 source and output options.
void BM_ConnectAndDisconnect(benchmark::State& state) {
  Bench bench;
  int calls = 0;
  double micros = 0;
  for (auto _ : state) {
    const int before = bench.Calls();
    const auto start = Clock::now();
    {
      Vestrona connection("127.0.0.1", 0);
      connection.ConnectToServer(false);
    }
    micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    calls += bench.Calls() - before;
  }
  Report(state, bench, calls, micros, state.iterations());
}
BENCHMARK(BM_ConnectAndDisconnect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColourSettingsWalk(benchmark::State& state) {
  Bench bench;
  Vestrona connection("127.0.0.1", 0);
  connection.ConnectToServer(false);
  PigmoraSession* session = connection.GetPigmoraObject(nullptr);
  int calls = 0;
  double micros = 0;
  for (auto _ : state) {
    const int before = bench.Calls();
    const auto start = Clock::now();
    session->OpenSession("Bench Printer");
    session->GetColorSettings();
    session->CloseSession();
    micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    calls += bench.Calls() - before;
  }
  Report(state, bench, calls, micros, state.iterations());
}
BENCHMARK(BM_ColourSettingsWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeviceLinkLookups(benchmark::State& state) {
  Bench bench;
  Vestrona connection("127.0.0.1", 0);
  connection.ConnectToServer(false);
  ColrSession* colr = connection.GetColrObject(nullptr);
  int calls = 0;
  double micros = 0;
  for (auto _ : state) {
    const int before = bench.Calls();
    const auto start = Clock::now();
    colr->OpenSession("Bench Printer");
    for (int s = 0; s < kValues; ++s) {
      for (int o = 0; o < kValues; ++o) {
        char name[ColrSession::kNameSize];
        CFStringRef display = nullptr;
        if (colr->GetDeviceLinkNameByKeywords(Value(s).c_str(), Value(o).c_str(), name, display) && display)
          CFRelease(display);
      }
    }
    colr->CloseSession();
    micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    calls += bench.Calls() - before;
  }
  Report(state, bench, calls, micros, state.iterations());
}
BENCHMARK(BM_DeviceLinkLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
