/*
 * Builds the expert colour items from the print server. It connects through a Vestrona connection,
 * opens a Pigmora session for the device's first pretty name and walks that session's colour
 * settings. The settings are written into the option model as server pop-ups, and items are then
 * made for the server-fed pop-ups and for the custom-RGB settings. On request, it asks the colour
 * session for a device link for each pair of RGB-source (or CMYK-simulation) option and output
 * option, and keeps the links by option position. Model and item access runs through the gate
 * (Guarded), while server calls stay outside it.
 */
#include "PigmoraBIDIItemList.h"

#include <cstring>
#include <new>

#include "PigmoraBIDIItem.h"
#include "PigmoraErrors.h"
#include "PigmoraText.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "printers/HostResolution.h"
#include "session/ColrSession.h"
#include "session/Localization.h"
#include "session/PigmoraSession.h"
#include "session/PigmoraToPPD.h"
#include "session/ServerFeatures.h"
#include "session/ServerInfo.h"
#include "session/Vestrona.h"

DeviceLinkItem::DeviceLinkItem(int32_t kind, int32_t source, int32_t output, CFStringRef name)
    : kind(kind), source(source), output(output), name(name) {}

DeviceLinkItem::~DeviceLinkItem() {
  if (name) CFRelease(name);
}

PigmoraBIDIItemList::PigmoraBIDIItemList(VEKPPD* model, const char* serverName, ProgressHandler* handler,
                                         bool deviceLinks, FetchGate* gate)
    : PigmoraPPDItemList(model, false, handler), mWantDeviceLinks(deviceLinks), mGate(gate ? gate : &mDirect) {
  // Without a model or a server name, the list stays invalid, has no error and has no twin table.
  if (!model || !serverName) return;
  // On a failed allocation mControls stays null, and the build runs without twins. Slots 1 to 16
  // hold the PPD pop-up of each expert keyword; slot 0 stays empty.
  mControls.reset(new (std::nothrow) std::array<PPDXControl*, kLastExpertIndex + 1>{});
  // setServerName also creates the connection, on the gate's call ticket.
  const uint32_t result = setServerName(serverName);
  if (result == kPigmoraNoErr)
    mValid = initialize();
  else
    setPigmoraErr(result);
  // A list that is kept outlives its fetch and the fetch's call ticket; one
  // that is not goes while that ticket still stands, and a stopped fetch's
  // ticket ends its closing calls at once.
  if (mValid && mConnection) mConnection->SetCallTicket(nullptr);
}

PigmoraBIDIItemList::~PigmoraBIDIItemList() {
  // The items refer to nothing the connection owns; the connection goes
  // first, as it closes its sessions while it still stands.
  mConnection.reset();
  mDeviceLinks.reset();
}

// Without a given gate, mGate is the list's own DirectGate, so a build on the caller's thread runs
// fn at once.
bool PigmoraBIDIItemList::Guarded(const std::function<void()>& fn) { return mGate->Enter(fn); }

uint32_t PigmoraBIDIItemList::OpenFailure(uint8_t result) {
  // A failed connection takes precedence. An unsupported answer gets its own code; any other
  // refusal is a session error.
  if (ColourConnectionFailed(result)) return kPigmoraConnErr;
  if (result == ColourSettingsResult(MELTRIN_ERR_UNSUPPORTED)) return kPigmoraNotSupportedErr;
  return kPigmoraSessionErr;
}

uint32_t PigmoraBIDIItemList::WalkFailure(uint8_t result) {
  return ColourConnectionFailed(result) ? uint32_t(kPigmoraConnErr) : uint32_t(kPigmoraSettingsReadErr);
}

