// The OpenUI blocks of boolean and pop-up controls: their default line, their
// option lines with texts and PostScript, and their closing line.
#include <cstring>
#include <memory>
#include <new>

#include "ppd/PPDStream.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "ppd/VEKPPDParsing.h"

using vekppd::Equal;
using vekppd::StartsWith;

namespace {

// Non-fatal unless fatal is given.
PPDXErrorObj* Error(short code, const char* text, bool fatal = false) {
  return NewPPDError(code, text, fatal);
}

struct FreeBytes {
  void operator()(unsigned char* p) const { std::free(p); }
};

// PostScript bytes read for one option.
struct OptionCode {
  std::unique_ptr<unsigned char, FreeBytes> bytes;
  int32_t length = 0;

  // Replaces any earlier bytes, so a repeated option line keeps the last one; length is zero
  // whenever the copy gave null, so it never counts bytes that are not there.
  void Read(VEKPPD& document, PPDStream& line) {
    char value[kQuotesStringSizeLimit];
    unsigned long count = document.GetPostscriptString(line, value, kQuotesStringSizeLimit);
    bytes.reset(vekppd::CopyBytes(value, count));
    length = bytes ? int32_t(count) : 0;
  }
  // The length stays as it was, for the caller to pass along with the pointer.
  unsigned char* Release() { return bytes.release(); }
};

// The keyword and option word at the start of an option token, as in
// "*QWDuplex True/On"; the rest of the token follows in token.
bool ReadOption(PPDStream& token, char* keyword, char* option) {
  // Both words must be non-empty; in the example, keyword is "*QWDuplex" and option is "True".
  return PPDX::NextToken(token, keyword, kMainKeywordDelimiters, true) && keyword[0] &&
         PPDX::NextToken(token, option, kOptionKeywordDelimiters, true) && option[0];
}

// The rest of the token up to a colon, in text (kTokenSize bytes); false when
// it is empty.
bool ReadText(PPDStream& token, char* text) {
  return PPDX::NextToken(token, text, kTranslationStringDelimiters, true) && text[0];
}

// Owns the items of a pop-up that a control has not taken.
struct OwnedItems {
  PointerList list;
  OwnedItems() = default;
  OwnedItems(const OwnedItems&) = delete;
  OwnedItems& operator=(const OwnedItems&) = delete;
  // Deletes whatever is still in list, so every early return leaves no items behind.
  ~OwnedItems() {
    for (PointerListItr i = list.Begin(); i != list.End(); ++i) delete static_cast<_PopupItem*>(*i);
  }
};

}  // namespace

template <typename Examine>
bool VEKPPD::ReadBlock(Examine examine) {
  char line[kTokenSize];
  int length;
  while (ReadLine(line, &length)) {
    PPDStream lineStream(line, length);
    char token[kTokenSize];
    // The tokens of a line end at the first empty one.
    while (NextToken(lineStream, token, kTranslationStringDelimiters, true)) {
      // The closing keyword ends the block even in the middle of a line, and the rest of that line
      // is not read.
      if (vekppd::IsCloseUIKeyword(token)) return true;
      examine(token, lineStream);
    }
  }
  return false;
}

