// ExpertColorFeatures: what the colour pane and its dialogs hold on to for
// the colour items: the expert items (from the PPD, or from the print server
// through PigmoraBIDIItemList), the pane's own items, the cursors with which
// the summary and the PostScript output walk them, the device-link look-ups,
// and the fetch that rebuilds the expert items.
//
// A fetch runs on a worker of the object's background query, so that the
// dialog stays responsive: the worker makes its server calls on its own and
// reaches the option model, the items and the pane's progress handler only
// through the query's gate (FetchGate.h) while the fetch is current. The
// dialog's thread leaves the model and the items alone while a fetch runs
// (WaitForFetch before touching them), and acts only on the events of the
// current fetch (isCurrentEvent): the progress, error and completion events
// of a fetch that was stopped or replaced are ignored.
//
// Bounds. Stopping a fetch (a new fetch, a cancel, the object's deletion)
// returns within kFetchJoinBound plus the time of a gate passage in
// progress (no network call is made inside the gate); a worker still
// waiting for the server then runs to its end on its own and reaches
// nothing of the pane's. WaitForFetch waits kFetchWaitBound for a fetch to
// end before stopping it. Stopping a fetch also aborts its server call in
// flight; a fetch's connection has a call time-out of kPigmoraCallTimeout
// seconds (PigmoraBIDIItemList.h); server-fed items are disposed of (their
// connection closed) on a worker of their own. So no operation here holds
// the dialog longer than kFetchWaitBound + kFetchJoinBound.
//
// PigmoraData owns the one object of a pane. Dialog thread unless noted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "PigmoraItemList.h"
#include "platform/corefoundation.h"
#include "platform/hitoolbox.h"
#include "platform/types.h"
#include "threads/BackgroundQuery.h"

class PigmoraProgressHandler;
class VEKPPD;

class ExpertColorFeatures {
 public:
  static constexpr std::chrono::milliseconds kFetchJoinBound{500};
  static constexpr std::chrono::milliseconds kFetchWaitBound{2000};

  // The handler (not owned) gets the fetches' progress. Without a model:
  // error 2. A model without expert colour items: that error, and nothing
  // more. Otherwise the pane items are built and updatePigmoraSettings runs.
  ExpertColorFeatures(VEKPPD* model, bool useServer, const char* serverName, bool fetch, bool async,
                      PigmoraProgressHandler* handler);
  // Stops a fetch, then deletes the pane items and the expert items.
  ~ExpertColorFeatures();
  ExpertColorFeatures(const ExpertColorFeatures&) = delete;
  ExpertColorFeatures& operator=(const ExpertColorFeatures&) = delete;

  // 0 when the model has expert colour items, else the error of a list
  // built to find out.
  static uint32_t verifyExpertColor(VEKPPD* model);
  // Whether the model declares the special option "*DeviceLink" (kept).
  bool getDeviceLinkInfo();
  // Keeps a given model, drops the expert items and reads the device-link
  // option again.
  void setPPD(VEKPPD* model);
  // Keeps a copy of the name (none for null); with a name the expert items
  // are dropped.
  void setServerName(const char* name);
  // Stops a running fetch; a given model through setPPD; the server name
  // when useServer and one is given, else none; then, with fetch, a fetch:
  // on a worker in asynchronous mode, except one that reads only the PPD and
  // has no handler to report to, which is done at once.
  void updatePigmoraSettings(VEKPPD* model, bool useServer, const char* serverName, bool fetch);
  // Starts a fetch of the expert items, first stopping one that runs and
  // dropping the items there are. A handler given replaces the kept one,
  // which is reset. 0.
  OSStatus getExpertColorFeaturesAsync(PigmoraProgressHandler* handler);
  // Stops a running fetch; its events are no longer current and it leaves
  // no error behind. 0.
  OSStatus cancelExpertColorFeaturesAsync();
  // Builds the expert items on the calling thread with the handler and
  // makes them the expert list (none when they are not valid). A handler's
  // error becomes the error field.
  PigmoraItemList* refreshFeatures(PigmoraProgressHandler* handler);
  // Drops the expert items: the list and the expert cursor become none.
  void resetFeatures();

  // The expert list; none while there is none, and while a fetch runs.
  PigmoraItemList* getExpertColorFeatures() { return isFetching() ? nullptr : mExpertList.get(); }
  // The pane items; none when the model had no expert colour items.
  PigmoraPaneItemList* getPigmoraPaneFeatures() { return mPaneList.get(); }
  // The error field when set, else the expert list's error, else 0; 0
  // while a fetch runs.
  uint32_t getPigmoraErr();
  void setPigmoraErr(uint32_t error) { mError = error; }
  void setAsyncMode(bool async) { mAsync = async; }
  bool isAsyncMode() const { return mAsync; }
  bool hasDeviceLinkOption() const { return mDeviceLinkOption; }
  const char* getServerName() const { return mHasServerName ? mServerName.c_str() : nullptr; }
  PigmoraProgressHandler* getProgressHandler() const { return mHandler; }
  void setProgressHandler(PigmoraProgressHandler* handler) { mHandler = handler; }