// Returns the keyword without its trailing suffix, in a per-thread buffer that the next call on
// the same thread overwrites.
const char* PigmoraBIDIItemList::Keyword(const char* keyword) {
  // One buffer per thread: two dialogs' fetches may build at once.
  thread_local char buffer[kTextSize];
  const size_t suffix = std::strlen(kBidiKeyword);
  const size_t length = keyword ? std::strlen(keyword) : 0;
  // A null keyword, or one no longer than the suffix, gives empty text, which matches no table
  // index.
  if (length <= suffix) return pigmora::CopyInto(buffer, sizeof buffer, "");
  const size_t kept = isBidiKeyword(keyword) ? length - suffix : length;
  // A size of kept + 1 copies only the kept bytes. For example, "*QWSimulationBidi" has length 17,
  // kept is 13 and the size is 14, giving "*QWSimulation". A longer keyword is cut at the buffer's
  // size.
  return pigmora::CopyInto(buffer, kept + 1 < sizeof buffer ? kept + 1 : sizeof buffer, keyword);
}

void PigmoraBIDIItemList::setPigmoraErr(uint32_t error) {
  // noErr is never stored, so a later success does not clear an earlier error. Every real error
  // also goes to the handler.
  if (error == kPigmoraNoErr) return;
  mError = error;
  reportError(error, 0, nullptr);
}

// ---- The server's address ----------------------------------------------------

uint32_t PigmoraBIDIItemList::setServerName(const char* name) {
  mHasServerName = name != nullptr;
  mServerName = name ? name : "";
  return setVestronaServerName();
}

uint32_t PigmoraBIDIItemList::setVestronaServerName() {
  if (!mHasServerName) return kPigmoraServerNameErr;
  char dotted[kTextSize];
  const char* address = mServerName.c_str();
  // A name InetToAddr cannot read as an address is resolved into dotted text. If resolving fails,
  // the name is used as given.
  if (InetToAddr(address) == 0xFFFFFFFFu && ResolveHostToAddrString(address, dotted)) address = dotted;
  if (!mConnection) {
    // The connection is made once; later names retarget it and keep its call ticket.
    mConnection.reset(new (std::nothrow) Vestrona(address, kPigmoraCallTimeout));
    // With a worker's gate, stopping the fetch aborts this connection's calls. DirectGate gives no
    // ticket.
    if (mConnection) mConnection->SetCallTicket(mGate->Calls());
  } else {
    mConnection->SetTargetServer(address);
  }
  return mConnection ? uint32_t(kPigmoraNoErr) : uint32_t(kPigmoraVestronaInitErr);
}

// ---- The build -----------------------------------------------------------------

bool PigmoraBIDIItemList::initialize() {
  initializeProgress();
  // A non-noErr answer (a cancel or a shut gate, through GatedProgress) ends the build before any
  // server call. The list is then invalid, with no error set.
  if (startProgress(kProgressProcessingData, "Initalizing... ") != noErr) return false;
  if (mControls) mControls->fill(nullptr);
  // getVestronaData also returns progress answers, such as a cancel, so they become the error
  // field.
  if (const uint32_t result = getVestronaData(); result != kPigmoraNoErr) {
    setPigmoraErr(result);
    return false;
  }
  if (updateProgress(kProgressProcessingData, nullptr) != noErr) return false;
  if (mNoServerSettings) {
    // Nothing of the server's to build: the PPD's settings stay the pane's.
    endProgress(5, "Done ");
    // The list stays invalid, so the pane keeps the PPD's items; no error is set.
    return false;
  }

  bool made = false;
  uint32_t error = kPigmoraNoErr;
  // Errors are reported once out of the gate: a report passes it too.
  const bool open = Guarded([&] { made = BuildItems(error); });
  // A shut gate means the fetch was stopped and BuildItems never ran, so the cancel code becomes
  // the error.
  if (!open) error = kProgressUserCancelled;
  if (error != kPigmoraNoErr) {
    setPigmoraErr(error);
    return false;
  }
  // The links are looked up after the build, so findByKeyword sees the new items.
  if (mWantDeviceLinks) InitializeDeviceLinks();
  endProgress(5, "Done ");
  // Nothing built and no error means the model had no expert pop-ups; this is reported as
  // unsupported, and the list stays invalid.
  if (!made) setPigmoraErr(kPigmoraNotSupportedErr);
  return made;
}

