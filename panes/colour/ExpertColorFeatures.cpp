#include "ExpertColorFeatures.h"

#include <new>

#include "FetchGate.h"
#include "PigmoraBIDIItemList.h"
#include "PigmoraErrors.h"
#include "PigmoraProgressHandler.h"
#include "PigmoraText.h"
#include "platform/cfowned.h"
#include "ppd/PPDXControls.h"
#include "ppd/VEKPPD.h"
#include "session/DeviceStatus.h"

namespace {

// The expert items for a fetch: from the server when a name is given, else
// from the PPD; also from the PPD when the server keeps no colour settings
// for the device, as with two-way communication off. The model is reached
// only through the gate.
std::unique_ptr<PigmoraItemList> BuildExpertList(VEKPPD* model, const std::string* serverName, bool deviceLinks,
                                                 ProgressHandler* progress, FetchGate& gate) {
  std::unique_ptr<PigmoraItemList> list;
  if (serverName) {
    auto* served = new (std::nothrow) PigmoraBIDIItemList(model, serverName->c_str(), progress, deviceLinks, &gate);
    list.reset(served);
    if (!served || !served->serverHasNoSettings()) return list;
    list.reset();  // closes the connection, here on the fetch's thread
  }
  gate.Enter([&] { list.reset(new (std::nothrow) PigmoraPPDItemList(model, true, nullptr)); });
  return list;
}

// Deletes a list of server-fed items on a worker of its own, let go at
// once: its connection closes its sessions with the server, which may have
// stopped answering. The items refer to the model only through pointers
// they never follow when deleted.
class ListDisposal : public VEKThread {
 public:
  explicit ListDisposal(std::unique_ptr<PigmoraItemList> list) : VEKThread(nullptr, false), mList(std::move(list)) {}
  ~ListDisposal() override { cancel(); }
  void threadProc(void*) override { mList.reset(); }
  void threadDone(void*) override {}
  void cancelProc() override {}

 private:
  std::unique_ptr<PigmoraItemList> mList;
};

void Dispose(std::unique_ptr<PigmoraItemList> list) {
  if (!dynamic_cast<PigmoraBIDIItemList*>(list.get())) return;  // deleted here
  auto disposal = std::make_unique<ListDisposal>(std::move(list));
  disposal->run();
  VEKThread::release(std::move(disposal));
}

}  // namespace

// The worker of one fetch. Everything it shares with the dialog's thread it
// reaches through its gate; what it builds is its own until the gate hands
// it to the features.
class ExpertColorFeaturesThread : public VEKThread {
 public:
  ExpertColorFeaturesThread(ExpertColorFeatures* features, PigmoraProgressHandler* handler,
                            std::shared_ptr<QueryAccess> access)
      : VEKThread(features, false),
        mGate(std::move(access)),
        mProgress(mGate, handler),
        mHandler(handler),
        mModel(features->mModel),
        mHasServerName(features->mHasServerName),
        mServerName(features->mServerName),
        mDeviceLinks(features->mDeviceLinkOption) {}
  ~ExpertColorFeaturesThread() override { cancel(); }

  void threadProc(void*) override {
    mProgress.clearLastError();
    mList = BuildExpertList(mModel, mHasServerName ? &mServerName : nullptr, mDeviceLinks, &mProgress, mGate);
    if (mList && !mList->isValid()) mList.reset();
  }
  void threadDone(void* features) override {
    mGate.Enter([this, features] {
      if (mProgress.isUserCancelled()) return;  // being stopped: its result is not wanted
      static_cast<ExpertColorFeatures*>(features)->Adopt(std::move(mList), mHandler ? mProgress.lastError() : 0);
      if (mHandler) mHandler->done();
    });
    mList.reset();  // a fetch that was stopped keeps what it built to itself
  }
  // Its progress answers 1001 from now on, so the build stops at its next
  // step, and the server call in flight ends.
  void cancelProc() override {
    mProgress.user_cancel();
    mGate.CancelCalls();
  }

 private:
  QueryGate mGate;
  GatedProgress mProgress;
  PigmoraProgressHandler* mHandler;  // the pane's; only through the gate
  VEKPPD* mModel;                    // only through the gate
  const bool mHasServerName;
  const std::string mServerName;
  const bool mDeviceLinks;
  std::unique_ptr<PigmoraItemList> mList;
};

ExpertColorFeatures::ExpertColorFeatures(VEKPPD* model, bool useServer, const char* serverName, bool fetch, bool async,
                                         PigmoraProgressHandler* handler)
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
  // Nothing may run over the model while it is replaced.
  cancelExpertColorFeaturesAsync();
  if (model) setPPD(model);
  setServerName(useServer ? serverName : nullptr);
  if (!fetch) return;
  // A fetch that reads only the PPD and reports to nobody cannot hold the
  // dialog: it is done at once.
  if (mAsync && (mHasServerName || mHandler))
    getExpertColorFeaturesAsync(nullptr);
  else
    refreshFeatures(nullptr);
}

OSStatus ExpertColorFeatures::getExpertColorFeaturesAsync(PigmoraProgressHandler* handler) {
  // The fetch that runs may still hand its error over: it is stopped
  // before the field is cleared.
  cancelExpertColorFeaturesAsync();
  mError = kPigmoraNoErr;
  if (handler) mHandler = handler;
  if (mHandler) mHandler->reset();
  resetFeatures();
  std::shared_ptr<QueryAccess> access = mQuery.Begin();
  if (mHandler) mHandler->setGeneration(access->Generation());
  auto worker = std::make_unique<ExpertColorFeaturesThread>(this, mHandler, std::move(access));
  // A worker that could not start hands nothing over.
  mAwaitingResult.store(worker->isRunning(), std::memory_order_relaxed);
  mQuery.Run(std::move(worker));
  return noErr;
}

