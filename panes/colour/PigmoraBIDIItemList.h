// PigmoraBIDIItemList: the expert colour items fed by the print server.
//
// When two-way communication is on and the printer's server address is
// known, the list connects to the server (Vestrona), reads its colour
// settings through the colour-settings session and lets the session layer
// turn them into pop-ups of the option model whose keywords end in "Bidi"
// (PigmoraToPPD.h); then it builds its items: a PigmoraBIDIItem for each
// such pop-up, and plain pop-up items for the three custom-RGB options the
// server does not feed (one it feeds takes its plain item's place). It
// keeps a table of the PPD's own pop-ups of the same keywords (the plain
// twins), through which a server-fed option that is no dynamic option is
// sent with the PPD's PostScript, and, when asked, a table of the server's
// device links between the options of an RGB or CMYK source and the output
// profile.
//
// The whole build runs in the constructor, on the fetch's worker: server
// calls outside the fetch's gate, everything that reads or changes the
// option model inside it (FetchGate.h). The list keeps its connection while
// it lives; deleting it closes the connection (on a worker of its own when
// the colour items dispose of it: ExpertColorFeatures.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FetchGate.h"
#include "PigmoraItemList.h"
#include "base/PtrLinkList.h"
#include "platform/corefoundation.h"

class ColrSession;
class PPDXControl;
class Vestrona;

// The call time-out, in seconds, of a fetch's connection: a server that
// stops answering ends each call within it.
inline constexpr int32_t kPigmoraCallTimeout = 10;

// One device link: the 1-based positions of a source option and of an
// output-profile option, and the link's display name (owned).
class DeviceLinkItem : public LinkElement_Dual {
 public:
  enum Kind : int32_t { kRGBSource = 1, kCMYKSimulation = 2 };
  DeviceLinkItem(int32_t kind, int32_t source, int32_t output, CFStringRef name);
  ~DeviceLinkItem() override;

  const int32_t kind;
  const int32_t source;
  const int32_t output;
  const CFStringRef name;
};

class DeviceLinkList : public PtrLinkList {
 public:
  DeviceLinkItem* first() const { return static_cast<DeviceLinkItem*>(First()); }
  static DeviceLinkItem* next(const DeviceLinkItem* item) { return static_cast<DeviceLinkItem*>(item->Next()); }
};

class PigmoraBIDIItemList : public PigmoraPPDItemList {
 public:
  // With a model and a server name the list is built (valid when at least
  // one item was made; not when the server has no colour settings for the
  // device, serverHasNoSettings); a build error is stored and reported to
  // the handler. The gate (not owned; outlives the list) guards the model; none:
  // the caller's thread owns the model.
  PigmoraBIDIItemList(VEKPPD* model, const char* serverName, ProgressHandler* handler, bool deviceLinks,
                      FetchGate* gate = nullptr);
  // Deletes the connection (closing its sessions and disconnecting), the
  // control table and the device links, then the items.
  ~PigmoraBIDIItemList() override;

  const char* Keyword(const char* keyword) override;
  bool initialize() override;
  // 0 changes nothing; any other code is stored and reported to the handler
  // as an error.
  void setPigmoraErr(uint32_t error) override;

  // Keeps the name and makes (or points) the connection at its address: 0;
  // 3 without a name; 11 without a connection object.
  uint32_t setServerName(const char* name);
  // The PPD's own pop-up of an expert keyword index; none without.
  PPDXControl* getIndexPPDControl(int index) const;
  // The display name (owned by the list) of the device link for the current
  // selections of the source item and the output item; none when there is
  // none.
  CFStringRef RGBDeviceLinkExists(PigmoraPPDItem* source, PigmoraPPDItem* output);
  CFStringRef CMYKDeviceLinkExists(PigmoraPPDItem* source, PigmoraPPDItem* output);
  // The PostScript of one of this list's items in the expert walk: a
  // dynamic option's block; for another server-fed option the PostScript of
  // its plain twin set to the server option's keyword (the twin's own choice
  // when it lacks that option or the server option has none chosen; nothing
  // without a twin); any other item's own.
  int32_t itemPostScript(PigmoraItem* item, unsigned char* buffer, int32_t size);
  // The summary line of one of this list's items (the item's platform-string
  // summary form): what itemPostScript sends. A server-fed option whose
  // choice its twin lacks shows the twin's choice, which the job carries.
  bool itemSummaryInfo(PigmoraItem* item, CFStringRef& name, CFStringRef& value, bool& enabled);
  // The walk of the server's colour settings found none for the device: the
  // list holds no items and the PPD's settings stay (not an error).
  bool serverHasNoSettings() const { return mNoServerSettings; }

