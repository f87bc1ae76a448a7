// Helpers for tests of the client's operations: a simulated server with the
// office data, a connection record connected to it, and freeing of results.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/meltrin.h"
#include "printserver/server.h"

namespace testing_client {

inline printserver::ServerData officeData() {
  printserver::ServerData data;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(VEK_FIXTURES "/printserver/office.txt", &data, &error)) << error;
  return data;
}

inline printserver::PrintServerConfig officeConfig() {
  printserver::PrintServerConfig config;
  config.data = officeData();
  config.logCalls = true;
  return config;
}

// Handler bodies for a test's own answer: a reply holding only the result
// code, and a reply length alone (0: a reply without payload).
inline printserver::HandlerRun replyingCode(int32_t code) {
  return [code](const std::vector<printserver::Item>&, printserver::ReplyWriter& out, printserver::CallContext&) {
    out.number(code);
    return std::optional<int32_t>();
  };
}
inline printserver::HandlerRun replyingLength(int32_t length) {
  return [length](const std::vector<printserver::Item>&, printserver::ReplyWriter&, printserver::CallContext&) {
    return std::optional<int32_t>(length);
  };
}

inline void freeTexts(char** list, int32_t count) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < count; ++i) meltrin_free(list[i]);
  meltrin_free(list);
}

inline void freeTrays(MeltrinTrayInfo** trays, int32_t count) {
  if (trays == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    MeltrinTrayInfo* t = trays[i];
    if (t == nullptr) continue;
    meltrin_free(t->text1);
    meltrin_free(t->text2);
    freeTexts(t->texts, t->list_count);
    freeTexts(t->media_names, t->list_count);
    meltrin_free(t->numbers);
    meltrin_free(t);
  }
  meltrin_free(trays);
}

class ClientTest : public ::testing::Test {
 protected:
  void start(printserver::PrintServerConfig config = officeConfig()) {
    server_ = std::make_unique<printserver::PrintServer>(std::move(config));
    ASSERT_TRUE(server_->start());
  }
  // Starts the server with the office data and settings as change leaves them.
  template <typename Change>
  void startWith(Change change) {
    printserver::PrintServerConfig config = officeConfig();
    change(config);
    start(std::move(config));
  }
  // Connects h as the given type (null: none) asking for version (-1:
  // negotiate), with the given account.
  int connect(MeltrinServerHandle* h, const char* type = nullptr, int version = -1, const char* user = nullptr,
              const char* password = nullptr) {
    return INIT_connectToNonStandardServer("127.0.0.1", user, password, type, server_->port(), version, 5, h,
                                           nullptr);
  }
  int connect(const char* type = nullptr, int version = -1) { return connect(&h_, type, version); }
  void TearDown() override {
    if (meltrin_get_hshx(&h_) != nullptr) {
      EXPECT_EQ(INIT_disconnectFromServer(&h_, nullptr), 0);
    }
    if (server_) server_->stop();
  }
  int calls() { return server_->stats().calls; }
  // Waits until the server has received count calls of the operation (it
  // logs a call as it starts to answer it); false after half a minute.
  bool awaitCalls(const std::string& operation, size_t count = 1) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (callsOf(operation).size() < count) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // The calls of one operation the server has answered.
  std::vector<printserver::LoggedCall> callsOf(const std::string& operation) {
    std::vector<printserver::LoggedCall> out;
    for (const auto& c : server_->calls()) {
      if (c.operation == operation) out.push_back(c);
    }
    return out;
  }

  std::unique_ptr<printserver::PrintServer> server_;
  MeltrinServerHandle h_{};
};

}  // namespace testing_client
