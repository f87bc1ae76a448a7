// How long a refresh holds the dialog when the print server accepts and
// never answers: the refresh stops the query, whose connect waits for the
// banner, and waits for it; the client looks for the cancel often enough
// that the wait is a small part of the pane's bound. The figure itself is
// bench_status's (status_refresh_silent_wait); here the refreshes are set
// against the same refreshes made in the same run where each query has
// already ended, so that what is told apart is the waiting, not the speed
// of the machine.
#include <gtest/gtest.h>

#include <chrono>

#include "../support/closed_port.h"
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
  constexpr int kRefreshes = 20;
  auto refresh = [&] {
    const auto start = Clock::now();
    mPanel->UpdatePrinterInfoUI();
    return Clock::now() - start;
  };
  mPanel->Show();  // the first query, hanging in its connect
  Clock::duration held{}, longest{};
  for (int i = 0; i < kRefreshes; ++i) {
    ASSERT_TRUE(headless::PumpUntil([&] { return mServer->stats().connections == i + 1; }, 20))
        << "the query before has connected";
    const auto wait = refresh();
    held += wait;
    longest = std::max(longest, wait);
  }
  // The same refreshes, each after its query before has found nothing
  // listening and ended.
  meltrin_set_default_port(ClosedPort());
  mPanel->UpdatePrinterInfoUI();
  Clock::duration reference{};
  for (int i = 0; i < kRefreshes; ++i) {
    ASSERT_TRUE(AwaitQuery()) << "the query before has ended";
    reference += refresh();
  }
  // A client that looks for the cancel once per bound holds each refresh
  // most of the bound: about 20 seconds more here.
  using ms = std::chrono::milliseconds;
  EXPECT_LT(held, reference + kRefreshes * (statora::kStatusQueryJoinBound / 4))
      << std::chrono::duration_cast<ms>(held).count() << " ms in all, the longest "
      << std::chrono::duration_cast<ms>(longest).count() << " ms, against "
      << std::chrono::duration_cast<ms>(reference).count() << " ms where no query ran";
  EXPECT_EQ(VEKThread::releasedRunning(), 0) << "every stop ended its query's worker";
}

}  // namespace
