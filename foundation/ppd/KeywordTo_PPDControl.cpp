/*
 * Keeps the keyword index. insert appends a malloc'd copy of each keyword with its control and
 * marks the array unsorted. EndInsertion sorts it with MyLessThanBinary and marks it sorted.
 * DeleteKeyVector frees the entries and the array, after which insert and EndInsertion return at
 * once.
 */
#include "ppd/KeywordTo_PPDControl.h"

#include <algorithm>
#include <cstring>
#include <new>

bool MyLessThanBinary(const KeywordTo_PPDControl::Entry& a, const KeywordTo_PPDControl::Entry& b) {
  // False whenever either keyword is null.
  return a.first && b.first && std::strcmp(a.first.get(), b.first.get()) < 0;
}

KeywordTo_PPDControl::KeywordTo_PPDControl() : mEntries(new (std::nothrow) std::vector<Entry>) {}

KeywordTo_PPDControl::~KeywordTo_PPDControl() { DeleteKeyVector(); }

void KeywordTo_PPDControl::insert(const char* keyword, PPDXControl* control) {
  // Every entry has a keyword, so the ordering is a strict weak one.
  if (!mEntries || !keyword) return;
  std::unique_ptr<char, FreeText> copy(static_cast<char*>(std::malloc(std::strlen(keyword) + 1)));
  if (!copy) return;
  std::strcpy(copy.get(), keyword);
  try {
    mEntries->emplace_back(std::move(copy), control);
  } catch (const std::bad_alloc&) {
    return;
  }
  mSorted = false;
}

void KeywordTo_PPDControl::EndInsertion() {
  if (!mEntries) return;
  std::sort(mEntries->begin(), mEntries->end(), MyLessThanBinary);
  mSorted = true;
}

void KeywordTo_PPDControl::DeleteKeyVector() {
  if (!mEntries) return;
  while (!mEntries->empty()) mEntries->pop_back();  // last to first
  // With the array gone, size() reports 0 and At returns null for any index.
  mEntries.reset();
}
