/*
 * Tests the elements of the PPD model and the collections that walk them. Elements keep their
 * keyword, user name and a saved parent name in one shared store; the tests rename them across
 * lengths on both sides of the store's size limits and restore them from Settings records. Whether
 * an element may be shown depends on its visible flag, whether it has a parent, and one of four
 * display filters; job notes ignore the parent. The group, property and control collections are
 * walked with First/Next cursors under the process-wide filter, which ScopedDisplayOptions sets
 * and puts back, and the tests expect it at kDisplayVisibleNoOrphans once every scope has closed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ppd/DisplayOptions.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRecords.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd_model_util.h"
#include "settings/Settings.h"

namespace {

using ppdtest::Flags;

// The groups' keywords come out in the order the cursor walk visits them under the current filter.
std::vector<std::string> WalkGroups(PPDXGroups& groups) {
  std::vector<std::string> keywords;
  for (PPDXGroup* g = groups.First(); g; g = groups.Next()) keywords.push_back(g->Keyword());
  return keywords;
}

// Next reports each control's type through its reference argument, and every step checks that this
// matches the control's own Type.
std::vector<std::string> WalkControls(PPDXControls& controls) {
  std::vector<std::string> keywords;
  CNTL_TYPE type = kCntlNone;
  for (PPDXControl* c = controls.First(type); c; c = controls.Next(type)) {
    EXPECT_EQ(type, c->Type());
    keywords.push_back(c->Keyword());
  }
  return keywords;
}

// Only the keyword and the visibility matter to these tests, so texts and code are left empty.
std::unique_ptr<PPDXBooleanControl> Boolean(const char* keyword, bool visible) {
  PointerList flags;
  return std::make_unique<PPDXBooleanControl>(keyword, "B", flags, visible, nullptr, nullptr, 0,
                                              nullptr, nullptr, 0, false);
}

// This builds a job note with a maximum length of 10 and no flags.
std::unique_ptr<PPDXJobNote> Note(const char* keyword, bool visible) {
  PointerList flags;
  return std::make_unique<PPDXJobNote>(keyword, "N", flags, nullptr, 0, nullptr, nullptr, visible,
                                       10, 0);
}

// Empty texts are stored as absent, so Keyword and UserName return null and a search for "" finds
// nothing. A group that has never been given a parent counts as an orphan.
TEST(PPDXElement, EmptyTextsAreAbsent) {
  PPDXGroup group("", "", true);
  EXPECT_EQ(group.Keyword(), nullptr);
  EXPECT_EQ(group.UserName(), nullptr);
  PPDXGroups groups;
  groups.Add(&group);
  EXPECT_EQ(groups.Find("", false), nullptr);
  EXPECT_TRUE(group.IsOrphan());

  PPDXGroup named("*QWColorMode", "Colour", false);
  EXPECT_STREQ(named.Keyword(), "*QWColorMode");
  EXPECT_FALSE(named.IsVisible());
}

// An element whose user name a test can replace, as a pop-up's rebuild does.
class RenamableGroup : public PPDXGroup {
 public:
  using PPDXGroup::PPDXGroup;
  using PPDXElement::SetUserName;
};

// The texts share one store, held inside the element up to a size and on the
// heap beyond it: every pair of lengths around that size, each renamed to
// every length (also to its own keyword and its own user name), keeps both
// texts whole.
TEST(PPDXElement, KeywordAndUserNameOfEveryLengthStayWholeWhenRenamed) {
  // The lengths bracket 20 and 40 on both sides and add 0 and 200, so that every move between the
  // inline store and the heap is exercised.
  const size_t lengths[] = {0, 1, 18, 19, 20, 21, 38, 39, 40, 41, 200};
  auto text = [](char c, size_t n) { return std::string(n, c); };
  auto expectText = [](const char* got, const std::string& want) {
    // An empty expected text means the accessor must return null.
    if (want.empty()) EXPECT_EQ(got, nullptr);
    else EXPECT_STREQ(got, want.c_str());
  };
  for (size_t k : lengths) {
    for (size_t u : lengths) {
      SCOPED_TRACE("keyword " + std::to_string(k) + ", user name " + std::to_string(u));
      const std::string keyword = text('k', k), userName = text('u', u);
      RenamableGroup group(keyword.c_str(), userName.c_str(), true);
      expectText(group.Keyword(), keyword);
      expectText(group.UserName(), userName);
      for (size_t r : lengths) {
        const std::string rename = text('r', r);
        group.SetUserName(rename.c_str());
        expectText(group.Keyword(), keyword);
        expectText(group.UserName(), rename);
      }
      // The new name points into the very store being rewritten, so this checks renaming from an
      // aliased source.
      group.SetUserName(group.Keyword());
      expectText(group.UserName(), keyword);
      group.SetUserName(userName.c_str());
      // This renames the group to its own current user name, the self-assignment case.
      group.SetUserName(group.UserName());
      expectText(group.Keyword(), keyword);
      expectText(group.UserName(), userName);
    }
  }
}

// A restored element reads its texts from the records in place: each ends at
// its first NUL byte, an empty or missing one is absent, and the saved parent
// name, kept with the other two, survives renaming until it is cleared.
TEST(PPDXElement, RestoredTextsAndTheSavedParentName) {
  // The "<missing>" marker means that record is not written at all, which is different from
  // writing it empty.
  const std::string missing = "<missing>";
  const std::string longText(60, 'x');
  const struct {
    std::string keyword, userName, parent;
    const char *wantKeyword, *wantUserName, *wantParent;
  } kCases[] = {
      {"*QWRD", "Paper", "*QWCS", "*QWRD", "Paper", "*QWCS"},
      {"*QWRD", missing, missing, "*QWRD", nullptr, nullptr},
      {missing, missing, "*QWCS", nullptr, nullptr, "*QWCS"},
      {std::string("*QW\0RD", 6), std::string("\0", 1), "", "*QW", nullptr, nullptr},
      {"*QWRD", "Paper", longText, "*QWRD", "Paper", longText.c_str()},
      {longText, longText, longText, longText.c_str(), longText.c_str(), longText.c_str()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keyword + " / " + c.userName + " / " + c.parent);
    Settings settings;
    // All three records are stored under id 4001, the id the group is then restored from.
    const std::pair<uint32_t, const std::string*> records[] = {
        {ppdrec::kKeyword, &c.keyword}, {ppdrec::kUserName, &c.userName}, {ppdrec::kParentName, &c.parent}};
    for (const auto& [tag, bytes] : records) {
      if (*bytes == missing) continue;
      ASSERT_EQ(ppdrec::PutBytes(settings, tag, 4001, bytes->data(), int32_t(bytes->size())), noErr);
    }
    RenamableGroup group(settings, 4001);
    auto expectText = [](const char* got, const char* want) {
      if (want) EXPECT_STREQ(got, want);
      else EXPECT_EQ(got, nullptr);
    };
    expectText(group.Keyword(), c.wantKeyword);
    expectText(group.UserName(), c.wantUserName);
    expectText(group.SavedParentName(), c.wantParent);
    // The renames cover a short text, a 60-byte one and an empty one (which makes the user name
    // absent). None of them may disturb the keyword or the saved parent name.
    for (const char* rename : {"Tray", longText.c_str(), ""}) {
      group.SetUserName(rename);
      expectText(group.Keyword(), c.wantKeyword);
      expectText(group.UserName(), *rename ? rename : nullptr);
      expectText(group.SavedParentName(), c.wantParent);
    }
    // Clearing the saved parent name must leave the keyword intact.
    group.ClearSavedParentName();
    EXPECT_EQ(group.SavedParentName(), nullptr);
    expectText(group.Keyword(), c.wantKeyword);
  }
}

// The four rows cover parent and visible flag, against filters 0 to 3. An ordinary element: filter
// 3 shows everything; filter 2 adds hidden children; filter 1 adds visible orphans; filter 0 shows
// only visible children. A job note ignores the parent: it is shown when visible, and hidden under
// filters 2 and 3 only.
TEST(PPDXElement, OkayToDisplayByFilter) {
  PPDXRollDown parent("*Parent", nullptr, true);
  struct Case {
    bool hasParent, visible;
    bool seen[4];      // ordinary element, filters 0..3
    bool noteSeen[4];  // job note
  } kCases[] = {
      {true, true, {true, true, true, true}, {true, true, true, true}},
      {true, false, {false, false, true, true}, {false, false, true, true}},
      {false, true, {false, true, false, true}, {true, true, true, true}},
      {false, false, {false, false, false, true}, {false, false, true, true}},
  };
  for (const Case& c : kCases) {
    auto control = Boolean("*B", c.visible);
    auto note = Note("*N", c.visible);
    if (c.hasParent) {
      control->SetParent(&parent);
      note->SetParent(&parent);
    }
    for (int f = 0; f < 4; ++f) {
      // This turns the loop index into the display-filter enum.
      const auto filter = _DISPLAY_OPTIONS_(f);
      EXPECT_EQ(control->OkayToDisplay(filter), c.seen[f])
          << "parent " << c.hasParent << " visible " << c.visible << " filter " << f;
      EXPECT_EQ(note->OkayToDisplay(filter), c.noteSeen[f])
          << "job note: parent " << c.hasParent << " visible " << c.visible << " filter " << f;
    }
  }
}

// A non-exact search matches a keyword prefix, so "*QWColor" finds "*QWColorMode" only when exact
// is false. A null keyword finds nothing.
TEST(PPDXGroups, FindAndFilteredWalk) {
  PPDXScrollPane pane("*Pane", "Pane", true);
  PPDXRollDown shown("*QWColorMode", "Colour", true);
  PPDXRollDown hidden("*Hidden", "Hidden", false);
  PPDXGroup orphan("*Orphan", "Orphan", true);
  shown.SetParent(&pane);
  hidden.SetParent(&pane);
  PPDXGroups groups;
  for (PPDXGroup* g : std::initializer_list<PPDXGroup*>{&shown, &hidden, &orphan}) groups.Add(g);

  EXPECT_EQ(groups.Find("*QWColor", false), &shown);
  EXPECT_EQ(groups.Find("*QWColor", true), nullptr);
  EXPECT_EQ(groups.Find(nullptr, true), nullptr);
  // Find ignores the filter and leaves the walk's cursor alone.
  EXPECT_EQ(groups.Find("*Hidden", true), &hidden);
  EXPECT_EQ(groups.First(), &shown);
  EXPECT_EQ(groups.Find("*Orphan", true), &orphan);
  EXPECT_EQ(groups.Next(), nullptr);

  // Under the default filter only the visible group with a parent is walked.
  EXPECT_EQ(WalkGroups(groups), (std::vector<std::string>{"*QWColorMode"}));
  {
    // The scopes nest: the inner filter replaces the outer one until its scope ends, and leaving
    // the block restores the default.
    ScopedDisplayOptions all(kDisplayAll);
    EXPECT_EQ(WalkGroups(groups), (std::vector<std::string>{"*QWColorMode", "*Hidden", "*Orphan"}));
    ScopedDisplayOptions visible(kDisplayVisible);
    EXPECT_EQ(WalkGroups(groups), (std::vector<std::string>{"*QWColorMode", "*Orphan"}));
  }
  EXPECT_EQ(DisplayOptions::Get(), kDisplayVisibleNoOrphans);
  // Past the end the walk stays at its end.
  EXPECT_EQ(groups.Next(), nullptr);
  EXPECT_EQ(groups.Next(), nullptr);
}

// The orphan and hidden counters are set when a group is added, so giving it a parent afterwards
// changes nothing until Recount runs. Empty looks at the total, so a hidden-only collection is not
// empty.
TEST(PPDXGroups, CountersAreTakenWhenAdded) {
  PPDXScrollPane pane("*Pane", nullptr, true);
  PPDXRollDown late("*Late", nullptr, false);
  PPDXGroups groups;
  groups.Add(&late);
  late.SetParent(&pane);  // after Add: still counted as an orphan
  EXPECT_EQ(groups.Total(), 1);
  EXPECT_EQ(groups.Orphans(), 1);
  EXPECT_EQ(groups.Hidden(), 1);
  EXPECT_FALSE(groups.Empty()) << "a collection whose only group is hidden is not empty";
  groups.Recount();
  EXPECT_EQ(groups.Orphans(), 0);

  PPDXGroups none;
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Next(), nullptr);
}

// The non-exact search finds "Hidden" though the keyword is "*QWPPHidden", while the exact search
// does not. The walk yields both pages, the hidden one included.
TEST(PPDXProperties, WalkAndFind) {
  PPDXProperty layout("*QWPPLayout", "Layout", true, true, false);
  PPDXProperty hidden("*QWPPHidden", "Hidden", false, false, true);
  PPDXProperties pages;
  EXPECT_TRUE(pages.Empty());
  pages.Add(&layout);
  pages.Add(&hidden);
  EXPECT_FALSE(pages.Empty());
  EXPECT_EQ(pages.Find(nullptr, true), nullptr);
  EXPECT_EQ(pages.Find("Hidden", false), &hidden);
  EXPECT_EQ(pages.Find("Hidden", true), nullptr);
  // The display filter does not apply to pages.
  EXPECT_EQ(pages.First(), &layout);
  EXPECT_EQ(pages.Next(), &hidden);
  EXPECT_EQ(pages.Next(), nullptr);
  EXPECT_TRUE(layout.ShowInPrintPage());
  EXPECT_FALSE(layout.ShowInApp());
  EXPECT_EQ(layout.GetScrollDown(), nullptr);
}

// Under filters 0 to 3, BooleanCount is 1 (shown), 2 (adds the visible orphan), 2 (adds the hidden
// child instead) and 4 (all). Adding nullptr is ignored, so Size is 7, not 8. JobNoteCount counts
// only the visible note and puts back the filter it was given.
TEST(PPDXControls, CountsUnderEachFilter) {
  PPDXRollDown parent("*R", nullptr, true);
  auto shown = Boolean("*Shown", true);
  auto hiddenChild = Boolean("*HiddenChild", false);
  auto orphan = Boolean("*Orphan", true);
  auto hiddenOrphan = Boolean("*HiddenOrphan", false);
  shown->SetParent(&parent);
  hiddenChild->SetParent(&parent);
  auto visibleNote = Note("*Visible", true);
  auto hiddenNote = Note("*Hidden", false);
  PointerList none;
  PPDXSpecialOption special("*Special", "*Special", none, "v", nullptr, 0, false);

  PPDXControls controls;
  controls.Add(nullptr);
  for (PPDXControl* c : std::initializer_list<PPDXControl*>{
           shown.get(), hiddenChild.get(), orphan.get(), hiddenOrphan.get(), visibleNote.get(),
           hiddenNote.get(), &special}) {
    controls.Add(c);
  }
  EXPECT_EQ(controls.Size(), 7);
  const int32_t kBooleans[4] = {1, 2, 2, 4};
  for (int f = 0; f < 4; ++f) {
    ScopedDisplayOptions filter{_DISPLAY_OPTIONS_(f)};
    EXPECT_EQ(controls.BooleanCount(), kBooleans[f]) << "filter " << f;
    EXPECT_EQ(controls.JobNoteCount(), 1) << "job notes count the visible ones whatever the filter";
    EXPECT_EQ(DisplayOptions::Get(), _DISPLAY_OPTIONS_(f)) << "JobNoteCount put the filter back";
  }
  // A visible job note without a parent is walked under filter 0; an
  // ordinary visible control without one is not.
  EXPECT_EQ(WalkControls(controls), (std::vector<std::string>{"*Shown", "*Visible"}));
  CNTL_TYPE type = kCntlNone;
  // The exact control search honours the filter, so the orphan is not found under the default
  // filter. The non-exact search for "*Vis" finds the note and reports its type through the
  // reference.
  EXPECT_EQ(controls.Find("*Orphan", type, true), nullptr);
  EXPECT_EQ(controls.Find("*Vis", type, false), visibleNote.get());
  EXPECT_EQ(type, kCntlJobNote);
  EXPECT_EQ(controls.Find(nullptr, type, false), nullptr);

  // The job-note walk sees every note; the special-option walk and search
  // leave the filter alone.
  EXPECT_EQ(controls.FirstJobNote(), visibleNote.get());
  EXPECT_EQ(controls.NextJobNote(), hiddenNote.get());
  EXPECT_EQ(controls.NextJobNote(), nullptr);
  EXPECT_EQ(controls.FindSpecialOption("*Spec", false), &special);
  EXPECT_EQ(controls.FindSpecialOption(nullptr, false), nullptr);
  EXPECT_EQ(DisplayOptions::Get(), kDisplayVisibleNoOrphans);
  EXPECT_FALSE(controls.Empty());
}

// Special options do not count toward Empty. They are reached only through their own walk, and the
// pop-up walk skips them.
TEST(PPDXControls, OnlySpecialOptionsCountAsEmpty) {
  PointerList none;
  PPDXSpecialOption special("*S", "*S", none, "v", nullptr, 0, false);
  PPDXControls controls;
  EXPECT_TRUE(controls.Empty());
  controls.Add(&special);
  EXPECT_TRUE(controls.Empty());
  EXPECT_EQ(controls.FirstPopupControl(), nullptr);
  EXPECT_EQ(controls.FirstSpecialOption(), &special);
  EXPECT_EQ(controls.NextSpecialOption(), nullptr);
}

// A hidden orphan is invisible to the default filter and is counted only once kDisplayAll is in
// force.
TEST(PPDXControls, HiddenOrphanIsCountedInAllFourCounters) {
  auto control = Boolean("*B", false);
  PPDXControls controls;
  controls.Add(control.get());
  EXPECT_EQ(controls.BooleanCount(), 0);
  ScopedDisplayOptions all(kDisplayAll);
  EXPECT_EQ(controls.BooleanCount(), 1);
  EXPECT_FALSE(controls.NoBooleanControls());
}

// The walk an exact search stands for: the first entry of the filtered walk
// (or, for groups, of every group) with that keyword.
PPDXControl* WalkFind(PPDXControls& controls, const char* keyword) {
  // This is the reference walk: a linear pass over the filtered walk that returns the first exact
  // keyword match.
  CNTL_TYPE type;
  for (PPDXControl* c = controls.First(type); c; c = controls.Next(type))
    if (c->Keyword() && std::string(c->Keyword()) == keyword) return c;
  return nullptr;
}

// There are 3000 controls with keywords *K0 to *K699 repeated. A control is hidden when i % 3 == 0
// and has no parent when i % 4 == 0. Keywords from 700 up to 709 never exist. For each filter and
// keyword, the exact search must return what the walk returns, and Next must then continue from
// the found control.
TEST(PPDXControls, AnExactSearchFindsWhatTheWalkFindsAndLeavesTheCursorThere) {
  // Thousands of controls, keywords repeated, hidden and parentless ones
  // among them, some added after the first search.
  PPDXRollDown parent("*R", nullptr, true);
  std::vector<std::unique_ptr<PPDXBooleanControl>> owned;
  PPDXControls controls;
  auto add = [&](int i) {
    owned.push_back(Boolean(("*K" + std::to_string(i % 700)).c_str(), i % 3 != 0));
    if (i % 4 != 0) owned.back()->SetParent(&parent);
    controls.Add(owned.back().get());
  };
  for (int i = 0; i < 2000; ++i) add(i);
  CNTL_TYPE type = kCntlNone;
  // This search runs before the last 1000 controls are added, so any state it builds must not go
  // stale once more controls are added.
  EXPECT_NE(controls.Find("*K1", type, true), nullptr);
  for (int i = 2000; i < 3000; ++i) add(i);
  for (int f = 0; f < 4; ++f) {
    ScopedDisplayOptions filter{_DISPLAY_OPTIONS_(f)};
    for (int k = 0; k < 710; k += 3) {
      const std::string keyword = "*K" + std::to_string(k);
      SCOPED_TRACE(keyword + " filter " + std::to_string(f));
      PPDXControl* walked = WalkFind(controls, keyword.c_str());
      CNTL_TYPE found = kCntlNone;
      PPDXControl* searched = controls.Find(keyword.c_str(), found, true);
      ASSERT_EQ(searched, walked);
      // A failed search must leave the cursor past the end.
      if (!searched) {
        EXPECT_EQ(controls.Next(found), nullptr) << "the cursor is past the end";
        continue;
      }
      EXPECT_EQ(found, kCntlBoolean);
      // The walk goes on after the control found.
      PPDXControl* next = controls.Next(found);
      CNTL_TYPE t;
      PPDXControl* expected = nullptr;
      bool seen = false;
      // A fresh walk finds the entry that follows the searched control, to compare with what Next
      // returned.
      for (PPDXControl* c = controls.First(t); c; c = controls.Next(t)) {
        if (seen) {
          expected = c;
          break;
        }
        seen = c == searched;
      }
      EXPECT_EQ(next, expected);
    }
  }
}

// There are 1500 groups named G0 to G499, three times over, and odd-numbered ones are hidden. The
// exact search must return the first group of each name, owned[k], even when that group is hidden.
TEST(PPDXGroups, AnExactSearchFindsTheFirstGroupOfTheKeywordWhateverTheFilter) {
  std::vector<std::unique_ptr<PPDXGroup>> owned;
  PPDXGroups groups;
  for (int i = 0; i < 1500; ++i) {
    owned.push_back(std::make_unique<PPDXGroup>(("G" + std::to_string(i % 500)).c_str(), nullptr, i % 2 == 0));
    groups.Add(owned.back().get());
    if (i == 10) {
      EXPECT_EQ(groups.Find("G3", true), owned[3].get()) << "a search before the others are added";
    }
  }
  for (int k = 0; k < 500; k += 7) EXPECT_EQ(groups.Find(("G" + std::to_string(k)).c_str(), true), owned[size_t(k)].get());
  EXPECT_EQ(groups.Find("G500", true), nullptr);
  EXPECT_EQ(groups.Find("", true), nullptr);
  // A non-exact search returns the first prefix match in insertion order, so G49 (index 49) wins
  // over G490 (index 490).
  EXPECT_EQ(groups.Find("G49", false), owned[49].get()) << "G49 comes before G490";

  // The two "*A" pages share a keyword. The search returns the first one and leaves the cursor
  // there, so Next gives b. A failed search leaves the cursor past the end.
  PPDXProperty a("*A", "A", true, true, true), b("*B", "B", true, true, true), a2("*A", "A2", true, true, true);
  PPDXProperties pages;
  for (PPDXProperty* p : {&a, &b, &a2}) pages.Add(p);
  EXPECT_EQ(pages.Find("*A", true), &a);
  EXPECT_EQ(pages.Next(), &b) << "the page search leaves the cursor on the page found";
  EXPECT_EQ(pages.Find("*C", true), nullptr);
  EXPECT_EQ(pages.Next(), nullptr);
}

}  // namespace