PPDXErrorObj* VEKPPD::ParseBooleanControl(const char* keyword, const char* translation,
                                          PointerList& flags, PPDXGroup* group) {
  bool defaultState = false, defaultSeen = false;
  // Index 0 holds the False option and index 1 the True option, matching state below.
  std::unique_ptr<CString> texts[2];  // false, true
  OptionCode codes[2];
  std::unique_ptr<PPDXErrorObj> error;
  bool closed = ReadBlock([&](const char* token, PPDStream& line) {
    // After the first error, the remaining tokens are passed over, but the block is still read up
    // to its closing line.
    if (error || Equal(token, "*OrderDependency")) return;
    // Any token starting "*Def" counts as the default, whatever keyword follows; the default is
    // true only for the exact word "True".
    if (std::strncmp(token, "*Def", 4) == 0) {
      char value[kTokenSize];
      if (NextToken(line, value, kOptionKeywordDelimiters, true) && value[0]) {
        defaultState = Equal(value, "True");
        defaultSeen = true;
      }
      return;
    }
    // Only option lines of this control's keyword are read.
    if (!StartsWith(token, keyword)) return;
    PPDStream tokenStream(token, long(std::strlen(token)));
    char optionKeyword[kTokenSize], word[kTokenSize];
    if (!ReadOption(tokenStream, optionKeyword, word)) return;
    if (!Equal(word, "True") && !Equal(word, "False")) {
      error.reset(Error(PPDErr_BooleanParsing, keyword));
      return;
    }
    int state = Equal(word, "True");
    char text[kTokenSize];
    if (ReadText(tokenStream, text)) {
      // A translation like every other: converted from the PPD's encoding.
      Convert(text);
      // If allocation fails, that state has no text.
      texts[state].reset(new (std::nothrow) CString(text));
    } else {
      texts[state].reset();
    }
    codes[state].Read(*this, line);
  });
  // An unclosed block returns null and records no error.
  if (!closed) return nullptr;
  if (error) return error.release();
  // A missing default is recorded but does not stop the control.
  if (!defaultSeen) AddError(Error(PPDErr_NoDefaultValueFlag, keyword));
  if (!group && !ParseOrphans()) return Error(PPDErr_NoParent, keyword);
  auto* control = new (std::nothrow) PPDXBooleanControl(
      keyword, translation, flags, true, texts[1].get(), codes[1].bytes.get(), codes[1].length,
      texts[0].get(), codes[0].bytes.get(), codes[0].length, defaultState);
  // A fatal error here stops the parse.
  if (!control) return Error(PPDErr_OutOfMemory, keyword, true);
  for (int state = 0; state < 2; ++state) {
    // The control now holds the texts and bytes; until this point, every return freed them through
    // the unique pointers.
    texts[state].release();
    codes[state].Release();
  }
  SetupControl(group, control, true);
  MapKeyword(keyword, control);
  return nullptr;
}

PPDXErrorObj* VEKPPD::ParsePopupControl(const char* keyword, const char* translation,
                                        PointerList& flags, PPDXGroup* group, const bool& multiple) {
  std::unique_ptr<CString> defaultKeyword;
  OwnedItems items;
  std::unique_ptr<PPDXErrorObj> error;
  // A second default is a fatal error; the first one is kept.
  auto setDefault = [&](const char* value) {
    if (defaultKeyword) error.reset(Error(PPDErr_PopupParsing, keyword, true));
    else defaultKeyword.reset(new (std::nothrow) CString(value));
  };
  bool closed = ReadBlock([&](const char* token, PPDStream& line) {
    char value[kTokenSize];
    if (Equal(token, "*OrderDependency")) return;
    // Accepted only when the keyword it names is this control's; the value then becomes the
    // default.
    if (Equal(token, "*Default")) {
      if (NextToken(line, value, kOptionKeywordDelimiters, true) && Equal(value, keyword) &&
          NextToken(line, value, kFlagKeywordDelimiters, true) && value[0])
        setDefault(value);
      return;
    }
    if (std::strncmp(token, "*Def", 4) == 0) {
      // When the first read gives nothing, one more token is read and dropped, and no default is
      // set.
      if (!NextToken(line, value, kOptionKeywordDelimiters, true)) value[0] = '\0';
      if (value[0]) setDefault(value);
      else NextToken(line, value, kOptionKeywordDelimiters, true);
      return;
    }
    if (!StartsWith(token, keyword)) return;
    PPDStream tokenStream(token, long(std::strlen(token)));
    char optionKeyword[kTokenSize], option[kTokenSize];
    if (!ReadOption(tokenStream, optionKeyword, option)) return;
    auto* item = new (std::nothrow) _PopupItem;
    // An item that cannot be made or listed is dropped, and the block goes on.
    if (!item || !items.list.PushBack(item).Node()) {
      delete item;
      return;
    }
    item->keyword = option;
    char text[kTokenSize];
    if (ReadText(tokenStream, text)) {
      Convert(text);
      item->userName = text;
    }
    OptionCode code;
    code.Read(*this, line);
    // The item takes the bytes together with their length.
    item->postScript.Take(code.Release(), code.length);
  });
  // Unlike a boolean block, an unclosed pop-up block is a fatal error.
  if (!closed) return Error(PPDErr_PopupParsing, keyword, true);
  if (error) return error.release();
  if (!defaultKeyword) AddError(Error(PPDErr_NoDefaultValueFlag, keyword));
  // Nothing is built for a control with no group when orphans are not kept.
  if (!group && !ParseOrphans()) return Error(PPDErr_NoParent, keyword);
  auto* control = new (std::nothrow) PPDXPopupControl(keyword, translation, flags, true, multiple,
                                                      items.list, defaultKeyword.get());
  if (!control) return Error(PPDErr_OutOfMemory, keyword);
  // The control now holds the default keyword, so it is no longer freed here.
  defaultKeyword.release();
  SetupControl(group, control, true);
  MapKeyword(keyword, control);
  return nullptr;
}