bool PigmoraBIDIItemList::BuildItems(uint32_t& error) {
  // When there are no colour controls, ColourControls sets error and nothing is made.
  PPDXControls* controls = ColourControls(mModel, error);
  if (!controls) return false;
  // The pop-ups of each expert keyword: the PPD's own (the twin) and the
  // server's. A server-fed custom-RGB setting replaces its twin in the
  // list, in the twin's place: one setting, one item.
  std::array<PPDXPopupControl*, kLastExpertIndex + 1> twins{}, served{};
  for (PPDXPopupControl* control = controls->FirstPopupControl(); control; control = controls->NextPopupControl()) {
    const int index = ExpertColorKeywords::findPigmoraKeywordIdx(Keyword(control->Keyword()));
    if (index < 1) continue;
    auto& slot = isBidiKeyword(control->Keyword()) ? served[size_t(index)] : twins[size_t(index)];
    // Only the first pop-up of each kind per index is kept. The second pass uses these to pair a
    // served custom-RGB setting with its twin.
    if (!slot) slot = control;
  }
  bool made = false;
  for (PPDXPopupControl* control = controls->FirstPopupControl(); control; control = controls->NextPopupControl()) {
    const int index = ExpertColorKeywords::findPigmoraKeywordIdx(Keyword(control->Keyword()));
    if (index < 1) continue;
    // Indexes 14 to 16 are the custom RGB settings.
    const bool customRGB = index >= kRGBOtherGammaIndex;
    PigmoraItem* item = nullptr;
    // A served custom-RGB pop-up that has a twin is skipped here; its item is made when the loop
    // reaches the twin.
    if (isBidiKeyword(control->Keyword())) {
      if (customRGB && control == served[size_t(index)] && twins[size_t(index)]) continue;  // in its twin's place
      item = new (std::nothrow) PigmoraBIDIItem(control);
    } else {
      // Every PPD expert pop-up is recorded as a twin for itemPostScript and itemSummaryInfo. Only
      // the custom-RGB ones become items of their own.
      if (mControls) (*mControls)[size_t(index)] = control;
      if (!customRGB) continue;
      // Only the recorded twin takes the served pop-up; any other PPD pop-up of that index becomes
      // a plain PPD item.
      PPDXPopupControl* server = control == twins[size_t(index)] ? served[size_t(index)] : nullptr;
      item = server ? static_cast<PigmoraItem*>(new (std::nothrow) PigmoraBIDIItem(server))
                    : new (std::nothrow) PigmoraPPDItem(control);
    }
    // A failed append ends the build with a memory error. Items already added stay in the list.
    if (!append(item, int16_t(index))) {
      error = kPigmoraMemoryErr;
      return made;
    }
    made = true;
  }
  return made;
}

uint32_t PigmoraBIDIItemList::getVestronaData() {
  // Each server step follows a progress update. A nonzero answer, such as a cancel, is returned as
  // the error, so a stopped fetch ends between server calls.
  if (OSStatus status = updateProgress(kProgressConnecting, nullptr)) return uint32_t(status);
  if (!mConnection || !mConnection->ConnectToServer(false)) return kPigmoraConnErr;
  if (OSStatus status = updateProgress(kProgressInitializing, nullptr)) return uint32_t(status);
  if (const uint32_t result = initPigmoraFeatures()) return result;
  if (OSStatus status = updateProgress(kProgressGettingFeatures, nullptr)) return uint32_t(status);
  if (const uint32_t result = getPigmoraData()) return result;
  if (OSStatus status = updateProgress(kProgressProcessingData, nullptr)) return uint32_t(status);
  PigmoraSession* session = mConnection->GetPigmoraObject(nullptr);
  // A device the server keeps no colour settings for changes nothing.
  mNoServerSettings = session->KeywordObjectBegin() == session->KeywordObjectEnd();
  if (mNoServerSettings) return kPigmoraNoErr;
  const bool open = Guarded([&] {
    bool colourPopups = false, serverPopups = false;
    // Whether the model already holds server pop-ups decides between resyncing them and writing
    // them afresh.
    verifyPigmoraKeywords(mModel, colourPopups, serverPopups);
    if (serverPopups)
      StResyncPigmoraToPPDManager(session, mModel);
    else
      StPigmoraToPPDManager(session, mModel);
  });
  return open ? uint32_t(kPigmoraNoErr) : uint32_t(kProgressUserCancelled);
}