  // The build's steps, each answering a colour error code (0: go on).
  uint32_t setVestronaServerName();
  uint32_t getVestronaData();
  uint32_t initPigmoraFeatures();
  uint32_t setDeviceName();
  uint32_t setPigmoraEncoding();
  uint32_t setPigmoraLang();
  uint32_t getPigmoraData();
  // Whether a pop-up of the colour roll-down is server-fed, and whether one
  // is server-fed or an expert colour keyword; 6 without the roll-down.
  // Reports nothing (it runs inside the fetch's gate).
  uint32_t verifyPigmoraKeywords(VEKPPD* model, bool& hasColourPopups, bool& hasServerPopups);
  uint32_t InitializeDeviceLinks();
  uint32_t GetRGBProfileDeviceLinks(PigmoraPPDItem* source, PigmoraPPDItem* output, ColrSession* colr);
  uint32_t GetCMYKSimulationDeviceLinks(PigmoraPPDItem* source, PigmoraPPDItem* output, ColrSession* colr);

  Vestrona* getConnection() const { return mConnection.get(); }
  const char* getDeviceName() const { return mDeviceName; }
  DeviceLinkList* getDeviceLinks() const { return mDeviceLinks.get(); }

 private:
  static constexpr size_t kTextSize = 256;
  // Runs fn through the gate; false when the fetch was stopped.
  bool Guarded(const std::function<void()>& fn);
  // The colour error of a colour-settings open [walk] that failed with
  // result: 4 when the connection failed; for the open 6 when the server
  // lacks the colour services, else 14 (refused); for the walk 25.
  static uint32_t OpenFailure(uint8_t result);
  static uint32_t WalkFailure(uint8_t result);
  // Appends the items of the colour roll-down's pop-ups and fills the
  // control table (inside the gate); whether an item was made. error: as
  // for getPPDControlList, or 20.
  bool BuildItems(uint32_t& error);
  // The plain twin whose PostScript a server-fed item borrows; none for
  // another item, a dynamic option, or without a twin.
  PPDXControl* BorrowedTwin(PigmoraItem* item) const;
  // The twin's option the job gets for the item: the one of the server
  // option's keyword (true), else the twin's own choice (false).
  static bool TwinTakesTheServersChoice(PigmoraItem* item, PigmoraPPDItem& twin, uint32_t& position);
  // The option keywords of an item, read through the gate.
  std::vector<std::string> OptionKeywords(PigmoraPPDItem* item);
  uint32_t FindDeviceLinks(int32_t kind, PigmoraPPDItem* source, PigmoraPPDItem* output, ColrSession* colr);
  CFStringRef FindLink(int32_t kind, PigmoraPPDItem* source, PigmoraPPDItem* output);

  std::string mServerName;
  bool mHasServerName = false;
  std::unique_ptr<Vestrona> mConnection;
  char mDeviceName[kTextSize] = {};
  std::unique_ptr<std::array<PPDXControl*, kLastExpertIndex + 1>> mControls;
  bool mWantDeviceLinks;
  bool mNoServerSettings = false;
  std::unique_ptr<DeviceLinkList> mDeviceLinks;
  FetchGate* mGate;
  DirectGate mDirect;
};
