/*
 * Implements one job note's edit field: Initialize creates the platform edit-text control over a
 * cell, and most other calls do nothing or return 0 before it has run. A masked field holds its
 * text in the password tag while active; when deactivated, the text moves into mClearText and
 * mClearString and the field shows only the mask. getText, getTextLen and getGlyphCount read that
 * kept copy while the masked field is inactive. Font changes recompute the height, and one event
 * handler can be installed on the field.
 */
#include "UI_EditControl.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "JobNoteStrings.h"
#include "VEKControl.h"

namespace {

constexpr short kFieldFont = systemFont;
constexpr short kFieldSize = 13;

// Deleter that lets unique_ptr own blocks from malloc.
struct Free {
  void operator()(void* p) const { std::free(p); }
};

// The text of a platform string in the system encoding, malloc'd; null for
// none or when memory runs out.
char* copyBytes(CFStringRef text, size_t& length) {
  length = 0;
  if (!text) return nullptr;
  const CFIndex units = CFStringGetLength(text);
  // Worst-case UTF-8 size of the string plus one byte for the terminator.
  CFIndex size = CFStringGetMaximumSizeForEncoding(units, kCFStringEncodingUTF8) + 1;
  std::unique_ptr<char, Free> bytes(static_cast<char*>(std::malloc(size_t(size))));
  // On a failed allocation or conversion the deleter frees the block, and the caller gets null
  // with length 0.
  if (!bytes || !CFStringGetCString(text, bytes.get(), size, kCFStringEncodingUTF8)) return nullptr;
  length = std::strlen(bytes.get());
  return bytes.release();
}

}  // namespace

UI_EditControl::UI_EditControl(WindowRef window, ControlRef embedding, VEKJobNote* note)
    : mEmbedding(embedding), mWindow(window), mNote(note) {}

UI_EditControl::~UI_EditControl() {
  RemoveEditControlEventHandler();
  if (mField) DisposeControl(mField);
  clearKeptText();
  std::free(mMask);
  if (mClearString) CFRelease(mClearString);
}

OSStatus UI_EditControl::Initialize(Rect* cell, CFStringRef text, bool visible, bool enabled, bool masked) {
  // A second call returns 1 rather than an error code and leaves the existing field untouched.
  if (mInitialized) return 1;
  if (!cell) return paramErr;
  // Example: cell {top 10, left 20, bottom 74, right 300} gives bounds {18, 20, 66, 284}.
  mBounds = Rect{SInt16(cell->top + 8), cell->left, SInt16(cell->bottom - 8), SInt16(cell->right - 16)};
  OSStatus status = CreateEditTextControl(mWindow, &mBounds, text, masked, true, nullptr, &mField);
  if (status != noErr) return status;
  // Set only after creation succeeds, so a failed creation can be retried.
  mInitialized = true;
  mActive = true;  // a new control is active
  mMasked = masked;
  // Runs before any custom font is set, so it measures the port's font; setFontInfo below measures
  // again.
  calculateHeight();
  if (mEmbedding) EmbedControl(mField, mEmbedding);
  // The reference lets the platform's callbacks find this object from the control.
  SetControlReference(mField, this);
  SetControlVisibility(mField, visible, false);
  if (masked) {
    size_t length = 0;
    std::unique_ptr<char, Free> bytes(copyBytes(text, length));
    mMask = newInitalizedCString(kMaskLength, kMaskCharacter);
    // A null text keeps an empty clear text; a text that cannot be converted counts as a memory
    // failure.
    if ((text && !bytes) || !mMask || !keepClearText(bytes ? bytes.get() : "", length)) return memFullErr;
    remakeClearString();
  }
  // The field is active at this point, so Enable(false) deactivates it, and a masked field with
  // text then shows the mask.
  Enable(enabled);
  setFontInfo(kFieldFont, kFieldSize, normal);
  return noErr;
}

bool UI_EditControl::keepClearText(const char* text, size_t length) {
  // One extra byte for the terminator.
  auto* kept = static_cast<char*>(std::malloc(length + 1));
  if (!kept) return false;
  std::memcpy(kept, text, length);
  kept[length] = '\0';
  // The old text is released only once the new copy exists, so a failed allocation keeps the
  // previous text.
  clearKeptText();
  mClearText = kept;
  mClearLength = length;
  return true;
}