  // Whether a fetch runs that has not handed its result over yet. Its
  // worker may still be ending after that: the completion event can come
  // first.
  bool isFetching() const { return mAwaitingResult.load(std::memory_order_acquire); }
  // Waits for a running fetch to end; one that has not ended within
  // kFetchWaitBound is stopped. Afterwards the dialog's thread may touch
  // the items and the model.
  void WaitForFetch();
  // After WaitForFetch, for the job: when the fetch left no expert items
  // (it failed, or was stopped), the PPD's are built again, as the pane
  // offers them once two-way goes off, so that the job still carries the
  // user's expert settings. The fetch's error stays for the pane to report.
  void KeepPPDItemsForTheJob();
  // Whether the event (a progress or completion event) belongs to the
  // current fetch.
  bool isCurrentEvent(EventRef event) const { return mQuery.IsCurrentEvent(event); }
  // The generation of the current fetch, 0 when none.
  UInt32 currentFetch() const { return mQuery.Current(); }

  // The cursors. First: the first item; Next: the one after the cursor
  // (none stays none); Prev: the one before; Current: the cursor;
  // getCurrent: Next when the cursor is on an item, else First.
  PigmoraItem* FirstExpertColorItem();
  PigmoraItem* NextExpertColorItem();
  PigmoraItem* PrevItem();
  PigmoraItem* CurrentExpertColorItem() const { return mExpertCursor; }
  PigmoraItem* getCurrentExpertColorItem();
  PigmoraItem* FirstPigmoraItem();
  PigmoraItem* NextPigmoraItem();
  PigmoraItem* CurrentPigmoraItem() const { return mPaneCursor; }
  PigmoraItem* getCurrentPigmoraItem();
  // Empties both cursors, so that the next walk starts at the first item.
  void ResetCursors();

  // The next summary line of the expert [pane] items: title and value
  // replaced by the item's name and the name of the option the job gets
  // (PigmoraBIDIItemList::itemSummaryInfo). Items that give no line are
  // passed over; false at the end.
  bool getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& enabled);
  bool getPigmoraPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value, bool& enabled);

  // The expert walk's PostScript, by the size protocol of the items; the
  // next item's unless a size query (no buffer) asks without advance, which
  // leaves the cursor so that the next call hands out the same item. 0 with
  // the cursor empty: the walk is over; 0 with the cursor on an item: that
  // item sends nothing.
  int32_t getPostscriptFeatureData(unsigned char* buffer, int32_t size, bool advance);

  // The name of the server's device link for the current selections of an
  // RGB source [CMYK simulation] item and the output-profile item, in the
  // application's text encoding, in a buffer of this object (one for each
  // kind) that the next call of the same kind overwrites; none when there
  // is none.
  const char* RGBSeparationDeviceLinkExists(PigmoraItem* source, PigmoraItem* output);
  const char* CYMKSimulationDeviceLinkExists(PigmoraItem* source, PigmoraItem* output);

 private:
  friend class ExpertColorFeaturesThread;

  // The built expert items become the expert list and a reported error the
  // error field. On the fetch's thread, inside its gate.
  void Adopt(std::unique_ptr<PigmoraItemList> list, uint32_t error);
  // The item's PostScript in the expert walk.
  int32_t ItemPostScript(PigmoraItem* item, unsigned char* buffer, int32_t size);
  // The next line of a walk over a list, through its cursor function: what
  // the list's job entries send.
  template <typename Next>
  bool NextLine(Next next, PigmoraItemList* list, CFMutableStringRef title, CFMutableStringRef value, bool& enabled);

  std::unique_ptr<PigmoraItemList> mExpertList;
  std::unique_ptr<PigmoraPaneItemList> mPaneList;
  std::string mServerName;
  bool mHasServerName = false;
  VEKPPD* mModel = nullptr;  // not owned
  PigmoraItem* mExpertCursor = nullptr;
  PigmoraItem* mPaneCursor = nullptr;
  PigmoraProgressHandler* mHandler;  // not owned
  uint32_t mError = 0;
  bool mAsync;
  bool mDeviceLinkOption = false;
  // Set when a fetch starts; cleared by its hand-over (after the list and
  // the error, which the dialog's thread may read from then on) or by its
  // stop.
  std::atomic<bool> mAwaitingResult{false};
  BackgroundQuery mQuery{kFetchJoinBound};
  char mRGBLinkName[256] = {};
  char mCMYKLinkName[256] = {};
};