OSStatus ExpertColorFeatures::cancelExpertColorFeaturesAsync() {
  if (mQuery.Current() != 0 || mQuery.Worker()) {
    mQuery.Stop();
    // A fetch stopped here was the pane's own doing: it leaves no error.
    mError = kPigmoraNoErr;
  }
  mAwaitingResult.store(false, std::memory_order_relaxed);
  if (mHandler) mHandler->setGeneration(0);
  return noErr;
}

void ExpertColorFeatures::WaitForFetch() {
  VEKThread* worker = mQuery.Worker();
  if (!worker || worker->joinWithin(kFetchWaitBound)) return;
  cancelExpertColorFeaturesAsync();
}

void ExpertColorFeatures::KeepPPDItemsForTheJob() {
  if (mExpertList || !mModel || isFetching()) return;
  DirectGate gate;
  std::unique_ptr<PigmoraItemList> list = BuildExpertList(mModel, nullptr, mDeviceLinkOption, nullptr, gate);
  if (!list || !list->isValid()) return;
  mExpertCursor = nullptr;
  mExpertList = std::move(list);
}

void ExpertColorFeatures::Adopt(std::unique_ptr<PigmoraItemList> list, uint32_t error) {
  mExpertCursor = nullptr;
  mExpertList = std::move(list);
  if (error != kPigmoraNoErr) mError = error;
  mAwaitingResult.store(false, std::memory_order_release);
}

PigmoraItemList* ExpertColorFeatures::refreshFeatures(PigmoraProgressHandler* handler) {
  mError = kPigmoraNoErr;
  resetFeatures();
  DirectGate gate;
  if (handler) handler->setLastError(0);
  std::unique_ptr<PigmoraItemList> list =
      BuildExpertList(mModel, mHasServerName ? &mServerName : nullptr, mDeviceLinkOption, handler, gate);
  if (list && !list->isValid()) list.reset();
  Adopt(std::move(list), handler ? handler->lastError() : 0);
  return mExpertList.get();
}

void ExpertColorFeatures::resetFeatures() {
  mExpertCursor = nullptr;
  Dispose(std::move(mExpertList));
}

uint32_t ExpertColorFeatures::getPigmoraErr() {
  if (isFetching()) return kPigmoraNoErr;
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
bool ExpertColorFeatures::NextLine(Next next, PigmoraItemList* list, CFMutableStringRef title,
                                   CFMutableStringRef value, bool& enabled) {
  auto* served = dynamic_cast<PigmoraBIDIItemList*>(list);
  for (PigmoraItem* item = next(); item; item = next()) {
    CFStringRef name = nullptr, shown = nullptr;
    const bool line = served ? served->itemSummaryInfo(item, name, shown, enabled)
                             : item->getFeatureSummaryInfo(name, shown, enabled);
    CFOwned<CFStringRef> ownedName(name), ownedShown(shown);
    if (!line) continue;
    if (title) CFStringReplaceAll(title, name);
    if (value) CFStringReplaceAll(value, shown);
    return true;
  }
  return false;
}

bool ExpertColorFeatures::getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& enabled) {
  if (!mExpertList) return false;
  return NextLine([this] { return getCurrentExpertColorItem(); }, mExpertList.get(), title, value, enabled);
}

bool ExpertColorFeatures::getPigmoraPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& enabled) {
  if (!mPaneList) return false;
  return NextLine([this] { return getCurrentPigmoraItem(); }, mPaneList.get(), title, value, enabled);
}

int32_t ExpertColorFeatures::ItemPostScript(PigmoraItem* item, unsigned char* buffer, int32_t size) {
  if (auto* served = dynamic_cast<PigmoraBIDIItemList*>(mExpertList.get()))
    return served->itemPostScript(item, buffer, size);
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

namespace {

// The link's name as C text in the buffer (256 bytes); none without a name.
// A longer name keeps the whole characters that fit: the link is in use
// all the same.
const char* LinkName(CFStringRef name, char* buffer, size_t size) {
  static_assert(kMaxServerTextBytes < 256, "the link-name buffers hold 256 bytes");
  CFOwned<CFStringRef> bounded(CreateBoundedServerText(name));
  if (!bounded.get() || !CFStringGetCString(bounded.get(), buffer, CFIndex(size), GetApplicationTextEncoding()))
    return nullptr;
  return buffer;
}

}  // namespace

const char* ExpertColorFeatures::RGBSeparationDeviceLinkExists(PigmoraItem* source, PigmoraItem* output) {
  auto* served = dynamic_cast<PigmoraBIDIItemList*>(mExpertList.get());
  if (!served || !source || !output) return nullptr;
  return LinkName(
      served->RGBDeviceLinkExists(dynamic_cast<PigmoraPPDItem*>(source), dynamic_cast<PigmoraPPDItem*>(output)),
      mRGBLinkName, sizeof mRGBLinkName);
}

const char* ExpertColorFeatures::CYMKSimulationDeviceLinkExists(PigmoraItem* source, PigmoraItem* output) {
  auto* served = dynamic_cast<PigmoraBIDIItemList*>(mExpertList.get());
  if (!served || !source || !output) return nullptr;
  return LinkName(
      served->CMYKDeviceLinkExists(dynamic_cast<PigmoraPPDItem*>(source), dynamic_cast<PigmoraPPDItem*>(output)),
      mCMYKLinkName, sizeof mCMYKLinkName);
}