uint32_t PigmoraBIDIItemList::initPigmoraFeatures() {
  ServerFeatures* features = mConnection->GetFeaturesObject();
  // A server that lists no features is taken to offer the colour product.
  if (features && features->GetFeatureCount() > 0 && !features->SupportsPigmora()) return kPigmoraNotSupportedErr;
  // The name chosen here is the device for which the Pigmora and colour sessions are opened.
  if (const uint32_t result = setDeviceName()) return result;
  setPigmoraEncoding();
  setPigmoraLang();
  return kPigmoraNoErr;
}

uint32_t PigmoraBIDIItemList::setDeviceName() {
  ServerInfo* info = mConnection->GetServerInfoObject();
  if (!info) return kPigmoraMeltrinFeaturesErr;
  // The first pretty name is taken as the device.
  info->GetPrettyNames();
  if (info->CountPrettyNames() < 1) return kPigmoraDeviceErr;
  pigmora::CopyInto(mDeviceName, sizeof mDeviceName, info->GetPrettyNameIndex(0));
  return kPigmoraNoErr;
}

uint32_t PigmoraBIDIItemList::setPigmoraEncoding() {
  // The answer is not checked; this step always gives noErr.
  mConnection->GetEncodings();
  return kPigmoraNoErr;
}

uint32_t PigmoraBIDIItemList::setPigmoraLang() {
  mConnection->GetLanguages();
  return kPigmoraNoErr;
}

uint32_t PigmoraBIDIItemList::getPigmoraData() {
  PigmoraSession* session = mConnection->GetPigmoraObject(nullptr);
  if (!session) return kPigmoraSessionErr;
  // A session the server refuses, or a walk the service fails, is reported,
  // each with its own code: the pane must not take the PPD's settings for
  // the server's. Values the session left out of the walk (kPigmoraRefused)
  // are not.
  const uint8_t opened = uint8_t(session->OpenSession(mDeviceName));
  Localization* localization = mConnection->GetLocalizationObject();
  if (localization) {
    // The localization session is optional; its strings are cached while the colour settings are
    // walked.
    localization->OpenSession(0);
    localization->CacheStrings();
  }
  // If the session did not open, there is no walk, and walked is set so that only the open failure
  // is reported.
  const uint8_t walked = opened == kPigmoraOK ? session->GetColorSettings() : kPigmoraNoMore;
  if (localization) localization->CloseSession();
  // Both sessions are closed before any error is returned.
  session->CloseSession();
  if (opened != kPigmoraOK) return OpenFailure(opened);
  // kPigmoraNoMore marks a complete walk.
  if (walked != kPigmoraNoMore && walked != kPigmoraRefused) return WalkFailure(walked);
  return kPigmoraNoErr;
}

uint32_t PigmoraBIDIItemList::verifyPigmoraKeywords(VEKPPD* model, bool& hasColourPopups, bool& hasServerPopups) {
  hasColourPopups = hasServerPopups = false;
  uint32_t error = kPigmoraNoErr;
  PPDXControls* controls = ColourControls(model, error);
  if (!controls) return error;
  for (PPDXPopupControl* control = controls->FirstPopupControl(); control; control = controls->NextPopupControl()) {
    const bool server = isBidiKeyword(control->Keyword());
    hasServerPopups = hasServerPopups || server;
    // A pop-up counts as colour when it is server-fed or when its own keyword is an expert
    // keyword.
    hasColourPopups = hasColourPopups || server || ExpertColorKeywords::findPigmoraKeywordIdx(control->Keyword()) > 0;
  }
  return kPigmoraNoErr;
}

// ---- Device links ----------------------------------------------------------------

