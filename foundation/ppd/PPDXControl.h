// PPDXControl: the abstract base of every option a user can set from a PPD,
// and CNTL_TYPE, the numbering of the control kinds.
//
// The size protocol of PostScript(buffer): no terminating zero is written; a
// caller asks for the size with a null buffer, allocates at least that many
// bytes and calls again with the buffer; both calls return the same count,
// and 0 means the control has nothing to contribute.
#pragma once

#include <cstdint>

#include "base/PointerList.h"
#include "platform/system/textencoding.h"
#include "ppd/PPDXElement.h"
#include "ppd/PSBlock.h"

enum CNTL_TYPE : uint8_t {
  kCntlNone = 0,  // until the kind's constructor sets it
  kCntlJobNote = 1,
  kCntlRange = 2,
  kCntlBoolean = 3,
  kCntlPopup = 4,
  kCntlSpecialOption = 5,
};

class PPDXControl : public PPDXElement {
 public:
  // The element part as PPDXElement's. The control takes the flag strings
  // (CString*) out of flags, which it leaves empty, and takes over the malloc
  // block psData of psLength bytes (not copied).
  PPDXControl(const char* keyword, const char* userName, PointerList& flags,
              unsigned char* psData, const int32_t& psLength, const bool& visible);
  // Rebuilds the control part from its records under id.
  PPDXControl(Settings& settings, const int32_t& id);
  // Deletes the flag words (last to first) and frees the PostScript data.
  ~PPDXControl() override;

  CNTL_TYPE Type() const { return mType; }
  int16_t Order() const { return mOrder; }

  // False for null and for the keywords reserved for the colour plug-in and
  // the settings it handles itself; true otherwise.
  static bool ValidKeyword(const char* keyword);

  // The flag words in order; null when there are none or at the end.
  const char* FirstControlFlag();
  const char* NextControlFlag();

  OSStatus Save(Settings& settings, const int32_t& id) override;
  virtual void ResetToDefaultValue() = 0;
  // The base form: the raw PostScript data (special options use it).
  virtual int32_t PostScript(unsigned char* buffer);
  // Reloads only the user's choice from the records under id.
  virtual OSStatus Restore(Settings& settings, const int32_t& id) = 0;

  // Puts value into template in place of its placeholder: the first "<" that
  // does not begin a "<<" pair, up to and including the next ">". The value
  // is escaped for PostScript when the placeholder stands inside a string
  // literal "( ... )". Returns the byte count of the new block, handed back
  // through out (malloc; the caller frees it); 0 and no block for a null
  // keyword, template or value, a length below 1, or no memory.
  static int32_t Inject(const char* keyword, const unsigned char* templ, int32_t length,
                        const char* value, unsigned char*& out);

  // Writes, when wrap is true, "%%BeginFeature: " keyword " " option "\n";
  // the code (or "\n" when there is none); then, when wrap is true, a "\n"
  // when the code does not end in one and "%%EndFeature\n". Control
  // characters in the keyword and option become spaces, so the comment stays
  // one line, and a comment longer than pstext::kMaxCommentLine bytes is cut
  // there at a character boundary of optionEncoding; a null option counts as
  // "". Writes nothing when buffer is null and returns the same count; 0 for
  // a control without keyword.
  int32_t GeneratePSOutputData(unsigned char* buffer, const unsigned char* code,
                               const int32_t& codeLength, const char* option,
                               const bool& wrap, TextEncoding optionEncoding = kTextEncodingUTF8) const;

 protected:
  // The kind's constructor sets its type.
  void SetType(CNTL_TYPE type) { mType = type; }
  // The control's own PostScript data (the range's template, the job note's
  // code), empty when none.
  const PSBlock& PostScriptData() const { return mPSData; }

 private:
  void DeleteFlags();

  CNTL_TYPE mType = kCntlNone;
  int16_t mOrder = 0;
  PointerList mFlags;  // owned CString*
  PointerListItr mFlagCursor;
  PSBlock mPSData;
};
