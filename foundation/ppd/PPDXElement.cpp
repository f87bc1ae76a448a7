/*
 * Each element keeps its keyword, user name and saved parent as consecutive NUL-terminated strings
 * in one buffer: mInline when it fits, otherwise malloc, with offsets and presence flags. SetTexts
 * rebuilds the whole buffer whenever any text changes. Also defines the global display filter and
 * the filter test, plus the keyword index: nodes and their hashes are gathered first, then
 * IndexAdded links nodes with equal keywords into rings through mNext and a hash table. Any
 * allocation failure makes GiveUp drop the whole index and mark it failed.
 */
#include "ppd/PPDXElement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ppd/FilteredWalk.h"

// The starting filter shows only visible elements that have a parent.
_DISPLAY_OPTIONS_ DisplayOptions::sDisplayOptions = kDisplayVisibleNoOrphans;

std::unique_ptr<CString> CopyText(const char* text) {
  if (!text || !*text) return nullptr;
  std::unique_ptr<CString> copy(new (std::nothrow) CString(text));
  // A CString without text is turned into null, so callers see the text as absent.
  if (copy && static_cast<const char*>(*copy) == nullptr) copy.reset();  // no memory for the text
  return copy;
}

PPDXElement::Text PPDXElement::Present(const char* text) {
  // A null or empty text is absent.
  if (!text || !*text) return {};
  return {text, std::strlen(text)};
}

PPDXElement::Text PPDXElement::Current(bool has, uint32_t at) const {
  if (!has) return {};
  // at is an offset into the shared buffer.
  return {mTexts + at, std::strlen(mTexts + at)};
}

PPDXElement::PPDXElement(const char* keyword, const char* userName, const bool& visible) : mVisible(visible) {
  SetTexts(Present(keyword), Present(userName), {});
}

PPDXElement::~PPDXElement() { ReleaseTexts(); }

void PPDXElement::ReleaseTexts() {
  if (mTexts != mInline) std::free(mTexts);
  mTexts = nullptr;
  mHasKeyword = mHasUserName = mHasSavedParent = false;
  mUserNameAt = mSavedParentAt = 0;
}

void PPDXElement::SetTexts(Text keyword, Text userName, Text savedParent) {
  auto sizeOf = [](const Text& t) { return t.text ? t.length + 1 : 0; };
  const size_t keywordSize = sizeOf(keyword), userNameSize = sizeOf(userName);
  const size_t size = keywordSize + userNameSize + sizeOf(savedParent);
  // Built apart from the old texts, which any of the new ones may lie in.
  char local[kInline];
  // Example: keyword "*Dup" (5 bytes) and user name "Duplex" (7) give size 12, mUserNameAt 5 and
  // mSavedParentAt 12; inline if kInline is at least 12.
  char* texts = size <= kInline ? local : size <= UINT32_MAX ? static_cast<char*>(std::malloc(size)) : nullptr;
  if (!texts) {
    // On failure every text is dropped; the old ones are not kept.
    ReleaseTexts();
    return;
  }
  char* at = texts;
  for (const Text& t : {keyword, userName, savedParent}) {
    if (!t.text) continue;
    std::memcpy(at, t.text, t.length);
    at[t.length] = '\0';
    at += t.length + 1;
  }
  // Released only after copying, since SetUserName passes pointers into the old buffer.
  ReleaseTexts();
  if (texts == local) {
    std::memcpy(mInline, local, size);
    // A size of 0 leaves mTexts null.
    texts = size ? mInline : nullptr;
  }
  mTexts = texts;
  mHasKeyword = keyword.text != nullptr;
  mHasUserName = userName.text != nullptr;
  mHasSavedParent = savedParent.text != nullptr;
  mUserNameAt = uint32_t(keywordSize);
  mSavedParentAt = uint32_t(keywordSize + userNameSize);
}

bool PPDXElement::OkayToDisplay(const _DISPLAY_OPTIONS_& options) const {
  switch (options) {
    case kDisplayVisibleNoOrphans:
      return !IsOrphan() && IsVisible();
    case kDisplayVisible:
      return IsVisible();
    case kDisplayNoOrphans:
      return !IsOrphan();
    default:
      return true;
  }
}

void PPDXElement::SetUserName(const char* text) {
  // Keyword and saved parent are passed as pointers into the current buffer, which SetTexts copies
  // before freeing it.
  SetTexts(Current(mHasKeyword, 0), Present(text), Current(mHasSavedParent, mSavedParentAt));
}

bool ppdwalk::KeywordMatches(const char* keyword, const char* text, bool exact) {
  if (!keyword || !text) return false;
  return exact ? std::strcmp(keyword, text) == 0 : std::strstr(keyword, text) != nullptr;
}

void ppdwalk::KeywordIndex::Build(const PointerList& list) {
  mBuilt = true;
  try {
    // Failing to reserve is tolerated; push_back grows the vectors later.
    mNodes.reserve(std::max<size_t>(16, size_t(list.Size())));
    mAddedHashes.reserve(mNodes.capacity());
  } catch (const std::bad_alloc&) {
    // Grown as entries come.
  }
  // Stops adding as soon as an allocation has failed.
  for (ConstPointerListItr it = list.Begin(); it != list.End() && !mFailed; ++it) Add(it.Node(), nullptr);
  if (!mFailed) IndexAdded();
}

void ppdwalk::KeywordIndex::Add(const PNode* node, const uint32_t* keywordHash) {
  PPDXElement* element = ElementOf(node);
  if (!element || !element->Keyword()) return;
  try {
    mNodes.push_back(node);
    mAddedHashes.push_back(keywordHash ? *keywordHash : ppdtext::Hash(element->Keyword()));
  } catch (const std::bad_alloc&) {
    GiveUp();
  }
}

void ppdwalk::KeywordIndex::IndexAdded() {
  // Ids are uint32_t, so a larger list cannot be indexed.
  if (mNodes.size() > UINT32_MAX || !mTable.Reserve(mNodes.size())) return GiveUp();
  try {
    mNext.resize(mNodes.size());
  } catch (const std::bad_alloc&) {
    return GiveUp();
  }
  auto keywordOf = [this](uint32_t id) { return KeywordOf(mNodes[id]); };
  // In list order: each node goes last in its keyword's ring.
  for (size_t k = 0; k < mAddedHashes.size(); ++k) {
    const uint32_t id = uint32_t(mIndexed + k), hash = mAddedHashes[k];
    // The table holds the newest id per keyword, and mNext of that id points to the ring's first
    // node.
    const ppdtext::TextTable::Place place = mTable.Locate(KeywordOf(mNodes[id]), hash, keywordOf);
    if (place.id == ppdtext::TextTable::kNone) {
      mNext[id] = id;
    } else {
      const uint32_t last = uint32_t(place.id);
      // Example: keyword nodes 0, 3, 5 give 0→0, then 0→3→0, then 0→3→5→0; the new id goes between
      // the last and the first.
      mNext[id] = mNext[last];
      mNext[last] = id;
    }
    // The table slot now names this id as the keyword's newest.
    mTable.Fill(place.slot, id, hash);
  }
  // Later additions are numbered after the ones already indexed.
  mIndexed = mNodes.size();
  mAddedHashes.clear();
}

void ppdwalk::KeywordIndex::GiveUp() {
  mFailed = true;
  mTable.Clear();
  // Swapping with an empty vector releases its memory, which clear would keep.
  std::vector<uint32_t>().swap(mNext);
  std::vector<const PNode*>().swap(mNodes);
  std::vector<uint32_t>().swap(mAddedHashes);
  mIndexed = 0;
}
