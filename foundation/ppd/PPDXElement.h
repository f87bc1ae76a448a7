// PPDXElement: the abstract named element every option object derives from.
// Elements nest: a control's parent is its roll-down, a roll-down's its
// scroll pane, a scroll pane's its property page; an element without a
// parent is an orphan. The document owns every element; a parent link never
// owns. Used on the dialog's thread (the colour pane's worker may add
// server-fed pop-ups while the dialog thread leaves the model alone).
#pragma once

#include <cstdint>
#include <memory>

#include "base/CString.h"
#include "platform/types.h"
#include "ppd/DisplayOptions.h"

class Settings;

class PPDXElement {
 public:
  // Copies keyword and user name when they are non-null and non-empty (an
  // empty text leaves the field absent); no parent.
  PPDXElement(const char* keyword, const char* userName, const bool& visible);
  // Rebuilds the element part from its records under id; a saved parent
  // keyword waits in SavedParentName() until the model resolves it.
  PPDXElement(Settings& settings, const int32_t& id);
  virtual ~PPDXElement();
  PPDXElement(const PPDXElement&) = delete;
  PPDXElement& operator=(const PPDXElement&) = delete;

  // The texts, or null when absent.
  const char* Keyword() const { return mHasKeyword ? mTexts : nullptr; }
  const char* UserName() const { return mHasUserName ? mTexts + mUserNameAt : nullptr; }

  bool IsVisible() const { return mVisible; }
  bool IsOrphan() const { return mParent == nullptr; }
  PPDXElement* GetParent() const { return mParent; }
  void SetParent(PPDXElement* parent) { mParent = parent; }

  // Whether the filtered walks show this element under the given filter.
  virtual bool OkayToDisplay(const _DISPLAY_OPTIONS_& options) const;
  // Writes the element's records under id; returns the status of the last
  // record written (0 on success).
  virtual OSStatus Save(Settings& settings, const int32_t& id);

  // The parent keyword read back from a saved model, until it is resolved
  // (null when none). The model clears it once it has been looked up.
  const char* SavedParentName() const { return mHasSavedParent ? mTexts + mSavedParentAt : nullptr; }
  void ClearSavedParentName() { mHasSavedParent = false; }

 protected:
  // Replaces the user name by a copy of text (absent for null or "").
  void SetUserName(const char* text);

 private:
  // A text to keep: absent when text is null (an empty text stays present).
  struct Text {
    const char* text = nullptr;
    size_t length = 0;
  };
  // Makes the texts copies of keyword, userName and savedParent; all three
  // absent when memory runs out.
  void SetTexts(Text keyword, Text userName, Text savedParent);
  void ReleaseTexts();
  static Text Present(const char* text);
  Text Current(bool has, uint32_t at) const;

  // The keyword, the user name and a restored model's parent name live
  // together, each NUL-terminated, in mInline when they fit and in one heap
  // block otherwise: a large PPD makes hundreds of thousands of elements,
  // and most names are short.
  static constexpr size_t kInline = 40;

  char* mTexts = nullptr;  // mInline, a heap block, or null when all are absent
  PPDXElement* mParent = nullptr;
  uint32_t mUserNameAt = 0;
  uint32_t mSavedParentAt = 0;
  bool mHasKeyword = false;
  bool mHasUserName = false;
  bool mHasSavedParent = false;
  bool mVisible = false;
  char mInline[kInline];
};

// A new string holding a copy of text, or null for a null or empty text or
// when memory runs out.
std::unique_ptr<CString> CopyText(const char* text);
