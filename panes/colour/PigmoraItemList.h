// The lists that hold the colour items, and the settings snapshot.
//
// PigmoraItemList owns its items and finds them by keyword or name; it can
// take a snapshot of the chosen options (PigmoraSettings) that a dialog
// restores on Cancel. PigmoraPPDItemList builds the expert colour items
// from the colour roll-down "TVPigmora" of the option model, keeps a colour
// error code (PigmoraErrors.h) and forwards progress to a handler;
// PigmoraPaneItemList builds the pane's own items from the same roll-down.
// The list built from the print server's values, PigmoraBIDIItemList,
// derives from PigmoraPPDItemList (PigmoraBIDIItemList.h).
//
// A list is filled once, by its constructor; lists are not refilled in use
// (a fresh list is built instead). Names and keywords are compared exactly.
// A list lives on one thread at a time: built on the fetch worker or the
// dialog's thread, used on the dialog's thread once the build has ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PigmoraItem.h"
#include "base/PtrLinkList.h"
#include "platform/types.h"

class PigmoraSettings;
class PPDXControls;
class ProgressHandler;
class VEKPPD;

class PigmoraItemList : public PtrLinkList {
 public:
  PigmoraItemList();
  // Deletes the snapshot, then every item.
  ~PigmoraItemList() override;

  // The first item whose display name [keyword] equals the text; null when
  // none does.
  virtual PigmoraItem* findByItemName(const char* name);
  virtual PigmoraItem* findByKeyword(const char* keyword);
  virtual bool featureIsAvailable(const char* keyword);
  virtual uint32_t getPigmoraErr() = 0;
  virtual bool setToDefaults() = 0;
  virtual bool isValid() { return mValid; }
  // The keyword the items use for a PPD main keyword: here the text itself.
  virtual const char* Keyword(const char* keyword) { return keyword; }
  virtual bool initialize() = 0;

  // Takes a snapshot of the expert items' choices, replacing any earlier
  // one; false when the list is not valid.
  bool saveSettings();
  // Puts the snapshot back (it stays and can be restored again); false
  // without one.
  bool restoreSettings();

  PigmoraItem* firstItem() const { return static_cast<PigmoraItem*>(First()); }
  PigmoraItem* lastItem() const { return static_cast<PigmoraItem*>(Last()); }

 protected:
  // Appends the item with its keyword index; false (and the item deleted)
  // for null or when it cannot be added.
  bool append(PigmoraItem* item, int16_t keywordIndex);

  bool mValid = false;

 private:
  std::unique_ptr<PigmoraSettings> mSnapshot;
};

class PigmoraPPDItemList : public PigmoraItemList {
 public:
  // Keeps the model and the handler (not owned; both outlive the list).
  // With a model the keyword index is made ready, and with build the
  // expert items are built (valid := the build's result).
  PigmoraPPDItemList(VEKPPD* model, bool build, ProgressHandler* handler);
  ~PigmoraPPDItemList() override;

  uint32_t getPigmoraErr() override { return mError; }
  // Every item back to its default value; true.
  bool setToDefaults() override;
  // Appends an item for every pop-up of the roll-down whose keyword is an
  // expert colour keyword (1..16), in PPD order. True when at least one was
  // made (error 0), else error 6; error 20, false, when memory runs out.
  bool initialize() override;
  // Keeps the model and empties the list.
  virtual void setPPD(VEKPPD* model);
  virtual bool rebuildFeatureList() { return initialize(); }
  virtual void resetFeatureList();
  // The handler's progress calls (the text's length with it); 0 without a
  // handler, 1001 once the user has cancelled.
  virtual OSStatus initializeProgress();
  virtual OSStatus updateProgress(uint32_t code, const char* text);
  virtual OSStatus startProgress(uint32_t code, const char* text);
  virtual OSStatus endProgress(uint32_t code, const char* text);
  virtual OSStatus reportError(uint32_t error, uint32_t code, const char* text);
  virtual void setPigmoraErr(uint32_t error) { mError = error; }

  // The controls of the colour roll-down; null with error 2 (no model), 16
  // (no group collection) or 6 (no roll-down "TVPigmora").
  PPDXControls* getPPDControlList();
  // The same for a model, with the error in error (0 when found); reports
  // nothing.
  static PPDXControls* ColourControls(VEKPPD* model, uint32_t& error);
  VEKPPD* getModel() const { return mModel; }
  ProgressHandler* getProgressHandler() const { return mHandler; }

  // A cursor over the items: the first item, then the one after the last
  // handed out (null stays null).
  PigmoraItem* getFirstFeature();
  PigmoraItem* getNextFeature();

 protected:
  VEKPPD* mModel;  // not owned
  uint32_t mError = 0;
  ProgressHandler* mHandler;  // not owned
  PigmoraItem* mCursor = nullptr;
};

class PigmoraPaneItemList : public PigmoraPPDItemList {
 public:
  // Builds the pane's items (valid := the build's result).
  explicit PigmoraPaneItemList(VEKPPD* model);

  // The roll-down's controls that are neither expert colour keywords, nor
  // the colour mode, nor server-fed: all pop-ups, then all booleans, each
  // in PPD order, hidden and parentless ones too. True when at least one
  // item was made.
  bool initialize() override;
};

// The chosen option of each expert item of a list, kept by item: two items
// of one keyword index (a server-fed item and its plain twin's item in
// server mode) each keep their own.
class PigmoraSettings {
 public:
  // Takes the snapshot of the list.
  explicit PigmoraSettings(PigmoraItemList* list);

  // False for no list or an invalid one; otherwise records every item whose
  // keyword index is 1..16 with its selected option's keyword.
  bool save(PigmoraItemList* list);
  // False when no snapshot was taken or for no list. Every recorded item
  // gets its recorded option back; an option that no longer exists gives
  // the item its default, so that no stale choice stays with the item.
  bool restore(PigmoraItemList* list);
  bool isSaved() const { return mSaved; }

 private:
  struct Record {
    PigmoraItem* item;  // not owned
    bool hasKeyword;
    std::string keyword;
  };
  const Record* find(const PigmoraItem* item) const;

  std::vector<Record> mRecords;
  bool mSaved = false;
};

// Whether a main keyword is a server-fed one: longer than "Bidi" and ending
// with it.
bool isBidiKeyword(const char* keyword);
inline constexpr const char* kBidiKeyword = "Bidi";
