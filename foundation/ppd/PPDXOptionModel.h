// PPDXOptionModel: the option model of one document: its property pages,
// groups (of every kind), controls and shortcuts. It owns the four
// collections and every page, group and control in them (the collections
// themselves never own their elements), and deletes them together.
//
// The document (VEKPPD) holds one: the parser fills a new empty model, the
// restoring constructor rebuilds one from a saved record. Saving and
// rebuilding run with the display filter at kDisplayAll and put back the
// value they found. Used on the dialog's thread.
#pragma once

#include <memory>

#include "platform/types.h"

class PPDXControls;
class PPDXGroups;
class PPDXProperties;
class PPDXShortcuts;
class Settings;

class PPDXOptionModel {
 public:
  // Empty collections and no shortcuts; not Valid() when a collection could
  // not be allocated.
  PPDXOptionModel();
  // Rebuilds pages, groups, controls and shortcuts from their records, then
  // links every element to the parent whose keyword was saved with it.
  // Special options, non-pop-up shortcuts and cached PostScript are not in
  // the record and do not come back.
  explicit PPDXOptionModel(Settings& settings);
  ~PPDXOptionModel();
  PPDXOptionModel(const PPDXOptionModel&) = delete;
  PPDXOptionModel& operator=(const PPDXOptionModel&) = delete;

  bool Valid() const { return mProperties && mGroups && mControls; }

  // The collections, owned by the model (null only when allocation failed).
  PPDXProperties* GetProperties() const { return mProperties.get(); }
  PPDXGroups* GetGroups() const { return mGroups.get(); }
  PPDXControls* GetControls() const { return mControls.get(); }
  // The shortcuts, null until set.
  PPDXShortcuts* GetShortcuts() const { return mShortcuts.get(); }
  // Takes over the shortcuts (built over this model's controls).
  void SetShortcuts(PPDXShortcuts* shortcuts);

  // Writes pages, groups, controls and shortcuts (each only while everything
  // before succeeded) after the document's header records. Returns the
  // first failing status, kLayoutLimitErr when the model exceeds the saved
  // layout's limits, or 0.
  OSStatus Save(Settings& settings) const;

 private:
  void ResolveHierarchy();

  std::unique_ptr<PPDXProperties> mProperties;
  std::unique_ptr<PPDXGroups> mGroups;
  std::unique_ptr<PPDXControls> mControls;
  std::unique_ptr<PPDXShortcuts> mShortcuts;
};
