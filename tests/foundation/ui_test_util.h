// Helpers for the dialog and panel tests: a window to put controls in, and
// the text of platform strings and controls.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cfowned.h"
#include "platform/testing.h"
#include "plugin/PDEBundle.h"
#include "plugin_test_util.h"

namespace uitest {

inline std::string Text(CFStringRef string) {
  if (!string) return "<null>";
  std::string out(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8)) + 1,
                  '\0');
  if (!CFStringGetCString(string, out.data(), CFIndex(out.size()), kCFStringEncodingUTF8)) return "<unconvertible>";
  out.resize(std::strlen(out.c_str()));
  return out;
}

// A new string the callee takes over (as alerts do).
inline CFStringRef NewString(const char* utf8) {
  return CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
}

inline int Width(ControlRef control) {
  Rect r;
  GetControlBounds(control, &r);
  return r.right - r.left;
}

inline Rect Bounds(ControlRef control) {
  Rect r;
  GetControlBounds(control, &r);
  return r;
}

// A window of the given class with an embedding user pane over its content,
// disposed of with the fixture.
class TestWindow {
 public:
  explicit TestWindow(WindowClass windowClass = kDocumentWindowClass) {
    Rect bounds = {0, 0, 400, 600};
    CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &window);
    CreateUserPaneControl(window, &bounds, kControlSupportsEmbedding, &pane);
  }
  ~TestWindow() {
    if (window) DisposeWindow(window);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  WindowRef window = nullptr;
  ControlRef pane = nullptr;
};

// The test pane's bundle recorded; responders, beeps and the posted-event
// log cleared; an idle modal loop gives up after a second, so that a dialog
// nobody answers fails the test quickly instead of hanging it, and every
// responder must have been used by the end.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testPaneBundle(), nullptr);
    PDEBundle::InitBundle(testPaneBundle());
    headless::ClearResponders();
    headless::ResetBeeps();
    headless::SetModalIdleTimeout(1);
    headless::PumpEvents();
    headless::ClearPostedEvents();
  }
  void TearDown() override {
    EXPECT_EQ(headless::PendingResponders(), 0u) << "a dialog that should have come did not";
    headless::ClearResponders();
    headless::SetModalIdleTimeout(5);
  }
};

}  // namespace uitest
