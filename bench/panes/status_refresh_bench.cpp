// One whole refresh of the printer-status pane against the simulated print
// server on loopback, for a printer with 8 trays and 7 supplies: from the
// refresh to the display drawn from the completion command. It reports the
// remote calls one refresh makes and its time as a multiple of one small
// call's round trip (an attribute read on an open connection) measured in
// the same run. A figure: the dialog's longest wait on a refresh against a
// server that never answers.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../support/figure.h"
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

// The pane for the printer "Office" in a window, its address set to the
// loopback server whose port the client uses; the home empty (no
// preferences list names the printer).
class PaneOnLoopback {
 public:
  explicit PaneOnLoopback(printserver::PrintServerConfig config) : mServer(std::move(config)) {
    if (!mkdtemp(mHome)) return;
    setenv("HOME", mHome, 1);
    mServer.start();
    meltrin_set_default_port(mServer.port());
    CreateNibReferenceWithCFBundle(StatoraBundle(), CFSTR("Statora"), &mNib);
    const Rect bounds{0, 0, 300, 560};
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &mWindow);
    ControlRef pane = nullptr;
    const Rect paneBounds{0, 0, 200, 525};
    CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &pane);
    PMCreateSession(&mSession);
    PMPrinterCreateWithPPD(CFSTR("Office"), nullptr, &mPrinter);
    PMSessionSetCurrentPMPrinter(mSession, mPrinter);
    mData = std::make_unique<statora::PDEData>(mSession, nullptr);
    mPanel = std::make_unique<statora::UI_Panel>(mNib, pane, mData.get());
    mData->display->SetServerAddress("127.0.0.1");
    mRefresh = headless::FindControl(mWindow, FOUR_CHAR_CODE("cUpd"), 1000);
  }
  ~PaneOnLoopback() {
    mPanel.reset();
    mData.reset();
    PMRelease(mPrinter);
    PMRelease(mSession);
    DisposeWindow(mWindow);
    DisposeNibReference(mNib);
    mServer.stop();
    meltrin_set_default_port(0);
    rmdir(mHome);
  }
  PaneOnLoopback(const PaneOnLoopback&) = delete;
  PaneOnLoopback& operator=(const PaneOnLoopback&) = delete;

  printserver::PrintServer& Server() { return mServer; }
  statora::PDEData& Data() { return *mData; }
  statora::UI_Panel& Panel() { return *mPanel; }
  // Lets the dialog run until the query has ended (the refresh button is
  // enabled again).
  void AwaitQuery() {
    headless::PumpUntil([&] { return IsControlEnabled(mRefresh); }, 30);
  }

 private:
  char mHome[32] = "/tmp/vekbench.XXXXXX";
  printserver::PrintServer mServer;
  IBNibRef mNib = nullptr;
  WindowRef mWindow = nullptr;
  PMPrintSession mSession = nullptr;
  PMPrinter mPrinter = nullptr;
  std::unique_ptr<statora::PDEData> mData;
  std::unique_ptr<statora::UI_Panel> mPanel;
  ControlRef mRefresh = nullptr;
};

void BM_StatusRefresh(benchmark::State& state) {
  printserver::PrintServerConfig config;
  config.data = EightTraysSevenSupplies();
  config.logCalls = true;
  PaneOnLoopback pane(std::move(config));
  printserver::PrintServer& server = pane.Server();
  // Shown (its handlers installed) with the address set: the first query
  // runs, outside the measure.
  pane.Panel().Show();
  pane.AwaitQuery();

  const double smallCall = SmallCallSeconds();
  const double connect = ConnectSeconds();
  const int callsBefore = server.stats().calls;
  const size_t loggedBefore = server.calls().size();
  double refreshSeconds = 0;
  int refreshes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    pane.Panel().UpdatePrinterInfoUI();
    pane.AwaitQuery();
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
  state.counters["trays_shown"] = pane.Data().display->GetTrayCount();
  state.counters["supplies_shown"] = pane.Data().display->GetTonerCount();
}
BENCHMARK(BM_StatusRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The dialog's longest wait on a refresh against a server that accepts and
// never answers: the refresh stops the query, which hangs in its connect
// waiting for the banner, and waits for it (at most the pane's bound). The
// figure is that wait over 50 refreshes as a part of the bound; the client
// looks for the cancel twenty times per bound.
void StatusRefreshSilentWait(benchmark::State& state) {
  printserver::PrintServerConfig config;
  config.silent = true;
  PaneOnLoopback pane(std::move(config));
  pane.Panel().Show();
  constexpr int kRefreshes = 50;
  double longest = 0, all = 0;
  int queries = 1;  // Show's
  for (auto _ : state) {
    for (int i = 0; i < kRefreshes; ++i, ++queries) {
      // The query before has connected and waits for the banner.
      headless::PumpUntil([&] { return pane.Server().stats().connections >= queries; }, 30);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const double wait = vekbench::Seconds([&] {
        pane.Panel().UpdatePrinterInfoUI();
        return true;
      });
      longest = std::max(longest, wait);
      all += wait;
    }
  }
  state.counters["longest_ms"] = longest * 1000;
  state.counters["mean_ms"] = all * 1000 / double(kRefreshes * state.iterations());
  vekbench::SetFigure(state, longest / std::chrono::duration<double>(statora::kStatusQueryJoinBound).count(),
                      vekbench::AtMost(0.1));
}
const auto* const kSilentWait = vekbench::Figure("status_refresh_silent_wait", StatusRefreshSilentWait)
                                    ->Unit(benchmark::kMillisecond)
                                    ->UseRealTime()
                                    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