uint32_t PigmoraBIDIItemList::InitializeDeviceLinks() {
  // Without a colour session there are no links and no error, and the items stay usable.
  ColrSession* colr = mConnection ? mConnection->GetColrObject(nullptr) : nullptr;
  if (!colr) return kPigmoraNoErr;
  colr->OpenSession(mDeviceName);
  PigmoraPPDItem *rgb = nullptr, *simulation = nullptr, *output = nullptr;
  // The items are found inside the gate. The simulation item may be missing; only the RGB source
  // and the output are required for links.
  Guarded([&] {
    rgb = dynamic_cast<PigmoraPPDItem*>(findByKeyword(gPigmoraKeywords[kRGBOverrideIndex]));
    simulation = dynamic_cast<PigmoraPPDItem*>(findByKeyword(gPigmoraKeywords[kSimulationIndex]));
    output = dynamic_cast<PigmoraPPDItem*>(findByKeyword(gPigmoraKeywords[kOutProfileIndex]));
  });
  if (rgb && output) {
    mDeviceLinks.reset(new (std::nothrow) DeviceLinkList);
    if (mDeviceLinks) {
      GetRGBProfileDeviceLinks(rgb, output, colr);
      GetCMYKSimulationDeviceLinks(simulation, output, colr);
    }
  }
  colr->CloseSession();
  return kPigmoraNoErr;
}

uint32_t PigmoraBIDIItemList::GetRGBProfileDeviceLinks(PigmoraPPDItem* source, PigmoraPPDItem* output,
                                                       ColrSession* colr) {
  return FindDeviceLinks(DeviceLinkItem::kRGBSource, source, output, colr);
}

uint32_t PigmoraBIDIItemList::GetCMYKSimulationDeviceLinks(PigmoraPPDItem* source, PigmoraPPDItem* output,
                                                           ColrSession* colr) {
  return FindDeviceLinks(DeviceLinkItem::kCMYKSimulation, source, output, colr);
}

std::vector<std::string> PigmoraBIDIItemList::OptionKeywords(PigmoraPPDItem* item) {
  std::vector<std::string> keywords;
  // Reading the options goes through the model, so it runs inside the gate. The copies let the
  // server calls below run outside it. A shut gate gives no keywords.
  Guarded([&] {
    for (const char* k = item->getFirstKeyword(nullptr, nullptr, 0); k; k = item->getNextKeyword(nullptr, nullptr, 0))
      keywords.emplace_back(k);
  });
  return keywords;
}

uint32_t PigmoraBIDIItemList::FindDeviceLinks(int32_t kind, PigmoraPPDItem* source, PigmoraPPDItem* output,
                                              ColrSession* colr) {
  if (!source || !output || !source->getPPDXControl() || !output->getPPDXControl() || !colr || !mDeviceLinks)
    return kPigmoraParamErr;
  // The options are read through the gate; the server is asked outside it.
  const std::vector<std::string> sources = OptionKeywords(source);
  // With no source options there is nothing to pair.
  if (sources.empty()) return kPigmoraParamErr;
  const std::vector<std::string> outputs = OptionKeywords(output);
  // Positions count from 1 so that FindLink can match them against getValue. For example, with
  // sources {A, B} and outputs {X}, a link for B and X is stored as source 2, output 1.
  for (size_t i = 0; i < sources.size(); ++i) {
    // With no output options there is nothing to ask, and no error.
    if (outputs.empty()) return kPigmoraNoErr;
    for (size_t j = 0; j < outputs.size(); ++j) {
      char linkName[kTextSize];
      CFStringRef displayName = nullptr;
      // One server call per pair: n sources by m outputs make n·m calls.
      if (!colr->GetDeviceLinkNameByKeywords(sources[i].c_str(), outputs[j].c_str(), linkName, displayName) ||
          !displayName)
        continue;
      // The link takes over displayName, which its destructor releases. If the link cannot be
      // made, the name is released here.
      auto* link = new (std::nothrow) DeviceLinkItem(kind, int32_t(i + 1), int32_t(j + 1), displayName);
      if (!link) {
        CFRelease(displayName);
        return kPigmoraMemoryErr;
      }
      mDeviceLinks->add(link);
    }
  }
  return kPigmoraNoErr;
}

CFStringRef PigmoraBIDIItemList::FindLink(int32_t kind, PigmoraPPDItem* source, PigmoraPPDItem* output) {
  if (!source || !output || !mDeviceLinks) return nullptr;
  const uint32_t from = source->getValue();
  const uint32_t to = output->getValue();
  for (DeviceLinkItem* link = mDeviceLinks->first(); link; link = DeviceLinkList::next(link)) {
    // The name stays owned by the list, and the caller gets it without a retain.
    if (link->kind == kind && uint32_t(link->source) == from && uint32_t(link->output) == to) return link->name;
  }
  return nullptr;
}

