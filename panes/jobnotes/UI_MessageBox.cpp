/*
 * Shows warning text in a placard control, with the frame and the text drawn by the box itself in
 * the window's port. The constructor clears the text buffer before it creates the placard, so
 * Text() reads "" until a post. post copies the text, then erase clears the inset text rectangle
 * and draw repaints the frame and the text. InWindowPort wraps each drawing step so that the
 * caller's port and pen colour come back afterwards.
 */
#include "UI_MessageBox.h"

#include <cstring>

#include "platform/system/memory.h"

namespace {

constexpr RGBColor kEtchLight = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFrameGray = {0x9038, 0x9038, 0x9038};

// Draws in the window's port, then puts back the port and pen colour found.
class InWindowPort {
 public:
  explicit InWindowPort(WindowRef window) {
    GetPort(&mSaved);
    GetForeColor(&mColor);
    SetPortWindowPort(window);
  }
  ~InWindowPort() {
    RGBForeColor(&mColor);
    SetPort(mSaved);
  }
  InWindowPort(const InWindowPort&) = delete;
  InWindowPort& operator=(const InWindowPort&) = delete;

 private:
  GrafPtr mSaved = nullptr;
  RGBColor mColor{};
};

void frame(const Rect& r, const RGBColor& color) {
  RGBForeColor(&color);
  FrameRect(&r);
}

}  // namespace

UI_MessageBox::UI_MessageBox(WindowRef window, MessageBoxType type, Rect bounds, short bufferSize, short font,
                             short size)
    : mWindow(window), mType(type), mBounds(bounds), mTextRect(bounds), mBufferSize(bufferSize), mFont(font),
      mSize(size) {
  mBuffer = bufferSize > 0 ? NewHandle(bufferSize) : nullptr;
  if (!mBuffer) {
    mStatus = memFullErr;
    return;
  }
  std::memset(*mBuffer, 0, size_t(bufferSize));
  mStatus = CreatePlacardControl(window, &bounds, &mControl);
  if (mStatus == noErr) {
    mOwns = true;
    SetControlTitleWithCFString(mControl, CFSTR(""));
    // Inset only when the placard exists; for example, bounds {10,10,70,200} give the text
    // rectangle {17,17,63,193}.
    InsetRect(&mTextRect, 7, 7);
    SetReference(reinterpret_cast<long>(this));
  }
  mValid = mStatus == noErr;
}

UI_MessageBox::~UI_MessageBox() {
  if (mBuffer) DisposeHandle(mBuffer);
}

void UI_MessageBox::post(const char* text) {
  if (!mBuffer || !text) return;
  const size_t length = std::strlen(text);
  // The zero is copied too, so a 512-byte buffer keeps at most 511 characters; a longer text
  // leaves the old one, which is still erased and redrawn below.
  if (length < size_t(mBufferSize)) std::memcpy(*mBuffer, text, length + 1);
  erase();
  draw();
}

void UI_MessageBox::erase() {
  if (!mControl) return;
  InWindowPort port(mWindow);
  EraseRect(&mTextRect);
}

void UI_MessageBox::draw() {
  if (!mControl) return;
  InWindowPort port(mWindow);
  if (mType == kMessageBoxEtched) {
    // Etched means a white frame shifted one pixel down and right, then a gray one a pixel smaller
    // at the same corner: bounds {10,10,70,200} give white {11,11,71,201} and gray {10,10,69,199}.
    Rect light = mBounds;
    OffsetRect(&light, 1, 1);
    frame(light, kEtchLight);
    frame(Rect{mBounds.top, mBounds.left, SInt16(mBounds.bottom - 1), SInt16(mBounds.right - 1)}, kFrameGray);
  } else if (mType == kMessageBoxPlain) {
    frame(mBounds, kFrameGray);
  }
  const char* text = Text();
  if (!*text) return;
  TextFont(mFont);
  TextSize(mSize);
  TextFace(mFace);
  RGBForeColor(&mTextColor);
  TETextBox(text, long(std::strlen(text)), &mTextRect, teFlushDefault);
}
