// How long a refresh holds the dialog when the print server accepts and
// never answers: the refresh stops the query, whose connect waits for the
// banner, and waits for it; the client looks for the cancel often enough
// that the wait is a small part of the pane's bound. (The figure itself is
// bench_status's; here only a bound no loaded machine misses.)
#include <gtest/gtest.h>

#include <chrono>

#include "status_test_util.h"

namespace {

using namespace std::chrono_literals;
using status_test::StatusPane;
using Clock = std::chrono::steady_clock;

TEST_F(StatusPane, RefreshesAgainstASilentServerHoldTheDialogBriefly) {
  printserver::PrintServerConfig config;
  config.silent = true;
  StartServer(std::move(config));
  ListPrinter();
  Build();
  mPanel->Show();  // the first query, hanging in its connect
  constexpr int kRefreshes = 20;
  Clock::duration held{}, longest{};
  for (int i = 0; i < kRefreshes; ++i) {
    ASSERT_TRUE(headless::PumpUntil([&] { return mServer->stats().connections == i + 1; }, 20))
        << "the query before has connected";
    const auto start = Clock::now();
    mPanel->UpdatePrinterInfoUI();
    const auto wait = Clock::now() - start;
    held += wait;
    if (wait > longest) longest = wait;
  }
  // A client that looks for the cancel once per bound holds each refresh
  // most of the bound: about 20 seconds here.
  EXPECT_LT(held, kRefreshes * (statora::kStatusQueryJoinBound / 4))
      << std::chrono::duration_cast<std::chrono::milliseconds>(held).count() << " ms in all, the longest "
      << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
  mPanel.reset();
  mServer->stop();
}

}  // namespace
