#include "ExpertColorFeatures.h"

#include <new>

#include "PigmoraErrors.h"
#include "PigmoraProgressHandler.h"
#include "PigmoraText.h"
#include "platform/cfowned.h"
#include "ppd/PPDXControls.h"
#include "ppd/VEKPPD.h"

ExpertColorFeatures::ExpertColorFeatures(VEKPPD* model, bool useServer, const char* serverName, bool fetch,
                                         bool async, PigmoraProgressHandler* handler)
    : mHandler(handler), mAsync(async) {
  if (!model) {
    mError = kPigmoraPPDInitErr;
    return;
  }
  mError = verifyExpertColor(model);
  if (mError != kPigmoraNoErr) return;
  mPaneList.reset(new (std::nothrow) PigmoraPaneItemList(model));
  updatePigmoraSettings(model, useServer, serverName, fetch);
}

ExpertColorFeatures::~ExpertColorFeatures() {
  cancelExpertColorFeaturesAsync();
  mPaneList.reset();
  resetFeatures();
}

uint32_t ExpertColorFeatures::verifyExpertColor(VEKPPD* model) {
  PigmoraPPDItemList list(model, true, nullptr);
  return list.isValid() ? uint32_t(kPigmoraNoErr) : list.getPigmoraErr();
}

bool ExpertColorFeatures::getDeviceLinkInfo() {
  PPDXControls* controls = mModel ? mModel->GetControls() : nullptr;
  mDeviceLinkOption = controls && controls->FindSpecialOption("*DeviceLink", true);
  return mDeviceLinkOption;
}

void ExpertColorFeatures::setPPD(VEKPPD* model) {
  if (!model) return;
  mModel = model;
  resetFeatures();
  getDeviceLinkInfo();
}

void ExpertColorFeatures::setServerName(const char* name) {
  mHasServerName = name != nullptr;
  mServerName = name ? name : "";
  if (name) resetFeatures();
}

void ExpertColorFeatures::updatePigmoraSettings(VEKPPD* model, bool useServer, const char* serverName, bool fetch) {
  if (model) setPPD(model);
  setServerName(useServer ? serverName : nullptr);
  if (!fetch) return;
  if (mAsync)
    getExpertColorFeaturesAsync(nullptr);
  else
    refreshFeatures(nullptr);
}

OSStatus ExpertColorFeatures::getExpertColorFeaturesAsync(PigmoraProgressHandler* handler) {
  mError = kPigmoraNoErr;
  cancelExpertColorFeaturesAsync();
  if (handler) mHandler = handler;
  if (mHandler) mHandler->reset();
  refreshFeatures(mHandler);
  if (mHandler) {
    if (mHandler->lastError() != 0) mError = mHandler->lastError();
    mHandler->done();
  }
  return noErr;
}

OSStatus ExpertColorFeatures::cancelExpertColorFeaturesAsync() { return noErr; }

bool ExpertColorFeatures::isFetching() { return false; }

void ExpertColorFeatures::WaitForFetch() {}

PigmoraItemList* ExpertColorFeatures::refreshFeatures(PigmoraProgressHandler* handler) {
  mError = kPigmoraNoErr;
  resetFeatures();
  if (mHasServerName) {
    // Server builds come with the colour-settings sessions.
    mError = kPigmoraSessionErr;
    if (handler) handler->reportError(mError, 0, nullptr, 0);
    return nullptr;
  }
  std::unique_ptr<PigmoraItemList> list(new (std::nothrow) PigmoraPPDItemList(mModel, true, nullptr));
  if (list && list->isValid()) mExpertList = std::move(list);
  return mExpertList.get();
}

void ExpertColorFeatures::resetFeatures() {
  mExpertCursor = nullptr;
  mExpertList.reset();
}

uint32_t ExpertColorFeatures::getPigmoraErr() {
  if (mError != kPigmoraNoErr) return mError;
  return mExpertList ? mExpertList->getPigmoraErr() : uint32_t(kPigmoraNoErr);
}

// ---- Cursors ------------------------------------------------------------------

PigmoraItem* ExpertColorFeatures::FirstExpertColorItem() {
  mExpertCursor = mExpertList ? mExpertList->firstItem() : nullptr;
  return mExpertCursor;
}

PigmoraItem* ExpertColorFeatures::NextExpertColorItem() {
  if (mExpertCursor) mExpertCursor = mExpertCursor->next();
  return mExpertCursor;
}

PigmoraItem* ExpertColorFeatures::PrevItem() {
  if (mExpertCursor) mExpertCursor = mExpertCursor->previous();
  return mExpertCursor;
}

PigmoraItem* ExpertColorFeatures::getCurrentExpertColorItem() {
  return mExpertCursor ? NextExpertColorItem() : FirstExpertColorItem();
}

PigmoraItem* ExpertColorFeatures::FirstPigmoraItem() {
  mPaneCursor = mPaneList ? mPaneList->firstItem() : nullptr;
  return mPaneCursor;
}

PigmoraItem* ExpertColorFeatures::NextPigmoraItem() {
  if (mPaneCursor) mPaneCursor = mPaneCursor->next();
  return mPaneCursor;
}

PigmoraItem* ExpertColorFeatures::getCurrentPigmoraItem() {
  return mPaneCursor ? NextPigmoraItem() : FirstPigmoraItem();
}

void ExpertColorFeatures::ResetCursors() {
  mExpertCursor = nullptr;
  mPaneCursor = nullptr;
}

// ---- Summary and PostScript walks -------------------------------------------

template <typename Next>
bool ExpertColorFeatures::NextLine(Next next, CFMutableStringRef title, CFMutableStringRef value, bool& enabled) {
  for (PigmoraItem* item = next(); item; item = next()) {
    CFStringRef name = nullptr, shown = nullptr;
    const bool line = item->getFeatureSummaryInfo(name, shown, enabled);
    CFOwned<CFStringRef> ownedName(name), ownedShown(shown);
    if (!line) continue;
    if (title) CFStringReplaceAll(title, name);
    if (value) CFStringReplaceAll(value, shown);
    return true;
  }
  return false;
}

bool ExpertColorFeatures::getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value,
                                                    bool& enabled) {
  if (!mExpertList) return false;
  return NextLine([this] { return getCurrentExpertColorItem(); }, title, value, enabled);
}

bool ExpertColorFeatures::getPigmoraPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value,
                                                    bool& enabled) {
  if (!mPaneList) return false;
  return NextLine([this] { return getCurrentPigmoraItem(); }, title, value, enabled);
}

int32_t ExpertColorFeatures::ItemPostScript(PigmoraItem* item, unsigned char* buffer, int32_t size) {
  return item->getFeaturePostScript(buffer, size);
}

int32_t ExpertColorFeatures::getPostscriptFeatureData(unsigned char* buffer, int32_t size, bool advance) {
  if (!mExpertList) return 0;
  PigmoraItem* item = getCurrentExpertColorItem();
  if (!item) return 0;
  const int32_t result = ItemPostScript(item, buffer, size);
  if (result < 0 && !advance) PrevItem();
  return result;
}

// ---- Device links --------------------------------------------------------------

const char* ExpertColorFeatures::RGBSeparationDeviceLinkExists(PigmoraItem*, PigmoraItem*) { return nullptr; }

const char* ExpertColorFeatures::CYMKSimulationDeviceLinkExists(PigmoraItem*, PigmoraItem*) { return nullptr; }