CFStringRef PigmoraBIDIItemList::RGBDeviceLinkExists(PigmoraPPDItem* source, PigmoraPPDItem* output) {
  return FindLink(DeviceLinkItem::kRGBSource, source, output);
}

CFStringRef PigmoraBIDIItemList::CMYKDeviceLinkExists(PigmoraPPDItem* source, PigmoraPPDItem* output) {
  if (!source || !output || !source->getPPDXControl() || !output->getPPDXControl()) return nullptr;
  return FindLink(DeviceLinkItem::kCMYKSimulation, source, output);
}

PPDXControl* PigmoraBIDIItemList::getIndexPPDControl(int index) const {
  // Slot 0 and indexes out of range give no control.
  if (!mControls || index < 0 || index > kLastExpertIndex) return nullptr;
  return (*mControls)[size_t(index)];
}

// ---- PostScript of the expert walk --------------------------------------------

PPDXControl* PigmoraBIDIItemList::BorrowedTwin(PigmoraItem* item) const {
  auto* served = dynamic_cast<PigmoraBIDIItem*>(item);
  // Items 1 to 4 send their own dynamic block, and PPD items have no twin to borrow.
  if (!served || served->isSpecialBidiKeyword()) return nullptr;
  return getIndexPPDControl(ExpertColorKeywords::findPigmoraKeywordIdx(served->getFeatureKeyword()));
}

bool PigmoraBIDIItemList::TwinTakesTheServersChoice(PigmoraItem* item, PigmoraPPDItem& twin, uint32_t& position) {
  // A result of 0 means the twin has no option with the server's value keyword. The twin's own
  // current position is then used.
  position = twin.getValueByKeyword(item->getValueKeyword());
  if (position != 0) return true;
  position = twin.getValue();
  return false;
}

int32_t PigmoraBIDIItemList::itemPostScript(PigmoraItem* item, unsigned char* buffer, int32_t size) {
  auto* served = dynamic_cast<PigmoraBIDIItem*>(item);
  // PPD custom-RGB items send their own feature code.
  if (!served) return item->getFeaturePostScript(buffer, size);
  if (served->isSpecialBidiKeyword()) return served->getFeaturePostScript(buffer, size);
  PPDXControl* twinControl = BorrowedTwin(item);
  // A served option without a PPD twin sends nothing.
  if (!twinControl) return 0;
  // A temporary item over the twin's control. Its value is set for the output and then set back,
  // so the twin keeps its choice.
  PigmoraPPDItem twin(twinControl);
  const uint32_t saved = twin.getValue();
  uint32_t position = 0;
  TwinTakesTheServersChoice(item, twin, position);
  // The twin is already at that position, so its code is sent as it stands.
  if (position == saved) return twin.getFeaturePostScript(buffer, size);
  twin.setValue(position);
  const int32_t result = twin.getFeaturePostScript(buffer, size);
  twin.setValue(saved);
  return result;
}

bool PigmoraBIDIItemList::itemSummaryInfo(PigmoraItem* item, CFStringRef& name, CFStringRef& value, bool& enabled) {
  PPDXControl* twinControl = BorrowedTwin(item);
  if (!twinControl) return item->getFeatureSummaryInfo(name, value, enabled);
  PigmoraPPDItem twin(twinControl);
  uint32_t position = 0;
  // The twin has the server's value, so the job gets what the item shows, and the item's own line
  // is used.
  if (TwinTakesTheServersChoice(item, twin, position)) return item->getFeatureSummaryInfo(name, value, enabled);
  // The job gets the twin's own choice: the line says so.
  if (!item->getFeatureDisplayName(name)) return false;
  // position is the twin's current value: the option the job sends.
  CFStringRef sent = pigmora::CreateString(twin.getNthItemName(int32_t(position)));
  if (!sent) return false;
  value = sent;
  enabled = item->isFeatureEnabled();
  return true;
}
