// PigmoraItem: one colour option as the colour pane and its dialogs see it,
// whatever stands behind it: a PPD pop-up (PigmoraPPDItem), a PPD boolean
// (PigmoraBooleanItem) or a pop-up the print server fed into the option
// model (PigmoraBIDIItem, PigmoraBIDIItemList.h).
//
// Values: a pop-up item's value is the 1-based position of its selected
// option, 0 when none is selected or there is no control; a boolean item's
// value is 1 for true and 0 for false. Options are counted from 1.
//
// The texts handed out belong to the option model (or the item) and stay
// valid while it lives; platform strings made here are new and released by
// the caller. An item never outlives the model it was built from, and the
// option walks share the pop-up's one item cursor, so a walk must not be
// nested in another over the same control. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ExpertColorKeywords.h"
#include "base/PtrLinkList.h"
#include "platform/corefoundation.h"

class PPDXBooleanControl;
class PPDXControl;
class PPDXPopupControl;

class PigmoraItem : public LinkElement_Dual {
 public:
  PigmoraItem() = default;
  ~PigmoraItem() override;

  virtual uint32_t getValue() = 0;
  virtual uint32_t getDefaultValue() = 0;
  virtual const char* getFeatureDisplayName() = 0;
  virtual const char* getFeatureKeyword() = 0;
  virtual void setValue(uint32_t value) = 0;
  // The PostScript of the current value without terminator, by the size
  // protocol: no buffer gives -n (n its length); a buffer smaller than n
  // gives n and is not written; otherwise n bytes are written and n is the
  // result. 0 when there is nothing to send.
  virtual int32_t getFeaturePostScript(unsigned char* buffer, int32_t size) = 0;
  // The options' display names, the first one restarting the walk; null at
  // the end.
  virtual const char* getFirstItem() = 0;
  virtual const char* getNextItem() = 0;
  virtual PPDXControl* getPPDXControl() = 0;
  // The options' keywords, copied with their display names into the
  // buffers given (each of size bytes, cut to fit); null at the end.
  virtual const char* getFirstKeyword(char* keyword, char* name, size_t size) = 0;
  virtual const char* getNextKeyword(char* keyword, char* name, size_t size) = 0;

  // New platform strings of the display name and the keyword; false, with
  // nothing made, when there is no text.
  virtual bool getFeatureDisplayName(CFStringRef& name);
  virtual bool getFeatureKeyword(CFStringRef& keyword);
  // The summary line: the display name, the selected option's display name
  // and the enabled flag. False without a display name or a selected option
  // (value and enabled then untouched). The C form copies into name and
  // value (size bytes each, cut to fit); the platform form makes new
  // strings, and name may hold one even when the result is false.
  virtual bool getFeatureSummaryInfo(char* name, char* value, size_t size, bool& enabled);
  virtual bool getFeatureSummaryInfo(CFStringRef& name, CFStringRef& value, bool& enabled);
  // The n-th option's display name (from 1); null outside.
  virtual const char* getNthItemName(int32_t n);
  // The selected option's keyword; null when none is selected.
  virtual const char* getValueKeyword();
  // The position of the option of that keyword (exact comparison); 0 when
  // there is none.
  virtual uint32_t getValueByKeyword(const char* keyword);
  virtual CFStringRef getValueKeywordCFString();
  // The n-th option's keyword (from 1); null outside.
  virtual const char* getNthKeyword(int32_t n);
  // The selected option's display name, also copied into out (size bytes)
  // when both exist.
  virtual const char* getValueItemName(char* out, size_t size);
  virtual void setFeatureEnabled() { mEnabled = true; }
  virtual void setFeatureDisabled() { mEnabled = false; }
  virtual int32_t itemCount() { return 0; }

  // The position of the option "On" (else "True"), or for off "Off" (else
  // "False"), compared without regard to case; 0 when there is none.
  uint32_t getOnOffValue(bool on);

  bool isFeatureEnabled() const { return mEnabled; }
  // The table index of the item's keyword (ExpertColorKeywords.h), written
  // by the list that creates the item; -1 outside the expert set.
  int16_t getKeywordIndex() const { return mKeywordIndex; }
  void setKeywordIndex(int16_t index) { mKeywordIndex = index; }

  // The next and previous items of the list holding this one.
  PigmoraItem* next() const { return static_cast<PigmoraItem*>(Next()); }
  PigmoraItem* previous() const { return static_cast<PigmoraItem*>(Previous()); }

 protected:
  // The size protocol over a control's PostScript (PPDXControl.h).
  static int32_t ControlPostScript(PPDXControl* control, unsigned char* buffer, int32_t size);

 private:
  // The position of the first option whose keyword equals one of the two
  // texts, ignoring case.
  uint32_t findKeywordNoCase(const char* first, const char* second);

  bool mEnabled = true;
  int16_t mKeywordIndex = kPigmoraNoKeyword;
};

// An item over a PPD pop-up (or a server-fed one). Built on any other kind
// of control it holds none: value and default 0, no texts, no PostScript.
class PigmoraPPDItem : public PigmoraItem {
 public:
  explicit PigmoraPPDItem(PPDXControl* control);

  using PigmoraItem::getFeatureDisplayName;
  using PigmoraItem::getFeatureKeyword;
  uint32_t getValue() override;
  uint32_t getDefaultValue() override;
  const char* getFeatureDisplayName() override;
  const char* getFeatureKeyword() override;
  // Selects that position; 0 or a position past the end selects nothing.
  void setValue(uint32_t value) override;
  // The selected option's feature block; nothing when no option is
  // selected, so that an option the dialog no longer shows never reaches
  // the job.
  int32_t getFeaturePostScript(unsigned char* buffer, int32_t size) override;
  const char* getFirstItem() override;
  const char* getNextItem() override;
  PPDXControl* getPPDXControl() override;
  const char* getFirstKeyword(char* keyword, char* name, size_t size) override;
  const char* getNextKeyword(char* keyword, char* name, size_t size) override;
  int32_t itemCount() override;

  PPDXPopupControl* getPopupControl() const { return mControl; }

 private:
  PPDXPopupControl* mControl = nullptr;  // the model's
};

// An item over a PPD boolean: its options are the false and the true
// display texts; its one keyword is the control's main keyword, standing
// for true.
class PigmoraBooleanItem : public PigmoraItem {
 public:
  explicit PigmoraBooleanItem(PPDXControl* control);

  using PigmoraItem::getFeatureDisplayName;
  using PigmoraItem::getFeatureKeyword;
  uint32_t getValue() override;
  uint32_t getDefaultValue() override;
  const char* getFeatureDisplayName() override;
  const char* getFeatureKeyword() override;
  // True for any value but 0.
  void setValue(uint32_t value) override;
  int32_t getFeaturePostScript(unsigned char* buffer, int32_t size) override;
  // The false text, then the true text on every further call.
  const char* getFirstItem() override;
  const char* getNextItem() override;
  PPDXControl* getPPDXControl() override;
  // The main keyword (copied into keyword), then nothing.
  const char* getFirstKeyword(char* keyword, char* name, size_t size) override;
  const char* getNextKeyword(char* keyword, char* name, size_t size) override;
  // 0 the false text, 1 the true text.
  const char* getNthItemName(int32_t n) override;

  PPDXBooleanControl* getBooleanControl() const { return mControl; }

 private:
  PPDXBooleanControl* mControl = nullptr;  // the model's
};
