// UI_EditControl: the edit field of one job note, masked for secret notes
// (an inactive masked field shows ten bullets whatever its text, and keeps
// the text itself aside); UI_EditControlList, the owning
// list of the fields; MyClipRect, a clip region restored at the end of a
// scope. Dialog thread only.
#pragma once

#include <cstdint>

#include "base/PtrLinkList.h"
#include "platform/hitoolbox.h"

class VEKJobNote;

// The mask of an inactive masked field: ten bullets, 0xA5 in Mac OS Roman.
inline constexpr unsigned long kMaskLength = 10;
inline constexpr char kMaskCharacter = char(0xA5);

class UI_EditControl : public LinkElement_Dual {
 public:
  // Keeps the window, the embedding control (may be null) and the note
  // (not owned; may be null); creates nothing.
  UI_EditControl(WindowRef window, ControlRef embedding, VEKJobNote* note);
  // Removes the handler, disposes of the field and frees the clear text.
  ~UI_EditControl() override;
  UI_EditControl(const UI_EditControl&) = delete;
  UI_EditControl& operator=(const UI_EditControl&) = delete;

  // Creates the field once (a second call returns 1) over the cell inset by
  // 8 above and below and less 16 on the right, holding text, masked when
  // asked, embedded, with this object as reference, shown or hidden without
  // drawing, enabled as asked, in the system font at size 13, plain. The
  // platform's status; memFullErr when a masked field's buffers cannot be
  // had.
  OSStatus Initialize(Rect* cell, CFStringRef text, bool visible, bool enabled, bool masked);
  // Activates the field (it takes the window's keyboard focus) or
  // deactivates it (a masked field with text keeps its text aside and shows
  // the mask); nothing when not initialised, already so, or disabled and
  // asked to become active.
  void Activate(bool on);
  // A disabled field is deactivated first; enabling does not activate.
  void Enable(bool on);

  void getEditSelection(short& start, short& end);
  // The field's text (null: empty), as password text when masked; an
  // inactive masked field keeps it aside and shows the mask.
  void setText(const char* text);
  // The text (the kept clear text for an inactive masked field) in buffer
  // of size bytes, cut to fit and terminated; its length in bytes (0 when
  // not initialised).
  uint32_t getText(char* buffer, uint32_t size);
  // The length in bytes of that text.
  uint32_t getTextLen();
  // Its length in characters (code points: a surrogate pair is one).
  uint32_t getGlyphCount();
  // The characters of that text within the UTF-16 units start to end (a
  // selection's).
  uint32_t getGlyphCount(CFIndex start, CFIndex end);
  // The text under a byte tag: paramErr for null.
  OSStatus setFieldText(const char* text, UInt32 tag);
  // The text under a byte tag into buffer of size bytes, terminated (empty
  // when there is nothing): paramErr for a null buffer.
  OSStatus getFieldText(char* buffer, uint32_t size, UInt32 tag);
  // The text under a string tag (a new string the caller releases).
  OSStatus getFieldText(CFStringRef& text, UInt32 tag);
  // Measures the field's font (the window port's where none was set);
  // paramErr without field.
  OSStatus getFontInfo(FontInfo* info);
  // Sets each of font, size and face that is not negative; paramErr without
  // field. Recomputes the height.
  OSStatus setFontInfo(short font, short size, short face);
  // Height := ascent + descent + leading of the field's font, rounded up to
  // an even number.
  void calculateHeight();
  void setBoundsRect(const Rect* bounds);
  // Installs the handler on the field's target once.
  OSStatus InstallEditControlEventHandler(const EventTypeSpec* types, int count, EventHandlerUPP handler, void* data);
  void RemoveEditControlEventHandler();

  bool IsInitialized() const { return mInitialized; }
  bool IsActive() const { return mActive; }
  bool IsEnabled() const { return mEnabled; }
  bool IsMasked() const { return mMasked; }
  int32_t Height() const { return mHeight; }
  ControlRef Field() const { return mField; }
  VEKJobNote* Note() const { return mNote; }

 private:
  // Replaces the kept clear text; false when it cannot be stored.
  bool keepClearText(const char* text, size_t length);
  void clearKeptText();
  // Puts the mask (or, when not shown, nothing) into the field.
  void showMask(bool shown);
  // Makes the clear-text string afresh from the kept text.
  void remakeClearString();
  const char* keptText() const { return mClearText ? mClearText : ""; }

  bool mInitialized = false;
  EventHandlerRef mHandler = nullptr;
  ControlRef mField = nullptr;
  ControlRef mEmbedding;
  WindowRef mWindow;
  Rect mBounds = {0, 0, 0, 0};
  int32_t mHeight = 0;
  VEKJobNote* mNote;
  bool mMasked = false;
  bool mActive = false;
  bool mEnabled = false;
  bool mCustomFont = false;
  char* mClearText = nullptr;    // malloc, masked fields
  size_t mClearLength = 0;
  char* mMask = nullptr;          // malloc, masked fields
  CFStringRef mClearString = nullptr;
};

class UI_EditControlList : public PtrLinkList {
 public:
  UI_EditControlList() = default;
  ~UI_EditControlList() override = default;  // deletes the fields

  UI_EditControl* FirstField() const { return static_cast<UI_EditControl*>(First()); }
  static UI_EditControl* NextField(const UI_EditControl* field) {
    return field ? static_cast<UI_EditControl*>(field->Next()) : nullptr;
  }
};

// Clips the current port to a rectangle for the holder's life, then puts
// the previous clip back.
class MyClipRect {
 public:
  explicit MyClipRect(const Rect& rect) : mSaved(NewRgn()) {
    if (!mSaved) return;
    GetClip(mSaved);
    ClipRect(&rect);
  }
  ~MyClipRect() {
    if (!mSaved) return;
    SetClip(mSaved);
    DisposeRgn(mSaved);
  }
  MyClipRect(const MyClipRect&) = delete;
  MyClipRect& operator=(const MyClipRect&) = delete;

 private:
  RgnHandle mSaved;
};
