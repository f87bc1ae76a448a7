/*
 * Builds, saves and tears down the model's four collections. The restoring constructor reads
 * pages, groups and controls from Settings, builds shortcuts over the controls, then
 * ResolveHierarchy links each element to the parent keyword saved with it: scroll panes to pages,
 * roll-downs to scroll panes, controls to roll-downs. The collections never own their elements, so
 * the destructor deletes every page, group and control itself. Save writes the four collections in
 * order and stops at the first failing status.
 */
#include "ppd/PPDXOptionModel.h"

#include <new>

#include "ppd/DisplayOptions.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXShortcuts.h"

namespace {

// The first group of that keyword (exact), when it is of kind Kind.
template <class Kind>
Kind* FindGroupOfKind(const PPDXGroups& groups, const char* keyword) {
  // The exact match is taken first and only then checked for kind, so when the first group of that
  // keyword is of another kind the result is null even if a later group would fit.
  return dynamic_cast<Kind*>(groups.Find(keyword, true));
}

}  // namespace

PPDXOptionModel::PPDXOptionModel()
    : mProperties(new (std::nothrow) PPDXProperties),
      mGroups(new (std::nothrow) PPDXGroups),
      mControls(new (std::nothrow) PPDXControls) {}

PPDXOptionModel::PPDXOptionModel(Settings& settings) {
  // The filter stays at kDisplayAll for every read and for ResolveHierarchy's walks, and is put
  // back when all leaves scope.
  ScopedDisplayOptions all(kDisplayAll);
  mProperties.reset(new (std::nothrow) PPDXProperties(settings));
  mGroups.reset(new (std::nothrow) PPDXGroups(settings));
  mControls.reset(new (std::nothrow) PPDXControls(settings));
  // Shortcuts are built over the controls just read, so they need mControls; without it there are
  // no shortcuts.
  if (mControls) mShortcuts.reset(new (std::nothrow) PPDXShortcuts(settings, mControls.get()));
  // Linking runs only after all three collections are read, because a parent is looked up by
  // keyword across its whole collection.
  ResolveHierarchy();
}

PPDXOptionModel::~PPDXOptionModel() {
  ScopedDisplayOptions all(kDisplayAll);
  // Shortcuts go first, while the controls they were built over still exist.
  mShortcuts.reset();
  if (mProperties) {
    for (PPDXProperty* page = mProperties->First(); page; page = mProperties->Next()) delete page;
  }
  if (mGroups) {
    for (PPDXGroup* group = mGroups->First(); group; group = mGroups->Next()) delete group;
  }
  if (mControls) {
    CNTL_TYPE type;
    for (PPDXControl* c = mControls->First(type); c; c = mControls->Next(type)) delete c;
  }
}

void PPDXOptionModel::SetShortcuts(PPDXShortcuts* shortcuts) { mShortcuts.reset(shortcuts); }

// A null collection is skipped without error; once a step fails, nothing after it is written.
OSStatus PPDXOptionModel::Save(Settings& settings) const {
  ScopedDisplayOptions all(kDisplayAll);
  OSStatus status = noErr;
  if (mProperties && status == noErr) status = mProperties->Save(settings);
  if (mGroups && status == noErr) status = mGroups->Save(settings);
  if (mControls && status == noErr) status = mControls->Save(settings);
  if (mShortcuts && status == noErr) status = mShortcuts->Save(settings);
  return status;
}

void PPDXOptionModel::ResolveHierarchy() {
  if (mProperties) {
    for (PPDXProperty* page = mProperties->First(); page; page = mProperties->Next()) {
      // A saved parent name on a page is dropped unread.
      page->ClearSavedParentName();  // pages have no parent
    }
  }
  if (mGroups) {
    for (PPDXGroup* group = mGroups->First(); group; group = mGroups->Next()) {
      const char* name = group->SavedParentName();
      if (!name) continue;
      if (auto* pane = dynamic_cast<PPDXScrollPane*>(group)) {
        // A scroll pane's parent is a page of that exact keyword; the page also records the pane,
        // so a later pane naming the same page replaces it there.
        PPDXProperty* page = mProperties ? mProperties->Find(name, true) : nullptr;
        if (page) {
          pane->SetParent(page);
          page->SetScrollDown(pane);
        }
      } else if (auto* rollDown = dynamic_cast<PPDXRollDown*>(group)) {
        // A roll-down's parent must be a scroll pane; a keyword naming a group of another kind
        // leaves it unlinked.
        auto* pane = FindGroupOfKind<PPDXScrollPane>(*mGroups, name);
        if (pane) {
          rollDown->SetParent(pane);
          if (pane->RollDowns()) pane->RollDowns()->Add(rollDown);
        }
      }
      // The saved name is cleared whether or not a parent was found, so an unresolved element
      // simply stays without parent.
      group->ClearSavedParentName();
    }
    mGroups->Recount();
  }
  if (mControls) {
    CNTL_TYPE type;
    for (PPDXControl* control = mControls->First(type); control; control = mControls->Next(type)) {
      const char* name = control->SavedParentName();
      if (!name) continue;
      // Controls attach only to roll-downs, and only to ones that have a control list.
      auto* rollDown = mGroups ? FindGroupOfKind<PPDXRollDown>(*mGroups, name) : nullptr;
      if (rollDown && rollDown->Controls()) {
        control->SetParent(rollDown);
        rollDown->Controls()->Add(control);
      }
      control->ClearSavedParentName();
    }
    mControls->Recount();
  }
}
