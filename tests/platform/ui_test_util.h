// Helpers shared by the headless user-interface tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cf_test_util.h"
#include "platform/testing.h"

// A window disposed of at the end of the test; the headless state (posted
// events, beeps, responders) starts clean.
class TestWindow {
 public:
  explicit TestWindow(short width = 200, short height = 120, WindowClass windowClass = kDocumentWindowClass) {
    headless::ClearPostedEvents();
    headless::ResetBeeps();
    headless::ClearResponders();
    Rect bounds{100, 100, SInt16(100 + height), SInt16(100 + width)};
    EXPECT_EQ(CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &window_), noErr);
  }
  ~TestWindow() {
    DisposeWindow(window_);
    headless::ClearPostedEvents();
    headless::ClearResponders();
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  WindowRef get() const { return window_; }
  operator WindowRef() const { return window_; }

 private:
  WindowRef window_ = nullptr;
};

inline Rect rect(short top, short left, short bottom, short right) { return Rect{top, left, bottom, right}; }

inline ControlRef checkBox(WindowRef w, Rect r, const char* title, UInt32 command = 0) {
  ControlRef c = nullptr;
  Owned<CFStringRef> t(makeString(title));
  EXPECT_EQ(CreateCheckBoxControl(w, &r, t, 0, true, &c), noErr);
  SetControlCommandID(c, command);
  return c;
}

inline ControlRef editField(WindowRef w, Rect r, const char* text, bool password = false) {
  ControlRef c = nullptr;
  Owned<CFStringRef> t(makeString(text));
  EXPECT_EQ(CreateEditTextControl(w, &r, t, password, true, nullptr, &c), noErr);
  return c;
}

// Colours equal to eight bits a component, as an image holds them.
inline bool sameColor(const RGBColor& a, const RGBColor& b) {
  return a.red >> 8 == b.red >> 8 && a.green >> 8 == b.green >> 8 && a.blue >> 8 == b.blue >> 8;
}

// The window image's pixels in an area, row by row, as 0xRRGGBB.
inline std::vector<uint32_t> pixelsIn(WindowRef w, const Rect& r) {
  std::vector<uint32_t> pixels;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) {
      const RGBColor c = headless::PixelAt(w, h, v);
      pixels.push_back(uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8));
    }
  return pixels;
}

// How many pixels of two equal areas differ (all of the larger one's rest).
inline size_t differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t differing = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
  return differing;
}

inline ControlRef userPane(WindowRef w, Rect r) {
  ControlRef c = nullptr;
  EXPECT_EQ(CreateUserPaneControl(w, &r, kControlSupportsEmbedding, &c), noErr);
  return c;
}

inline std::string textOf(ControlRef c, UInt32 tag = kControlEditTextTextTag) {
  Size size = 0;
  if (GetControlDataSize(c, 0, tag, &size) != noErr) return "<none>";
  std::string bytes(size_t(size), '\0');
  GetControlData(c, 0, tag, size, bytes.data(), &size);
  return bytes;
}

// The four-character code of a text of four characters.
inline UInt32 code(const char* text) {
  return UInt32(UInt8(text[0])) << 24 | UInt32(UInt8(text[1])) << 16 | UInt32(UInt8(text[2])) << 8 | UInt8(text[3]);
}

inline std::string fourCC(UInt32 code) {
  return std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The command of an event's HICommand direct object (0 when it has none).
inline UInt32 commandOf(EventRef event) {
  HICommand command{};
  if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command))
    return 0;
  return command.commandID;
}
