// KeywordTo_PPDControl: the document's index from control keywords to the
// controls made for them, sorted once the parse ends (MyLessThanBinary).
// It owns its copies of the keywords, never the controls. Nothing looks
// anything up in it; it is built and freed with the document.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

class PPDXControl;

class KeywordTo_PPDControl {
 public:
  struct FreeText {
    void operator()(char* p) const { std::free(p); }
  };
  using Entry = std::pair<std::unique_ptr<char, FreeText>, PPDXControl*>;

  KeywordTo_PPDControl();
  virtual ~KeywordTo_PPDControl();
  KeywordTo_PPDControl(const KeywordTo_PPDControl&) = delete;
  KeywordTo_PPDControl& operator=(const KeywordTo_PPDControl&) = delete;

  // Appends (a copy of keyword, control); the same keyword may be entered
  // more than once. Nothing for a null keyword, once the entries are gone,
  // or when memory runs out.
  void insert(const char* keyword, PPDXControl* control);
  // Sorts the entries by keyword, byte-wise (unstable among equal keywords).
  void EndInsertion();
  // Frees every entry and the array; the map holds none afterwards.
  void DeleteKeyVector();

  bool Sorted() const { return mSorted; }
  size_t size() const { return mEntries ? mEntries->size() : 0; }
  const Entry* At(size_t index) const {
    return mEntries && index < mEntries->size() ? &(*mEntries)[index] : nullptr;
  }

 private:
  std::unique_ptr<std::vector<Entry>> mEntries;
  bool mSorted = true;
};

// The ordering of keyword-map entries: a precedes b when both keywords are
// present and a's compares below b's byte-wise.
bool MyLessThanBinary(const KeywordTo_PPDControl::Entry& a, const KeywordTo_PPDControl::Entry& b);