void UI_EditControl::clearKeptText() {
  // The secret text is zeroed before the block is freed so that it does not linger in freed
  // memory.
  if (mClearText) std::memset(mClearText, 0, mClearLength);
  std::free(mClearText);
  mClearText = nullptr;
  mClearLength = 0;
}

void UI_EditControl::remakeClearString() {
  if (mClearString) CFRelease(mClearString);
  mClearString = CFStringCreateWithCString(nullptr, keptText(), kCFStringEncodingUTF8);
}

void UI_EditControl::Activate(bool on) {
  if (!mInitialized || mActive == on || (on && !mEnabled)) return;
  if (mMasked) {
    // Read before mActive changes: when deactivating, this is the password text still in the
    // field.
    const uint32_t length = getTextLen();
    if (on && mClearLength > 0) {
      // Reactivation puts the kept clear text back into the field in place of the mask.
      setFieldText(keptText(), kControlEditTextPasswordTag);
    } else if (!on && length > 0) {
      std::unique_ptr<char, Free> text(static_cast<char*>(std::malloc(length + 1)));
      if (text && getFieldText(text.get(), length + 1, kControlEditTextPasswordTag) == noErr &&
          keepClearText(text.get(), std::strlen(text.get())))
        showMask(true);
      // Wipes the temporary copy of the secret text whether or not it was kept.
      if (text) std::memset(text.get(), 0, length + 1);
    } else if (!on) {
      // An empty masked field keeps nothing.
      clearKeptText();
    }
    // Keeps mClearString in step with mClearText for getGlyphCount.
    remakeClearString();
  }
  if (on) {
    ActivateControl(mField);
    SetKeyboardFocus(mWindow, mField, kControlEditTextPart);
  } else {
    DeactivateControl(mField);
  }
  Draw1Control(mField);
  // Updated last, because getTextLen above depends on the previous state.
  mActive = on;
}

void UI_EditControl::Enable(bool on) {
  if (!mInitialized) return;
  // Changing the platform's state redraws the field: only when it changes.
  if (!on) {
    Activate(false);
    if (IsControlEnabled(mField)) DisableControl(mField);
  } else if (!IsControlEnabled(mField)) {
    EnableControl(mField);
  }
  mEnabled = on;
}

void UI_EditControl::getEditSelection(short& start, short& end) {
  start = end = 0;
  // Both stay 0 when there is no field or the read fails.
  ControlEditTextSelectionRec selection{0, 0};
  if (mField && GetControlData(mField, kControlEntireControl, kControlEditTextSelectionTag, sizeof selection,
                               &selection, nullptr) == noErr) {
    start = selection.selStart;
    end = selection.selEnd;
  }
}

// The mask stands for the text of an inactive masked field whatever its
// length; an empty one shows nothing.
void UI_EditControl::showMask(bool shown) {
  // The mask bytes are Mac OS Roman characters, so they are read in that encoding.
  CFStringRef mask = shown && mMask ? CFStringCreateWithCString(nullptr, mMask, kCFStringEncodingMacRoman)
                                    : CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
  if (!mask) return;
  SetControlData(mField, kControlEntireControl, kControlEditTextPasswordCFStringTag, sizeof mask, &mask);
  CFRelease(mask);
}

void UI_EditControl::setText(const char* text) {
  if (!mField) return;
  if (!text) text = "";
  // An inactive masked field only stores the text and never shows it.
  if (mMasked && !mActive) {
    if (!keepClearText(text, std::strlen(text))) return;
    remakeClearString();
    // An empty text shows nothing rather than ten bullets.
    showMask(mClearLength > 0);
    return;
  }
  SetControlData(mField, kControlEntireControl, mMasked ? kControlEditTextPasswordTag : kControlEditTextTextTag,
                 Size(std::strlen(text)), text);
}

uint32_t UI_EditControl::getText(char* buffer, uint32_t size) {
  if (!mInitialized || !buffer || size == 0) return 0;
  if (mMasked && !mActive) {
    // Example: size 5 with 8 kept bytes copies 4 bytes and the terminator.
    const size_t length = mClearLength < size ? mClearLength : size - 1;
    std::memcpy(buffer, keptText(), length);
    buffer[length] = '\0';
    return uint32_t(length);
  }
  if (getFieldText(buffer, size, mMasked ? kControlEditTextPasswordTag : kControlEditTextTextTag) != noErr) return 0;
  return uint32_t(std::strlen(buffer));
}

