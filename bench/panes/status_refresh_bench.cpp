// One whole refresh of the printer-status pane against the simulated print
// server on loopback, for a printer with 8 trays and 7 supplies: from the
// refresh to the display drawn from the completion command. It reports the
// remote calls one refresh makes and its time as a multiple of one small
// call's round trip (an attribute read on an open connection) measured in
// the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include "client/meltrin.h"
#include "platform/testing.h"
#include "plugin/PDEBundle.h"
#include "ppd/VEKPPD.h"
#include "printserver/server.h"
#include "session/Attributes.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"
#include "status/PDEData.h"
#include "status/UI_Panel.h"
#include "status/UI_PrinterInfo.h"

namespace {

using Clock = std::chrono::steady_clock;

printserver::ServerData EightTraysSevenSupplies() {
  std::string text =
      "[device]\nname = Office\nmodel = TORVO\nversion = 1\nmessage = Ready\nmessage2 = Magenta toner low\n";
  for (int i = 1; i <= 8; ++i) {
    text += "input = TRAY_" + std::to_string(i) + " | 500 | " + std::to_string(60 * i) + " | A4 | PLAIN\n";
    text += "tray = Tray " + std::to_string(i) + " | Plain | 500 | 100 | A4\n";
  }
  for (int i = 3; i <= 9; ++i)
    text += "supply = ATTR_VPMCV" + std::to_string(i) + " | 100 | " + std::to_string(10 * i) + "\n";
  text +=
      "[localisation]\ndefault locale = en_US\nlocales = en_US\ndefault encoding = UTF-8\nencodings = UTF-8\n"
      "[strings en_US]\nA4 = A4 paper\nPLAIN = Plain paper\n";
  for (int i = 1; i <= 8; ++i) text += "TRAY_" + std::to_string(i) + " = Tray " + std::to_string(i) + "\n";
  printserver::ServerData data;
  std::string error;
  printserver::parseServerData(text, &data, &error);
  return data;
}

CFBundleRef StatoraBundle() {
  static const std::string path = std::string(VEK_BINARY_DIR) + "/bundles/Statora.plugin";
  static CFBundleRef bundle = [] {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           CFIndex(path.size()), true);
    CFBundleRef made = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return made;
  }();
  PDEBundle::InitBundle(bundle);
  return bundle;
}

// The mean round trip of one attribute read on an open connection, in
// seconds.
double SmallCallSeconds() {
  Vestrona vestrona("127.0.0.1", 5);
  if (!vestrona.ConnectToServer(false)) return 0;
  ServerInfo* info = vestrona.GetServerInfoObject();
  if (!info || !info->GetDevice(0)) return 0;
  Attributes* attributes = info->GetDevice(0)->GetAttributes();
  constexpr int kCalls = 200;
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(attributes->GetTrayCount(0));
  return std::chrono::duration<double>(Clock::now() - start).count() / kCalls;
}

// The mean time of a connect and its disconnect (banner, key agreement,
// version negotiation), in seconds.
double ConnectSeconds() {
  constexpr int kConnects = 5;
  const auto start = Clock::now();
  for (int i = 0; i < kConnects; ++i) {
    Vestrona vestrona("127.0.0.1", 5);
    benchmark::DoNotOptimize(vestrona.ConnectToServer(false));
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / kConnects;
}

void BM_StatusRefresh(benchmark::State& state) {
  // An empty home: no preferences list names the printer.
  char home[] = "/tmp/vekbench.XXXXXX";
  if (!mkdtemp(home)) return;
  setenv("HOME", home, 1);
  printserver::PrintServerConfig config;
  config.data = EightTraysSevenSupplies();
  config.logCalls = true;
  printserver::PrintServer server(config);
  server.start();
  meltrin_set_default_port(server.port());
  StatoraBundle();

  IBNibRef nib = nullptr;
  CreateNibReferenceWithCFBundle(StatoraBundle(), CFSTR("Statora"), &nib);
  WindowRef window = nullptr;
  const Rect bounds{0, 0, 300, 560};
  CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window);
  ControlRef pane = nullptr;
  const Rect paneBounds{0, 0, 200, 525};
  CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &pane);
  PMPrintSession session = nullptr;
  PMCreateSession(&session);
  PMPrinter printer = nullptr;
  PMPrinterCreateWithPPD(CFSTR("Office"), nullptr, &printer);
  PMSessionSetCurrentPMPrinter(session, printer);
  auto data = std::make_unique<statora::PDEData>(session, nullptr);
  auto panel = std::make_unique<statora::UI_Panel>(nib, pane, data.get());
  data->display->SetServerAddress("127.0.0.1");
  ControlRef refresh = headless::FindControl(window, FOUR_CHAR_CODE("cUpd"), 1000);
  // Shown (its handlers installed) with the address set: the first query
  // runs, outside the measure.
  panel->Show();
  headless::PumpUntil([&] { return IsControlEnabled(refresh); }, 30);

  const double smallCall = SmallCallSeconds();
  const double connect = ConnectSeconds();
  const int callsBefore = server.stats().calls;
  const size_t loggedBefore = server.calls().size();
  double refreshSeconds = 0;
  int refreshes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    panel->UpdatePrinterInfoUI();
    headless::PumpUntil([&] { return IsControlEnabled(refresh); }, 30);
    refreshSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    ++refreshes;
  }
  const int calls = server.stats().calls - callsBefore;
  state.counters["calls_per_refresh"] = refreshes ? double(calls) / refreshes : 0;
  // Where the calls go: attribute reads, localized-text look-ups, the rest
  // (sessions, lists, counts, tray records, messages).
  double attributeReads = 0, lookUps = 0;
  const auto logged = server.calls();
  for (size_t i = loggedBefore; i < logged.size(); ++i) {
    attributeReads += logged[i].operation == "ATTR_getAttributeValues";
    lookUps += logged[i].operation == "LOCL_getStringWithContext";
  }
  if (refreshes) {
    state.counters["attribute_reads"] = attributeReads / refreshes;
    state.counters["text_lookups"] = lookUps / refreshes;
  }
  state.counters["small_call_us"] = smallCall * 1e6;
  state.counters["connect_in_small_calls"] = smallCall > 0 ? connect / smallCall : 0;
  state.counters["refresh_in_small_calls"] = smallCall > 0 && refreshes ? refreshSeconds / refreshes / smallCall : 0;
  state.counters["trays_shown"] = data->display->GetTrayCount();
  state.counters["supplies_shown"] = data->display->GetTonerCount();

  panel.reset();
  data.reset();
  PMRelease(printer);
  PMRelease(session);
  DisposeWindow(window);
  DisposeNibReference(nib);
  server.stop();
  meltrin_set_default_port(0);
  rmdir(home);
}
BENCHMARK(BM_StatusRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
