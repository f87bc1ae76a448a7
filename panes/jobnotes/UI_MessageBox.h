// UI_MessageBox: a framed placard that shows one warning text, drawn by the
// box itself over the placard. Dialog thread only.
#pragma once

#include <cstdint>

#include "VEKControl.h"

// 0 a plain frame, 1 an etched frame, any other value no frame.
typedef int32_t MessageBoxType;
enum : MessageBoxType { kMessageBoxPlain = 0, kMessageBoxEtched = 1 };

class UI_MessageBox : public VEKControl {
 public:
  // Allocates a cleared text buffer of bufferSize bytes and, when that
  // worked, a placard with an empty title at bounds in the window whose
  // reference is this box. Valid when the status is 0 (memFullErr when the
  // buffer cannot be had: then there is no placard). The wrapper owns the
  // placard.
  UI_MessageBox(WindowRef window, MessageBoxType type, Rect bounds, short bufferSize, short font, short size);
  ~UI_MessageBox() override;

  // Keeps the text when it is shorter than the buffer (a longer one leaves
  // the kept text), then erases the text rectangle and draws.
  void post(const char* text);
  // The frame of the box's type and, when there is one, the kept text in the
  // text rectangle (the bounds inset by 7).
  void draw();
  // Clears the text rectangle in the box's window; the kept text stays.
  void erase();

  bool IsValid() const { return mValid; }
  OSStatus GetStatus() const { return mStatus; }
  // The kept text ("" when none).
  const char* Text() const { return mBuffer ? *mBuffer : ""; }

 private:
  WindowRef mWindow;
  MessageBoxType mType;
  Rect mBounds;
  Rect mTextRect;
  short mBufferSize;
  Handle mBuffer = nullptr;
  short mFont;
  short mSize;
  Style mFace = normal;
  RGBColor mTextColor = {0, 0, 0};
  bool mValid = false;
  OSStatus mStatus = noErr;
};
