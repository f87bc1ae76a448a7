/*
 * Builds and manages the lists of colour items. The base list finds items by display name or
 * keyword, appends items with their keyword index, and keeps one settings snapshot. The PPD list
 * fills itself from the pop-ups in the model's colour roll-down whose keywords are in the expert
 * table; it reports progress through an optional handler and offers a feature cursor. The pane
 * list takes the roll-down's other pop-ups and booleans. PigmoraSettings records each expert
 * item's selected keyword, so a restore can reselect by keyword and fall back to the default.
 */
#include "PigmoraItemList.h"

#include <cstring>
#include <new>

#include "PigmoraErrors.h"
#include "PigmoraText.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "threads/ProgressHandler.h"

// A keyword counts as server-fed when it ends with kBidiKeyword.
bool isBidiKeyword(const char* keyword) { return pigmora::EndsWith(keyword, kBidiKeyword); }

// ---- PigmoraItemList ----------------------------------------------------------

PigmoraItemList::PigmoraItemList() = default;

PigmoraItemList::~PigmoraItemList() {
  // The snapshot goes first because its records point at the items deleted next.
  mSnapshot.reset();
  deleteAll();
}

namespace {

// The first item whose text (display name or keyword) equals text.
template <typename Text>
PigmoraItem* FindBy(PigmoraItemList& list, const char* text, Text textOf) {
  if (!text) return nullptr;
  // Exact comparison; the first match wins. Items without that text are passed over.
  for (PigmoraItem* item = list.firstItem(); item; item = item->next()) {
    const char* own = textOf(*item);
    if (own && std::strcmp(own, text) == 0) return item;
  }
  return nullptr;
}

}  // namespace

PigmoraItem* PigmoraItemList::findByItemName(const char* name) {
  return FindBy(*this, name, [](PigmoraItem& item) { return item.getFeatureDisplayName(); });
}

PigmoraItem* PigmoraItemList::findByKeyword(const char* keyword) {
  return FindBy(*this, keyword, [](PigmoraItem& item) { return item.getFeatureKeyword(); });
}

bool PigmoraItemList::featureIsAvailable(const char* keyword) { return findByKeyword(keyword) != nullptr; }

bool PigmoraItemList::append(PigmoraItem* item, int16_t keywordIndex) {
  // A failed nothrow allocation arrives here as null and gives false, so callers treat it the same
  // as a refused add.
  if (!item) return false;
  item->setKeywordIndex(keywordIndex);
  // On success the list owns the item. A refused item is deleted here so it is not leaked.
  if (add(item)) return true;
  delete item;
  return false;
}

bool PigmoraItemList::saveSettings() {
  // The old snapshot is dropped first, so after a failed save there is none and restoreSettings
  // returns false.
  mSnapshot.reset();
  std::unique_ptr<PigmoraSettings> snapshot(new (std::nothrow) PigmoraSettings(this));
  if (!snapshot || !snapshot->isSaved()) return false;
  mSnapshot = std::move(snapshot);
  return true;
}

bool PigmoraItemList::restoreSettings() { return mSnapshot && mSnapshot->restore(this); }

// ---- PigmoraPPDItemList -------------------------------------------------------

PigmoraPPDItemList::PigmoraPPDItemList(VEKPPD* model, bool build, ProgressHandler* handler)
    : mModel(model), mHandler(handler) {
  // Without a model the list stays empty and invalid, and the keyword table is not set up.
  if (!model) return;
  // The keyword table must be ready before initialize looks up indices in it.
  ExpertColorKeywords::initializePigmora();
  if (build) mValid = initialize();
}

PigmoraPPDItemList::~PigmoraPPDItemList() = default;

bool PigmoraPPDItemList::setToDefaults() {
  for (PigmoraItem* item = firstItem(); item; item = item->next()) item->setValue(item->getDefaultValue());
  return true;
}