uint32_t UI_EditControl::getTextLen() {
  if (!mInitialized) return 0;
  if (mMasked && !mActive) return uint32_t(mClearLength);
  Size size = 0;
  // The size is the byte count of the text, without a terminator.
  GetControlDataSize(mField, kControlEntireControl, mMasked ? kControlEditTextPasswordTag : kControlEditTextTextTag,
                     &size);
  return uint32_t(size);
}

// The largest CFIndex as the end stands for the whole text.
uint32_t UI_EditControl::getGlyphCount() { return getGlyphCount(0, std::numeric_limits<CFIndex>::max()); }

uint32_t UI_EditControl::getGlyphCount(CFIndex start, CFIndex end) {
  if (!mInitialized || end <= start) return 0;
  const CFRange range = CFRangeMake(start, end - start);
  // An inactive masked field holds only the mask, so the kept clear string is counted instead.
  if (mMasked && !mActive) return characterCount(mClearString, range);
  CFStringRef text = nullptr;
  if (getFieldText(text, mMasked ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag) != noErr ||
      !text)
    return 0;
  const uint32_t count = characterCount(text, range);
  // The string tag hands back a new string, which is released here.
  CFRelease(text);
  return count;
}

OSStatus UI_EditControl::setFieldText(const char* text, UInt32 tag) {
  if (!text || !mField) return paramErr;
  return SetControlData(mField, kControlEntireControl, tag, Size(std::strlen(text)), text);
}

OSStatus UI_EditControl::getFieldText(char* buffer, uint32_t size, UInt32 tag) {
  if (!buffer || size == 0) return paramErr;
  buffer[0] = '\0';
  if (!mField) return paramErr;
  Size actual = 0;
  // Asks for at most size - 1 bytes, keeping one byte for the terminator.
  OSStatus status = GetControlData(mField, kControlEntireControl, tag, Size(size - 1), buffer, &actual);
  if (status != noErr) return status;
  // actual may exceed what was copied; example: size 8 with actual 12 puts the terminator at index
  // 7.
  buffer[actual < Size(size) ? actual : Size(size - 1)] = '\0';
  return noErr;
}

OSStatus UI_EditControl::getFieldText(CFStringRef& text, UInt32 tag) {
  text = nullptr;
  if (!mField) return paramErr;
  return GetControlData(mField, kControlEntireControl, tag, sizeof text, &text, nullptr);
}

OSStatus UI_EditControl::getFontInfo(FontInfo* info) {
  if (!mField || !info) return paramErr;
  // The window port is measured, and the caller's port is restored afterwards.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(mWindow);
  // Only after setFontInfo; otherwise the port's current font is measured.
  if (mCustomFont) {
    ControlFontStyleRec style{};
    GetControlFontStyle(mField, &style);
    if (style.flags & kControlUseFontMask) TextFont(style.font);
    if (style.flags & kControlUseSizeMask) TextSize(style.size);
    if (style.flags & kControlUseFaceMask) TextFace(Style(style.style));
  }
  GetFontInfo(info);
  SetPort(saved);
  return noErr;
}

OSStatus UI_EditControl::setFontInfo(short font, short size, short face) {
  if (!mField) return paramErr;
  OSStatus status = SetControlFontParts(mField, font, size, face);
  mCustomFont = true;
  if (status == noErr) calculateHeight();
  return status;
}

void UI_EditControl::calculateHeight() {
  FontInfo info{};
  if (getFontInfo(&info) != noErr) return;
  mHeight = info.ascent + info.descent + info.leading;
  // Example: ascent 10, descent 3, leading 0 gives 13, rounded up to 14.
  if (mHeight % 2) ++mHeight;
}

void UI_EditControl::setBoundsRect(const Rect* bounds) {
  if (!mField || !bounds) return;
  mBounds = *bounds;
  SetControlBounds(mField, bounds);
}

OSStatus UI_EditControl::InstallEditControlEventHandler(const EventTypeSpec* types, int count, EventHandlerUPP handler,
                                                        void* data) {
  if (!mField) return paramErr;
  // A handler that is already installed is kept and not replaced.
  if (mHandler) return noErr;
  return InstallEventHandler(GetControlEventTarget(mField), handler, UInt32(count), types, data, &mHandler);
}

void UI_EditControl::RemoveEditControlEventHandler() {
  if (!mHandler) return;
  RemoveEventHandler(mHandler);
  // Cleared so that a later call, such as the destructor's, does nothing.
  mHandler = nullptr;
}
