// The stand-in bridge library of the tests: what it does and what it saw.
// The tests reach it through meltrin_new_bridge_lookup, as the client does.
#pragma once

#include <atomic>

struct TestBridge {
  std::atomic<int> accept{0};          // connects succeed (0: they answer -9)
  std::atomic<int> bridgeFlag{1};      // what a connect sets in the record
  std::atomic<int> cancelRefusal{0};
  std::atomic<int> connects{0};
  std::atomic<int> disconnects{0};
  std::atomic<int> deviceCounts{0};
  std::atomic<int> nextId{1000000};
  char lastHost[300] = {};             // written by connects (one at a time in the tests)
};

// The library's one instance.
extern "C" TestBridge* meltrin_test_bridge_control();