PPDXControls* PigmoraPPDItemList::ColourControls(VEKPPD* model, uint32_t& error) {
  error = kPigmoraNoErr;
  PPDXGroups* groups = model ? model->GetGroups() : nullptr;
  // The dynamic_cast rejects a group of that name that is not a roll-down.
  auto* rollDown = groups ? dynamic_cast<PPDXRollDown*>(groups->Find(kPigmoraRollDownKeyword, true)) : nullptr;
  // The error is picked in order: no model, then no group collection, then no colour roll-down.
  if (!model)
    error = kPigmoraPPDInitErr;
  else if (!groups)
    error = kPigmoraRolldownNotFoundErr;
  else if (!rollDown)
    error = kPigmoraNotSupportedErr;
  return rollDown ? rollDown->Controls() : nullptr;
}

PPDXControls* PigmoraPPDItemList::getPPDControlList() {
  // The error is cleared first, so a stale error does not outlive a successful lookup.
  setPigmoraErr(kPigmoraNoErr);
  uint32_t error = kPigmoraNoErr;
  PPDXControls* controls = ColourControls(mModel, error);
  if (error != kPigmoraNoErr) setPigmoraErr(error);
  return controls;
}

bool PigmoraPPDItemList::initialize() {
  PPDXControls* controls = getPPDControlList();
  if (!controls) {
    // This replaces the specific error from getPPDControlList, such as a missing group collection,
    // with kPigmoraNotSupportedErr.
    setPigmoraErr(kPigmoraNotSupportedErr);
    return false;
  }
  initializeProgress();
  bool made = false;
  for (PPDXPopupControl* control = controls->FirstPopupControl(); control; control = controls->NextPopupControl()) {
    const int index = ExpertColorKeywords::findPigmoraKeywordIdx(control->Keyword());
    // Only controls with a positive expert-table index become items here.
    if (index < 1) continue;
    // An allocation failure ends the build at once. The items already added stay in the list.
    if (!append(new (std::nothrow) PigmoraPPDItem(control), int16_t(index))) {
      setPigmoraErr(kPigmoraMemoryErr);
      return false;
    }
    made = true;
  }
  setPigmoraErr(made ? kPigmoraNoErr : kPigmoraNotSupportedErr);
  return made;
}

void PigmoraPPDItemList::setPPD(VEKPPD* model) {
  // Items pointing into the old model are dropped. Nothing is rebuilt here.
  mModel = model;
  resetFeatureList();
}

void PigmoraPPDItemList::resetFeatureList() {
  // The cursor is cleared before the items are freed, so it never points at a deleted item.
  mCursor = nullptr;
  deleteAll();
}

namespace {

int TextLength(const char* text) { return text ? int(std::strlen(text)) : 0; }

}  // namespace

OSStatus PigmoraPPDItemList::initializeProgress() { return mHandler ? mHandler->initProgress() : noErr; }

OSStatus PigmoraPPDItemList::updateProgress(uint32_t code, const char* text) {
  // The const_cast is there because the handler takes non-const text. A null text is passed with
  // length 0.
  return mHandler ? mHandler->updateProgress(code, const_cast<char*>(text), TextLength(text)) : noErr;
}

OSStatus PigmoraPPDItemList::startProgress(uint32_t code, const char* text) {
  return mHandler ? mHandler->startProgress(code, const_cast<char*>(text), TextLength(text)) : noErr;
}

OSStatus PigmoraPPDItemList::endProgress(uint32_t code, const char* text) {
  return mHandler ? mHandler->endProgress(code, const_cast<char*>(text), TextLength(text)) : noErr;
}

OSStatus PigmoraPPDItemList::reportError(uint32_t error, uint32_t code, const char* text) {
  return mHandler ? mHandler->reportError(error, code, const_cast<char*>(text), TextLength(text)) : noErr;
}

PigmoraItem* PigmoraPPDItemList::getFirstFeature() {
  mCursor = firstItem();
  return mCursor;
}

PigmoraItem* PigmoraPPDItemList::getNextFeature() {
  // Once the end is reached, the cursor stays null until getFirstFeature runs again.
  if (mCursor) mCursor = mCursor->next();
  return mCursor;
}

