// PigmoraBIDIItem: a colour item over a pop-up that the print server fed
// into the option model. Its control's main keyword ends in "Bidi"; the
// item goes by that keyword without "Bidi" (its feature keyword), and so do
// the item lists, the dialogs and the injection entries.
//
// The options whose server values the printer takes as dynamic options
// (table indexes 1 to 4: "*QWRGBOverride", "*QWColorRendDict",
// "*QWSimulation", "*QWOutProfile") send a block that calls the printer's
// dynamic-option procedure:
//
//   %%BeginFeature: <keyword> <value>
//    /KQZsetDynamicOption where
//           { pop (<keyword>) (<escaped value>) KQZsetDynamicOption } if
//   %%EndFeature
//
// The value is the selected option's keyword, as the server sent it. In the
// string literal it is escaped (convertStringToPSString); in the comment
// line control bytes become blanks, so that the comment stays one line, and
// a value too long for a comment line (pstext::kMaxCommentLine bytes) is cut
// there at a character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "PigmoraItem.h"

class PigmoraBIDIItem : public PigmoraPPDItem {
 public:
  explicit PigmoraBIDIItem(PPDXControl* control);

  using PigmoraItem::getFeatureKeyword;
  // The control's main keyword without its trailing "Bidi".
  const char* getFeatureKeyword() override;
  // For a dynamic option, the block above by getBidiPostScript's protocol;
  // for any other server-fed option, the pop-up item's own.
  int32_t getFeaturePostScript(unsigned char* buffer, int32_t size) override;

  // The control's main keyword, with "Bidi".
  const char* getBidiFeatureKeyword();
  // Whether the feature keyword is one of the expert keywords 1 to 4.
  bool isSpecialBidiKeyword();
  // The dynamic-option block: with a buffer of at least its length n it is
  // copied (not terminated) and the result is n; with no buffer, or a
  // smaller one, nothing is written and the result is -n. 0 without a
  // feature keyword or a selected option.
  int32_t getBidiPostScript(unsigned char* buffer, int32_t size);

 private:
  // The block for the current selection; empty when there is none.
  std::string DynamicOptionBlock();

  std::string mFeatureKeyword;
  bool mHasFeatureKeyword = false;
};

// Escapes text for a PostScript string literal: "(", ")" and "\" get a
// backslash; a control byte (below 0x20, and 0x7F) becomes a backslash and
// three octal digits (LF "\012", CR "\015"); every other byte is copied.
// Writes the escaped text and a terminator into out, which must hold four
// times the length of text plus one byte; returns the escaped length. 0
// (and nothing written) for a null out; an empty text for a null text. At
// most length bytes of text are read (a terminator ends it earlier).
int convertStringToPSString(char* out, const char* text, int length);
