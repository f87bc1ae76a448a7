// Helpers for the session layer's tests: a simulated print server on
// 127.0.0.1 (its ephemeral port made the client's default port), server data
// built for a case, a connection to it, and the calls the server answered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../client/client_helpers.h"
#include "client/meltrin.h"
#include "printserver/server.h"
#include "session/Vestrona.h"

namespace testing_session {

using testing_client::officeData;
using testing_client::replyingCode;

// Server data with the named devices (and nothing else about them).
inline printserver::ServerData devicesNamed(const std::vector<std::string>& names) {
  printserver::ServerData data = officeData();
  data.devices.clear();
  for (const std::string& name : names) {
    printserver::DeviceData device;
    device.name = name;
    data.devices.push_back(device);
  }
  return data;
}

class SessionTest : public ::testing::Test {
 protected:
  void start(printserver::PrintServerConfig config) {
    config.logCalls = true;
    server_ = std::make_unique<printserver::PrintServer>(std::move(config));
    ASSERT_TRUE(server_->start());
    meltrin_set_default_port(server_->port());
  }
  void start(printserver::ServerData data) {
    printserver::PrintServerConfig config;
    config.data = std::move(data);
    start(std::move(config));
  }
  void start() { start(officeData()); }
  // Starts the server with the office data and settings as change leaves them.
  template <typename Change>
  void startWith(Change change) {
    printserver::PrintServerConfig config;
    config.data = officeData();
    change(config);
    start(std::move(config));
  }
  void TearDown() override {
    if (server_) server_->stop();
    meltrin_set_default_port(0);
  }

  // A Vestrona for the server, connected synchronously.
  std::unique_ptr<Vestrona> connected(int32_t timeout = 0) {
    auto v = std::make_unique<Vestrona>("127.0.0.1", timeout);
    EXPECT_TRUE(v->ConnectToServer(false));
    return v;
  }

  // The calls of one operation the server has answered, oldest first.
  std::vector<printserver::LoggedCall> callsOf(const std::string& operation) const {
    std::vector<printserver::LoggedCall> out;
    for (const auto& c : server_->calls()) {
      if (c.operation == operation) out.push_back(c);
    }
    return out;
  }
  size_t countOf(const std::string& operation) const { return callsOf(operation).size(); }
  size_t allCalls() const { return server_->calls().size(); }

  std::unique_ptr<printserver::PrintServer> server_;
};

}  // namespace testing_session