// ---- PigmoraPaneItemList ------------------------------------------------------

PigmoraPaneItemList::PigmoraPaneItemList(VEKPPD* model) : PigmoraPPDItemList(model, false, nullptr) {
  // The base was built with build set to false, so only this list's own initialize runs. With a
  // null model it finds no controls and the list stays invalid.
  mValid = initialize();
}

namespace {

// A pane option: not server-fed, not an expert colour option, not the
// colour mode.
bool IsPaneKeyword(const char* keyword) {
  // Example: a keyword ending in kBidiKeyword, or one in the expert table, or the colour-mode
  // keyword, is excluded.
  return !isBidiKeyword(keyword) && ExpertColorKeywords::findPigmoraKeywordIdx(keyword) < 1 &&
         ExpertColorKeywords::getPigmoraKeywordIdx(keyword) != kColorModeIndex;
}

}  // namespace

bool PigmoraPaneItemList::initialize() {
  PPDXControls* controls = getPPDControlList();
  if (!controls) {
    setPigmoraErr(kPigmoraNotSupportedErr);
    return false;
  }
  // Hidden and parentless controls of the roll-down are pane options too.
  ScopedDisplayOptions all(kDisplayAll);
  bool made = false;
  // Two passes over the roll-down: pop-ups first, then booleans, so every pop-up item comes before
  // every boolean item.
  for (CNTL_TYPE wanted : {kCntlPopup, kCntlBoolean}) {
    CNTL_TYPE type = kCntlNone;
    // The walk yields controls of every kind; each pass keeps only its own kind and only pane
    // keywords.
    for (PPDXControl* control = controls->First(type); control; control = controls->Next(type)) {
      if (type != wanted || !IsPaneKeyword(control->Keyword())) continue;
      PigmoraItem* item = wanted == kCntlPopup ? static_cast<PigmoraItem*>(new (std::nothrow) PigmoraPPDItem(control))
                                               : new (std::nothrow) PigmoraBooleanItem(control);
      // Unlike the expert list, a failed allocation or add only skips that control.
      if (append(item, kPigmoraNoKeyword)) made = true;
    }
  }
  return made;
}

// ---- PigmoraSettings ----------------------------------------------------------

PigmoraSettings::PigmoraSettings(PigmoraItemList* list) { mSaved = save(list); }

bool PigmoraSettings::save(PigmoraItemList* list) {
  // An invalid list records nothing, and restore then refuses because the save failed.
  if (!list || !list->isValid()) return false;
  mRecords.clear();
  for (PigmoraItem* item = list->firstItem(); item; item = item->next()) {
    const int16_t index = item->getKeywordIndex();
    // Only expert items, with an index from 1 to kLastExpertIndex, are recorded. Pane items, which
    // carry kPigmoraNoKeyword, are skipped.
    if (index < 1 || index > kLastExpertIndex) continue;
    const char* keyword = item->getValueKeyword();
    // An item with nothing selected is recorded with hasKeyword false and an empty keyword.
    mRecords.push_back({item, keyword != nullptr, keyword ? keyword : ""});
  }
  return true;
}

// Matched by item address, so a record applies only to the very item it was saved from.
const PigmoraSettings::Record* PigmoraSettings::find(const PigmoraItem* item) const {
  for (const Record& record : mRecords) {
    if (record.item == item) return &record;
  }
  return nullptr;
}

bool PigmoraSettings::restore(PigmoraItemList* list) {
  if (!mSaved || !list) return false;
  for (PigmoraItem* item = list->firstItem(); item; item = item->next()) {
    const Record* record = find(item);
    // Items without a record, or with nothing selected at save time, keep their current value.
    if (!record || !record->hasKeyword) continue;
    uint32_t value = item->getValueByKeyword(record->keyword.c_str());
    // If the saved keyword is no longer offered, getValueByKeyword gives 0 and the item goes to
    // its default.
    if (value == 0) value = item->getDefaultValue();
    item->setValue(value);
  }
  return true;
}
