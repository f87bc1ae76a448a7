/*
 * Checks that an option model, and each kind of element in it, comes back the same after it is
 * saved into a Settings store, flattened to bytes and read back. SampleModel builds a model with
 * pages, panes, roll-downs, plain groups, every control kind and shortcuts, linked both ways as
 * the parser links them. Describe turns everything a saved model keeps into text, so an original
 * and its rebuild can be compared as strings. Other tests pin the record layout, keep secret note
 * text out of the store, check that Restore reloads only the choices and that layout limits are
 * refused before anything is written, and feed forged records to the rebuild. Several checks
 * depend on the global DisplayOptions filter, so each test either scopes it or sets it and checks
 * that it was put back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ppd/DisplayOptions.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXOptionModel.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXRecords.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/PSBlock.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"
#include "settings_test_util.h"
#include "ppd_model_util.h"

namespace {

using namespace ppdrec;
using ppdtest::Block;
using ppdtest::Flags;
using ppdtest::Item;
using ppdtest::PS;
using ppdtest::SelectedFlags;

using settingstest::Record;

// The flattened form of a store, and a fresh store read back from it: the
// way the job ticket carries a model.
std::string Flatten(Settings& settings) {
  CFDataStream stream;
  // Save writes the whole store into the stream; the bytes are then copied into a std::string so
  // the tests can search the raw store for text.
  EXPECT_EQ(settings.Save(&stream), noErr);
  CFDataRef data = stream.getData();
  // The length comes from the CFData and not from a terminator, so records that hold zero bytes
  // survive the copy.
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

std::unique_ptr<Settings> ReadBack(const std::string& flat) {
  // CFDataCreate copies the string's bytes, so the data does not depend on flat staying alive.
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(flat.data()),
                                CFIndex(flat.size()));
  CFDataStream stream(data);
  CFRelease(data);
  auto settings = std::make_unique<Settings>();
  // A failed Read is only a non-fatal failure here, and whatever was read is still returned for
  // the rebuild to work on.
  EXPECT_EQ(settings->Read(&stream, 0), noErr);
  return settings;
}

// A model with every kind of element, linked as the parser links them.
struct SampleModel {
  // The model holds every element; paper and duplex below point at two of its controls so tests
  // can reach them without a lookup.
  PPDXOptionModel model;
  PPDXPopupControl* paper = nullptr;
  PPDXBooleanControl* duplex = nullptr;

  // The visible page gets the scroll pane, and the pane gets two roll-downs. The plain group and
  // the installable roll-down hang under nothing, so the model also holds groups outside that
  // hierarchy.
  SampleModel() {
    auto* page = new PPDXProperty("*QWPPLayout", "Layout", true, true, false);
    auto* hiddenPage = new PPDXProperty("*QWPPHidden", nullptr, false, false, true);
    model.GetProperties()->Add(page);
    model.GetProperties()->Add(hiddenPage);

    auto* pane = new PPDXScrollPane("*QWCSLayout", "Layout pane", true);
    // The link is made in both directions: the pane names the page as its parent, and the page
    // names the pane as its scroll-down. Describe prints both sides.
    pane->SetParent(page);
    page->SetScrollDown(pane);
    auto* roll = new PPDXRollDown("*QWRDPaper", "Paper", true);
    auto* hiddenRoll = new PPDXRollDown("*QWRDHidden", "Hidden", false);
    auto* plain = new PPDXGroup("*QWPlain", "Plain", true);
    auto* installable = new PPDXRollDown("InstallableOptions", "Installable", true);
    // Only these two roll-downs go under the pane; the hidden one later holds the password note.
    for (PPDXRollDown* r : {roll, hiddenRoll}) {
      r->SetParent(pane);
      pane->RollDowns()->Add(r);
    }
    // The order of this list fixes the groups' entry ids. The forged-record test relies on it:
    // EntryId(kTagGroups, 0) is the pane and EntryId(kTagGroups, 1) is the Paper roll-down.
    for (PPDXGroup* g : std::initializer_list<PPDXGroup*>{pane, roll, hiddenRoll, plain, installable}) {
      model.GetGroups()->Add(g);
    }

    PointerList flags;
    duplex = new PPDXBooleanControl("*QWDuplex", "Duplex", Flags(flags, {"A", "B"}), true,
                                    new CString("On"), Block("true\n"), 5, nullptr, Block("false\n"),
                                    6, false);
    // Duplex is on when saved; RestoreReloadsOnlyTheChoices turns it off and expects Restore to
    // bring this state back.
    duplex->SetValue(true);
    PointerList items;
    items.PushBack(Item("A4", "A4", "a4\n"));
    items.PushBack(Item("Letter", "Letter", "", true));
    items.PushBack(Item("Legal", nullptr, "legal\n"));
    paper = new PPDXPopupControl("*QWPaper", "Paper", flags, true, false, items, new CString("A4"));
    // Letter, the second item, becomes the choice while A4 stays the default keyword. After a
    // restore the tests expect value 2 and Letter as the current item.
    paper->SetKeywordSelect("Letter", true);
    PointerList none;
    // A pop-up with no items and no default: its shortcut keyword is still saved, and it saves no
    // item count.
    auto* empty = new PPDXPopupControl("*QWEmpty", "Empty", none, true, true, none, nullptr);
    // Going by the record test below, the numbers after the PostScript give minimum 10, maximum
    // 30, increment 2 and default 18.
    auto* range = new PPDXRangeControl("*QWGamma", "Gamma", flags, Block("<</G <g>>>\n"), 11, 10, 30,
                                       2, 18, true);
    // A value of 24 differs from the default of 18, so a restore that falls back to the default
    // would be caught.
    range->SetValue(24);
    auto* note = new PPDXJobNote("*QWNotes1", "Account", Flags(flags, {"Hidden"}), Block("(<t>) x\n"),
                                 8, new CString("0000"), "ISOLatin1", true, 8,
                                 kJNFlagNumeric | kJNFlagRequired);
    // Not secret: "1234" must appear in the flattened store, unlike the password's text.
    note->SetNotes("1234");
    note->SetNotesOnValue(true);
    // kJNFlagPassword makes this note secret, so its text "secret" must never reach the store and
    // comes back null.
    auto* password = new PPDXJobNote("*QWPass", "Password", none, nullptr, 0, nullptr, "ISOLatin1",
                                     true, 12, kJNFlagPassword | kJNFlagAlpha);
    password->SetNotes("secret");
    auto* hidden = new PPDXBooleanControl("*QWHidden", nullptr, none, false, nullptr, nullptr, 0,
                                          nullptr, nullptr, 0, true);
    // A range control under no group; the forged-record test gives it a plain group as parent and
    // expects it to stay an orphan.
    auto* inPlain = new PPDXRangeControl("*QWInPlain", nullptr, none, nullptr, 0, 0, 9, 1, 4, true);
    auto* special = new PPDXSpecialOption("*QWSpecial", "*QWSpecial", none, "value", Block("sp"), 2,
                                          false);
    // Only these four controls hang under the Paper roll-down; empty, hidden, inPlain and special
    // have no parent.
    for (PPDXControl* c : std::initializer_list<PPDXControl*>{duplex, paper, range, note}) {
      c->SetParent(roll);
      roll->Controls()->Add(c);
    }
    // The password sits under the hidden roll-down, so it is filtered out unless the display
    // filter shows hidden elements.
    password->SetParent(hiddenRoll);
    hiddenRoll->Controls()->Add(password);
    // The order of this list fixes each control's entry id: duplex is 5001, paper 5002, gamma 5004
    // and the note 5005 in the restore test, and EntryId(kTagControls, 1) is paper. Special comes
    // last and is counted in the saved total of 9, but it is not rebuilt.
    for (PPDXControl* c : std::initializer_list<PPDXControl*>{duplex, paper, empty, range, note,
                                                              password, hidden, inPlain, special}) {
      model.GetControls()->Add(c);
    }
    // The boolean duplex is mixed in among the pop-ups. ShortcutsKeepTheirPopups shows that it is
    // counted when saved but gets no keyword record, so only two entries come back.
    PointerList shortcuts;
    shortcuts.PushBack(paper);
    shortcuts.PushBack(duplex);
    shortcuts.PushBack(empty);
    model.SetShortcuts(new PPDXShortcuts(shortcuts));
  }
};

// Everything a saved model keeps, as text, walked with every element seen.
std::string Describe(PPDXOptionModel& model) {
  // The display filter is widened to kDisplayAll for the walk, so hidden and orphan elements are
  // described too.
  ScopedDisplayOptions all(kDisplayAll);
  std::ostringstream out;
  // Prints keyword, user name, visibility and the parent's keyword, using '-' for any null, so the
  // links between elements are part of the comparison.
  auto element = [&](PPDXElement& e) {
    out << (e.Keyword() ? e.Keyword() : "-") << " '" << (e.UserName() ? e.UserName() : "-") << "' "
        << (e.IsVisible() ? "visible" : "hidden") << " parent "
        << (e.GetParent() && e.GetParent()->Keyword() ? e.GetParent()->Keyword() : "-");
  };
  for (PPDXProperty* p = model.GetProperties()->First(); p; p = model.GetProperties()->Next()) {
    out << "page ";
    element(*p);
    out << " print " << p->ShowInPrintPage() << " app " << p->ShowInApp() << " pane "
        << (p->GetScrollDown() ? p->GetScrollDown()->Keyword() : "-") << "\n";
  }
  std::vector<PPDXGroup*> groups;
  for (PPDXGroup* g = model.GetGroups()->First(); g; g = model.GetGroups()->Next()) groups.push_back(g);
  for (PPDXGroup* g : groups) {
    out << "group ";
    element(*g);
    if (auto* pane = dynamic_cast<PPDXScrollPane*>(g)) {
      out << " pane of";
      for (PPDXGroup* r = pane->RollDowns()->First(); r; r = pane->RollDowns()->Next()) out << " " << r->Keyword();
    } else if (auto* roll = dynamic_cast<PPDXRollDown*>(g)) {
      out << " roll-down of";
      CNTL_TYPE type;
      for (PPDXControl* c = roll->Controls()->First(type); c; c = roll->Controls()->Next(type)) {
        out << " " << c->Keyword();
      }
    }
    out << "\n";
  }
  CNTL_TYPE type;
  std::vector<PPDXControl*> controls;
  for (PPDXControl* c = model.GetControls()->First(type); c; c = model.GetControls()->Next(type)) {
    controls.push_back(c);
  }
  for (PPDXControl* c : controls) {
    // The type prints as a number; the round-trip test cuts the special option's line by its
    // prefix "control 5".
    out << "control " << int(c->Type()) << " ";
    element(*c);
    out << " order " << c->Order() << " flags";
    for (const char* f = c->FirstControlFlag(); f; f = c->NextControlFlag()) out << " " << f;
    // The control's current PostScript goes in brackets, so generated output is compared and not
    // just the stored fields.
    out << " ps [" << PS(*c) << "]";
    if (auto* b = dynamic_cast<PPDXBooleanControl*>(c)) {
      out << " state " << b->IsTrue() << " default " << b->DefaultState() << " texts "
          << (b->TrueDisplayText() ? b->TrueDisplayText() : "-") << "/"
          << (b->FalseDisplayText() ? b->FalseDisplayText() : "-");
      // The state is flipped to capture the other branch's PostScript, then flipped back so the
      // walk leaves the model as it found it.
      b->SetValue(!b->IsTrue());
      out << " other [" << PS(*b) << "]";
      b->SetValue(!b->IsTrue());
    } else if (auto* p = dynamic_cast<PPDXPopupControl*>(c)) {
      out << " multiple " << p->MultipleSelection() << " default "
          << (p->DefaultKeyword() ? p->DefaultKeyword() : "-") << " value " << p->GetValue() << " current "
          << (p->CurrentItem() ? p->CurrentItem()->Keyword() : "-") << " items";
      // Each item prints as keyword/user name/selected flag/PostScript bytes, with the bytes
      // copied by length so zero bytes are kept.
      for (_PopupItem* i = p->FirstItem(); i; i = p->NextItem()) {
        out << " " << (i->Keyword() ? i->Keyword() : "-") << "/" << (i->UserName() ? i->UserName() : "-")
            << "/" << i->selected << "/" << std::string(reinterpret_cast<char*>(i->postScript.Data()),
                                                         size_t(i->postScript.Length()));
      }
    } else if (auto* r = dynamic_cast<PPDXRangeControl*>(c)) {
      out << " range " << r->GetValue() << " " << r->Minimum() << ".." << r->Maximum() << " by "
          << r->Increment() << " default " << r->DefaultValue();
    } else if (auto* n = dynamic_cast<PPDXJobNote*>(c)) {
      out << " note '" << (n->GetNotes() ? n->GetNotes() : "-") << "' default '"
          << (n->GetDefaultNotes() ? n->GetDefaultNotes() : "-") << "' max " << n->MaxLength() << " flags "
          << n->Flags() << " on " << n->GetNotesOnValue();
    }
    out << "\n";
  }
  PPDXControls& each = *model.GetControls();
  // The counts per kind are printed under each of the first four filter values, 0 to 3, so the
  // filtering of the rebuilt lists is compared as well.
  for (int f = 0; f < 4; ++f) {
    ScopedDisplayOptions filter{_DISPLAY_OPTIONS_(f)};
    out << "counts " << each.BooleanCount() << " " << each.PopupCount() << " " << each.RangeCount()
        << " " << each.JobNoteCount() << "\n";
  }
  // The shortcuts are described only when the model has them.
  if (PPDXShortcuts* shortcuts = model.GetShortcuts()) {
    out << "shortcuts";
    for (PPDXPopupControl* p = shortcuts->First(); p; p = shortcuts->Next()) out << " " << p->Keyword();
    out << "\n";
  }
  return out.str();
}

TEST(SavedModel, RoundTripThroughAFlattenedStore) {
  SampleModel sample;
  Settings saved;
  // A non-default filter is set before saving to show that Save and the rebuild each put back
  // whatever filter they found.
  DisplayOptions::Set(kDisplayNoOrphans);
  ASSERT_EQ(sample.model.Save(saved), noErr);
  EXPECT_EQ(DisplayOptions::Get(), kDisplayNoOrphans) << "Save put the filter back";

  std::unique_ptr<Settings> read = ReadBack(Flatten(saved));
  PPDXOptionModel rebuilt(*read);
  EXPECT_EQ(DisplayOptions::Get(), kDisplayNoOrphans) << "the rebuild put the filter back";
  // The filter is set to kDisplayVisibleNoOrphans, the value ForgedRecordsAreRefusedCleanly
  // expects to find unchanged after each of its rebuilds.
  DisplayOptions::Set(kDisplayVisibleNoOrphans);
  ASSERT_TRUE(rebuilt.Valid());

  // What the record does not carry: the special option, and the password.
  EXPECT_EQ(Record(saved, kTagControls, CountId(kTagControls)), std::string("\0\0\0\x09", 4));
  EXPECT_EQ(rebuilt.GetControls()->Size(), 8);
  std::string expected = Describe(sample.model);
  // Removes the text from the first `from` through the next `to`, inclusive. If `from` is missing,
  // ASSERT_NE fails the test but only leaves the lambda.
  auto erase = [&](const std::string& from, const std::string& to) {
    size_t at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // The length reaches past the end of `to`: for the special option it removes the whole line,
    // including its newline.
    expected.erase(at, expected.find(to, at) + to.size() - at);
  };
  erase("control 5 *QWSpecial", "\n");
  // The password's text is not stored, so the rebuilt note prints '-' where the original printed
  // 'secret'.
  const std::string secret = "note 'secret'";
  expected.replace(expected.find(secret), secret.size(), "note '-'");
  // The password's PostScript block from the original description is absent after the rebuild, so
  // it is cut from the expectation.
  const std::string secretPS = "%%BeginFeature: *QWPass \n%%EmptyOption\n\n%%EndFeature\n";
  expected.erase(expected.find(secretPS), secretPS.size());
  EXPECT_EQ(Describe(rebuilt), expected);
  CNTL_TYPE type;
  ScopedDisplayOptions all(kDisplayAll);
  // The rebuilt paper's parent must be the rebuilt roll-down itself, showing that links are remade
  // as pointers within the new model.
  EXPECT_EQ(rebuilt.GetControls()->Find("*QWPaper", type, true)->GetParent(),
            rebuilt.GetGroups()->Find("*QWRDPaper", true));
}

TEST(SavedModel, APasswordIsNeverStored) {
  SampleModel sample;
  Settings saved;
  ASSERT_EQ(sample.model.Save(saved), noErr);
  const std::string flat = Flatten(saved);
  // The whole flattened store is searched as raw bytes, so the text would be caught under any
  // record.
  EXPECT_EQ(flat.find("secret"), std::string::npos);
  EXPECT_NE(flat.find("1234"), std::string::npos) << "other notes are kept";
}

// Every kind of secret note is saved without its text and default text,
// and comes back empty; the other notes keep theirs.
TEST(SavedModel, NoSecretNoteTextIsStored) {
  // Each row is a note keyword, its flags, and whether IsSecret must hold. Each of the four flags
  // makes a note secret, and so do the keywords *Resume and *DeptPassword with no flags;
  // kJNFlagNumeric alone does not.
  const struct {
    const char* keyword;
    JobNoteFlag flags;
    bool secret;
  } notes[] = {
      {"*QWA", kJNFlagPassword, true},   {"*QWB", kJNFlagMember, true},   {"*QWC", kJNFlagResume, true},
      {"*QWD", kJNFlagEncrypt, true},    {"*Resume", 0, true},            {"*DeptPassword", 0, true},
      {"*QWPlain", kJNFlagNumeric, false},
  };
  // Every row saves under the same id into a fresh Settings, so the rows cannot see each other's
  // records.
  int32_t id = 5001;
  for (const auto& n : notes) {
    SCOPED_TRACE(n.keyword);
    PointerList none;
    const std::string typed = std::string("typed") + n.keyword;
    const std::string fallback = std::string("default") + n.keyword;
    PPDXJobNote note(n.keyword, "Note", none, nullptr, 0, new CString(fallback.c_str()), "ISOLatin1", true, 40,
                     n.flags);
    note.SetNotes(typed.c_str());
    EXPECT_EQ(note.IsSecret(), n.secret);
    Settings saved;
    ASSERT_EQ(note.Save(saved, id), noErr);
    const std::string flat = Flatten(saved);
    // Both the typed text and the default text are searched for: a secret note must leave out
    // both, and any other note must keep both.
    EXPECT_EQ(flat.find(typed) == std::string::npos, n.secret);
    EXPECT_EQ(flat.find(fallback) == std::string::npos, n.secret);
    std::unique_ptr<Settings> back = ReadBack(flat);
    // Building a note from the store and restoring into an existing one are both checked, since
    // they are separate ways of reading the same records.
    PPDXJobNote restored(*back, id, "ISOLatin1");
    EXPECT_EQ(restored.GetNotes() == nullptr, n.secret);
    EXPECT_EQ(restored.GetDefaultNotes() == nullptr, n.secret);
    // Restore on the original note drops its typed text when the note is secret, because no text
    // was stored to read back.
    note.Restore(*back, id);
    EXPECT_EQ(note.GetNotes() == nullptr, n.secret);
  }
}

// The arguments include a negative minimum and values above 255, so the byte order and sign of
// every number show up in the records.
TEST(SavedModel, ControlRecordsAreBigEndian) {
  PointerList flags;
  PPDXRangeControl range("*QWGamma", "Gamma", Flags(flags, {"A", "B"}), Block("<g>\n"), 4, -2, 300,
                         1, 258, false);
  Settings s;
  ASSERT_EQ(range.Save(s, 5001), noErr);
  // Each tag is mapped to its exact record bytes. Visible is one zero byte from the final false,
  // and there is no parent record because the control has none. The flags are joined with a '|'
  // after each. Minimum -2 is FF FF FF FE and maximum 300 is 00 00 01 2C, most significant byte
  // first. Value and default both hold 258, 00 00 01 02, as no value was set.
  const struct {
    uint32_t tag;
    std::string bytes;
  } kRecords[] = {
      {kKeyword, "*QWGamma"},
      {kUserName, "Gamma"},
      {kVisible, std::string("\0", 1)},
      {kParentName, "<missing>"},
      {kOrder, std::string("\0\0", 2)},
      {kPSData, "<g>\n"},
      {kControlFlags, "A|B|"},
      {kRangeMarker, "\x01"},
      {kRangeValue, std::string("\0\0\x01\x02", 4)},
      {kRangeMin, "\xFF\xFF\xFF\xFE"},
      {kRangeMax, std::string("\0\0\x01\x2C", 4)},
      {kRangeIncrement, std::string("\0\0\0\x01", 4)},
      {kRangeDefault, std::string("\0\0\x01\x02", 4)},
  };
  // The tag is streamed in hex so a failing record can be told apart.
  for (const auto& r : kRecords) EXPECT_EQ(Record(s, r.tag, 5001), r.bytes) << std::hex << r.tag;
  // Tags are four-character codes packed with the first character in the high byte.
  EXPECT_EQ(FOUR_CHAR_CODE("KyWd"), 0x4B795764u);

  // Reading back splits "A|B|" into exactly two flags and restores the negative minimum and the
  // value.
  PPDXRangeControl back(s, 5001);
  EXPECT_STREQ(back.FirstControlFlag(), "A");
  EXPECT_STREQ(back.NextControlFlag(), "B");
  EXPECT_EQ(back.NextControlFlag(), nullptr);
  EXPECT_EQ(back.Minimum(), -2);
  EXPECT_EQ(back.GetValue(), 258);
}

TEST(SavedModel, PopupItemsLiveUnderTheirOwnIds) {
  SampleModel sample;
  Settings s;
  ASSERT_EQ(sample.paper->Save(s, 5002), noErr);
  // The item count, 3, is stored under the control's own id.
  EXPECT_EQ(Record(s, kPopupItemCount, 5002), std::string("\0\0\0\x03", 4));
  // Each item's records use the control id times 100 plus the item index: 5002 gives 500200,
  // 500201 and 500202.
  EXPECT_EQ(Record(s, kItemKeyword, 500200), "A4");
  EXPECT_EQ(Record(s, kItemSelected, 500201), "\x01");
  EXPECT_EQ(Record(s, kItemUserName, 500202), "<missing>");
  EXPECT_EQ(Record(s, kItemSelected, 500202), std::string("\0", 1));

  PointerList none;
  // A pop-up with no items writes no item count record.
  PPDXPopupControl empty("*E", nullptr, none, true, false, none, nullptr);
  ASSERT_EQ(empty.Save(s, 5003), noErr);
  EXPECT_EQ(Record(s, kPopupItemCount, 5003), "<missing>");
}

TEST(SavedModel, ItemPostScriptOfEveryLengthComesBackWhole) {
  // Restored items share one block of PostScript, each its own part.
  const size_t kLengths[] = {1, 51, 52, 53, 300};
  PointerList none, items;
  for (size_t length : kLengths) {
    // Each item is named after its length, and its PostScript repeats one letter chosen by length
    // % 26: 1 gives "b" and 300 gives "o".
    items.PushBack(Item(std::to_string(length).c_str(), nullptr, std::string(length, char('a' + length % 26))));
  }
  PPDXPopupControl popup("*P", nullptr, none, true, false, items, nullptr);
  Settings s;
  ASSERT_EQ(popup.Save(s, 5001), noErr);
  // Rebuilding from the records must give every item its full bytes, whatever its length.
  PPDXPopupControl back(s, 5001);
  ASSERT_EQ(back.ItemCount(), int32_t(std::size(kLengths)));
  size_t n = 0;
  for (_PopupItem* item = back.FirstItem(); item; item = back.NextItem(), ++n) {
    SCOPED_TRACE(kLengths[n]);
    const std::string expected(kLengths[n], char('a' + kLengths[n] % 26));
    ASSERT_EQ(item->postScript.Length(), int32_t(expected.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item->postScript.Data()), expected.size()), expected);
  }
  // Server-fed items in their place, chosen, and their PostScript written.
  back.SetValue(1);
  PointerList fed;
  fed.PushBack(Item("1", nullptr, "fed"));
  // After Rebuild only the fed item is left, and its PostScript bytes are readable.
  ASSERT_TRUE(back.Rebuild("Fed", fed, nullptr));
  ASSERT_EQ(back.ItemCount(), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.FirstItem()->postScript.Data()), 3), "fed");
}

TEST(PSBlock, OwnedAndBorrowedBytesMovedAndReplaced) {
  // Borrowed bytes are never freed by the block (AddressSanitizer would
  // report it); owned ones are freed once, wherever the block moved.
  static unsigned char shared[] = "shared bytes";
  // Assign gives the block its own bytes, while Borrow points it at the static array; freeing the
  // array would be reported under AddressSanitizer.
  auto owned = [](const char* text) {
    PSBlock block;
    EXPECT_TRUE(block.Assign(text, int32_t(std::strlen(text))));
    return block;
  };
  auto borrowed = [] {
    PSBlock block;
    block.Borrow(shared, 6);
    return block;
  };
  auto bytes = [](const PSBlock& block) {
    // An empty block yields an empty string, so Data() is read only when there are bytes.
    return block.Empty() ? std::string() : std::string(reinterpret_cast<const char*>(block.Data()), size_t(block.Length()));
  };
  for (bool sourceBorrowed : {false, true}) {
    for (bool targetBorrowed : {false, true}) {
      SCOPED_TRACE(std::string(sourceBorrowed ? "borrowed" : "owned") + " over " + (targetBorrowed ? "borrowed" : "owned"));
      PSBlock source = sourceBorrowed ? borrowed() : owned("owned bytes");
      const std::string text = bytes(source);
      // A move hands over the bytes and leaves the source empty, for owned and borrowed bytes
      // alike.
      PSBlock moved(std::move(source));
      EXPECT_EQ(bytes(moved), text);
      EXPECT_TRUE(source.Empty());
      PSBlock target = targetBorrowed ? borrowed() : owned("other");
      target = std::move(moved);
      EXPECT_EQ(bytes(target), text);
      // Take is handed malloc'd bytes; replacing them with a Borrow next exercises giving up owned
      // bytes.
      auto* taken = static_cast<unsigned char*>(std::malloc(3));
      std::memcpy(taken, "abc", 3);
      target.Take(taken, 3);
      EXPECT_EQ(bytes(target), "abc");
      // Borrowing 12 bytes of the same array after borrowing 6 shows that the new length replaces
      // the old one.
      target.Borrow(shared, 12);
      EXPECT_EQ(bytes(target), "shared bytes");
    }
  }
  PSBlock none;
  // Assign refuses a length of zero and leaves the block empty.
  EXPECT_FALSE(none.Assign("x", 0));
  EXPECT_TRUE(none.Empty());
}

TEST(SavedModel, MultipleSelectionSurvives) {
  PointerList none, items;
  items.PushBack(Item("a", nullptr, ""));
  items.PushBack(Item("b", nullptr, ""));
  items.PushBack(Item("c", nullptr, ""));
  PPDXPopupControl popup("*M", nullptr, none, true, true, items, new CString("c"));
  // The default c is deselected and a and b are selected, so the saved state differs from the
  // default.
  popup.SetKeywordSelect("c", false);
  popup.SetKeywordSelect("a", true);
  popup.SetKeywordSelect("b", true);
  Settings s;
  ASSERT_EQ(popup.Save(s, 5001), noErr);
  PPDXPopupControl back(s, 5001);
  // One character per item, in order: a and b are selected and c is not.
  EXPECT_EQ(SelectedFlags(back), "110");
  // The current item after the rebuild is b, the last one selected before saving.
  EXPECT_STREQ(back.CurrentItem()->Keyword(), "b");
}

// The chosen item may have no keyword: it stays the choice, and the default
// does not take its place.
TEST(SavedModel, AChosenItemWithoutKeywordStaysChosen) {
  PointerList none, items;
  items.PushBack(Item("A", nullptr, "a\n"));
  items.PushBack(Item("B", nullptr, "b\n"));
  items.PushBack(Item(nullptr, "Other", "x\n"));
  PPDXPopupControl popup("*P", nullptr, none, true, false, items, new CString("A"));
  // Values count from 1, so 3 chooses the third item, which has no keyword and yields no
  // PostScript.
  popup.SetValue(3);
  ASSERT_EQ(popup.PostScript(nullptr), 0);
  Settings s;
  ASSERT_EQ(popup.Save(s, 5001), noErr);

  PPDXPopupControl back(s, 5001);
  // Only the third item is marked, and the default A does not replace it.
  EXPECT_EQ(SelectedFlags(back), "001");
  EXPECT_EQ(back.GetValue(), 3);
  // The choice is kept as value 3 with no current item, because no item can be found by its
  // missing keyword.
  EXPECT_EQ(back.CurrentItem(), nullptr);
  EXPECT_EQ(back.PostScript(nullptr), 0) << "the saved choice gives no PostScript, as before";

  // Restore follows the same rule: the last item read as selected has no
  // keyword, so no item is selected by keyword and the current one stays.
  popup.SetValue(2);
  // Popup was set to B just before; restoring the flags marks only the keyword-less item, yet B
  // stays the current item.
  EXPECT_EQ(popup.Restore(s, 5001), noErr);
  EXPECT_EQ(SelectedFlags(popup), "001");
  EXPECT_STREQ(popup.CurrentItem()->Keyword(), "B");
}

TEST(SavedModel, LimitsOfTheLayoutAreRefusedOnSave) {
  PointerList none, items;
  // One item too many makes Save refuse the whole pop-up.
  for (int i = 0; i < kMaxPopupItems + 1; ++i) items.PushBack(Item("k", nullptr, ""));
  PPDXPopupControl big("*Big", nullptr, none, true, false, items, nullptr);
  Settings s;
  EXPECT_EQ(big.Save(s, 5001), kLayoutLimitErr);
  EXPECT_EQ(Record(s, kKeyword, 5001), "<missing>") << "nothing of it was written";
  // A control id above kMaxItemControlId is refused as well, for the same pop-up.
  EXPECT_EQ(big.Save(s, kMaxItemControlId + 1), kLayoutLimitErr);

  PPDXOptionModel model;
  // One group too many: the model's Save must fail before writing group records into the ids used
  // by controls.
  for (int i = 0; i <= kMaxGroups; ++i) model.GetGroups()->Add(new PPDXGroup("*G", nullptr, true));
  EXPECT_EQ(model.Save(s), kLayoutLimitErr);
  EXPECT_EQ(Record(s, kKeyword, EntryId(kTagControls, 0)), "<missing>")
      << "no group record ran into the controls' ids";
}

TEST(SavedModel, RestoreReloadsOnlyTheChoices) {
  SampleModel sample;
  Settings saved;
  ASSERT_EQ(sample.model.Save(saved), noErr);
  // Rebuilt straight from the store, without flattening; the ids below follow the control order in
  // SampleModel.
  PPDXOptionModel rebuilt(saved);
  ScopedDisplayOptions all(kDisplayAll);
  CNTL_TYPE type;
  auto* paper = static_cast<PPDXPopupControl*>(rebuilt.GetControls()->Find("*QWPaper", type, true));
  auto* duplex = static_cast<PPDXBooleanControl*>(rebuilt.GetControls()->Find("*QWDuplex", type, true));
  auto* gamma = static_cast<PPDXRangeControl*>(rebuilt.GetControls()->Find("*QWGamma", type, true));
  auto* note = static_cast<PPDXJobNote*>(rebuilt.GetControls()->Find("*QWNotes1", type, true));
  paper->SetValue(3);
  duplex->SetValue(false);
  gamma->SetValue(12);
  note->SetNotes("changed");
  // The PostScript is captured after the change, so a different result after Restore shows that
  // the cached PostScript was dropped.
  const std::string gammaBefore = PS(*gamma);
  EXPECT_EQ(paper->Restore(saved, 5002), noErr);
  EXPECT_EQ(duplex->Restore(saved, 5001), noErr);
  EXPECT_EQ(gamma->Restore(saved, 5004), noErr);
  EXPECT_EQ(note->Restore(saved, 5005), noErr);
  EXPECT_EQ(paper->GetValue(), 2);
  EXPECT_STREQ(paper->CurrentItem()->Keyword(), "Letter");
  EXPECT_TRUE(duplex->IsTrue());
  EXPECT_EQ(gamma->GetValue(), 24);
  EXPECT_NE(PS(*gamma), gammaBefore) << "the cached PostScript was dropped";
  EXPECT_STREQ(note->GetNotes(), "1234");

  // A record that does not match the pop-up's items: the flags are read
  // item by item until a read fails, and the current item stays.
  Settings other;
  // This store marks only the first paper item selected, with no records for the others.
  EXPECT_EQ(PutFlag(other, kItemSelected, ItemId(5002, 0), true), noErr);
  EXPECT_EQ(paper->Restore(other, 5002), collectionItemNotFoundErr);
  // The first flag is read and applied before the second read fails, so the value moves to 1.
  EXPECT_EQ(paper->GetValue(), 1) << "the first item's flag was read";
  EXPECT_TRUE(paper->FirstItem()->selected);
  // Letter was selected before and is left as it was, since its flag was never read.
  EXPECT_TRUE(paper->NextItem()->selected) << "the second item was not read";
  EXPECT_STREQ(paper->CurrentItem()->Keyword(), "Letter");
  EXPECT_EQ(duplex->Restore(other, 5001), collectionItemNotFoundErr);
  EXPECT_EQ(gamma->Restore(other, 5004), collectionItemNotFoundErr);
  EXPECT_EQ(gamma->GetValue(), 24);
  // A missing note text is no error: the note comes back with null notes.
  EXPECT_EQ(note->Restore(other, 5005), noErr);
  EXPECT_EQ(note->GetNotes(), nullptr);

  PointerList none;
  // A special option restores its value from kSpecialValue under its id; with no record under that
  // id the value becomes null.
  PPDXSpecialOption special("*S", nullptr, none, "old", nullptr, 0, true);
  ASSERT_EQ(PutText(other, kSpecialValue, 9, "new"), noErr);
  EXPECT_EQ(special.Restore(other, 9), noErr);
  EXPECT_STREQ(*special.GetValue(), "new");
  EXPECT_EQ(special.Restore(other, 10), noErr);
  EXPECT_EQ(special.GetValue(), nullptr);
}

TEST(SavedModel, ShortcutsKeepTheirPopups) {
  SampleModel sample;
  Settings s;
  ASSERT_EQ(sample.model.GetShortcuts()->Save(s), noErr);
  // The count is 3 because the boolean duplex is counted too, although only the two pop-ups get
  // keyword records.
  EXPECT_EQ(Record(s, kTagShortcuts, kShortcutCountId), std::string("\0\0\0\x03", 4))
      << "every entry counts, the boolean too";
  EXPECT_EQ(Record(s, kTagShortcuts, kShortcutFirstId), "*QWPaper");
  EXPECT_EQ(Record(s, kTagShortcuts, kShortcutFirstId + 1), "*QWEmpty");
  EXPECT_EQ(Record(s, kTagShortcuts, kShortcutFirstId + 2), "<missing>");

  ScopedDisplayOptions all(kDisplayAll);
  // The shortcuts are rebuilt by looking keywords up in the given control list, so they point at
  // the sample's own pop-ups.
  PPDXShortcuts rebuilt(s, sample.model.GetControls());
  EXPECT_EQ(rebuilt.Size(), 2);
  EXPECT_EQ(rebuilt.First(), sample.paper);
  EXPECT_NE(rebuilt.Next(), nullptr);
  EXPECT_EQ(rebuilt.Next(), nullptr);

  // A count of 2 with one keyword record rebuilds one entry; a keyword that
  // names no control adds none.
  Settings forged;
  PutInt32(forged, kTagShortcuts, kShortcutCountId, 2);
  PutText(forged, kTagShortcuts, kShortcutFirstId, "*QWPaper");
  // A count of 2 with one keyword rebuilds one entry, and a keyword naming no control adds none.
  EXPECT_EQ(PPDXShortcuts(forged, sample.model.GetControls()).Size(), 1);
  PutText(forged, kTagShortcuts, kShortcutFirstId, "*Nothing");
  EXPECT_EQ(PPDXShortcuts(forged, sample.model.GetControls()).Size(), 0);
  // With no control list nothing can be looked up, so the shortcuts are empty, and First and Next
  // both return null.
  EXPECT_EQ(PPDXShortcuts(forged, nullptr).Size(), 0);
  PPDXShortcuts empty(forged, nullptr);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Next(), nullptr);
}

// Saved blocks that were tampered with or damaged: the rebuild never reads
// past what is there, never loops on a forged count, and keeps the rest.
TEST(SavedModel, ForgedRecordsAreRefusedCleanly) {
  // The entry id of the paper pop-up, the second control in SampleModel, is used by several forged
  // cases below.
  const int32_t paper = EntryId(kTagControls, 1);
  const struct {
    const char* what;
    // Each case damages a freshly saved store, and its check inspects the model rebuilt from it.
    std::function<void(Settings&)> forge;
    std::function<void(PPDXOptionModel&)> check;
  } kCases[] = {
      {"inflated page count", [](Settings& s) { PutInt32(s, kTagProperties, 3002, kMaxProperties + 1); },
       [](PPDXOptionModel& m) { EXPECT_TRUE(m.GetProperties()->Empty()); }},
      {"negative group count", [](Settings& s) { PutInt32(s, kTagGroups, 4002, -1); },
       [](PPDXOptionModel& m) { EXPECT_TRUE(m.GetGroups()->Empty()); }},
      {"huge control count", [](Settings& s) { PutInt32(s, kTagControls, 5002, INT32_MAX); },
       [](PPDXOptionModel& m) { EXPECT_EQ(m.GetControls()->Size(), 0); }},
      {"count of the wrong size", [](Settings& s) { PutInt16(s, kTagControls, 5002, 9); },
       [](PPDXOptionModel& m) { EXPECT_EQ(m.GetControls()->Size(), 0); }},
      {"control count larger than the controls saved",
       [](Settings& s) { PutInt32(s, kTagControls, 5002, 50); },
       [](PPDXOptionModel& m) { EXPECT_EQ(m.GetControls()->Size(), 8); }},
      {"inflated item count",
       [=](Settings& s) { PutInt32(s, kPopupItemCount, paper, kMaxPopupItems + 1); },
       [](PPDXOptionModel& m) {
         // A count above kMaxPopupItems is refused: the pop-up keeps no items and gives no
         // PostScript.
         CNTL_TYPE t;
         ScopedDisplayOptions all(kDisplayAll);
         auto* p = static_cast<PPDXPopupControl*>(m.GetControls()->Find("*QWPaper", t, true));
         EXPECT_EQ(p->ItemCount(), 0);
         EXPECT_EQ(p->PostScript(nullptr), 0);
       }},
      {"item count beyond the items saved",
       [=](Settings& s) { PutInt32(s, kPopupItemCount, paper, 5); },
       [](PPDXOptionModel& m) {
         // A count of 5 over 3 saved items gives 5 items, and the chosen value 2 is kept.
         CNTL_TYPE t;
         ScopedDisplayOptions all(kDisplayAll);
         auto* p = static_cast<PPDXPopupControl*>(m.GetControls()->Find("*QWPaper", t, true));
         EXPECT_EQ(p->ItemCount(), 5);
         EXPECT_EQ(p->GetValue(), 2);
       }},
      {"huge shortcut count",
       [](Settings& s) { PutInt32(s, kTagShortcuts, kShortcutCountId, INT32_MAX); },
       [](PPDXOptionModel& m) { EXPECT_EQ(m.GetShortcuts()->Size(), 0); }},
      {"flag and numbers of the wrong size",
       [=](Settings& s) {
         // Values of the wrong size read as defaults: a two-byte visible flag gives hidden, a
         // 4-byte order gives 0, an empty multiple flag gives false, and a 3-byte range value
         // gives 0 while the maximum keeps 30.
         PutBytes(s, kVisible, paper, "\x01\x01", 2);
         PutInt32(s, kOrder, paper, 7);
         PutBytes(s, kPopupMultiple, paper, "", 0);
         PutBytes(s, kRangeValue, EntryId(kTagControls, 3), "\0\0\x01", 3);
       },
       [](PPDXOptionModel& m) {
         CNTL_TYPE t;
         ScopedDisplayOptions all(kDisplayAll);
         auto* p = static_cast<PPDXPopupControl*>(m.GetControls()->Find("*QWPaper", t, true));
         EXPECT_FALSE(p->IsVisible());
         EXPECT_EQ(p->Order(), 0);
         EXPECT_FALSE(p->MultipleSelection());
         auto* r = static_cast<PPDXRangeControl*>(m.GetControls()->Find("*QWGamma", t, true));
         EXPECT_EQ(r->GetValue(), 0);
         EXPECT_EQ(r->Maximum(), 30);
       }},
      {"a control id without a marker",
       [](Settings& s) { PutInt32(s, kTagControls, 5002, 10); },
       [](PPDXOptionModel& m) { EXPECT_EQ(m.GetControls()->Size(), 8) << "id 5009 is skipped"; }},
      {"parents that name the wrong kind or nothing",
       [=](Settings& s) {
         // A control's parent must be a roll-down, a roll-down's parent a scroll pane, and a
         // pane's parent a page; a wrong kind or an unknown name leaves the element an orphan.
         PutText(s, kParentName, paper, "*QWCSLayout");          // a scroll pane, not a roll-down
         PutText(s, kParentName, EntryId(kTagControls, 7), "*QWPlain");  // an ordinary group
         PutText(s, kParentName, EntryId(kTagGroups, 1), "*QWRDPaper");  // a roll-down as a roll-down's parent
         PutText(s, kParentName, EntryId(kTagGroups, 0), "*Nowhere");
         PutText(s, kParentName, EntryId(kTagProperties, 0), "*QWPPHidden");
       },
       [](PPDXOptionModel& m) {
         ScopedDisplayOptions all(kDisplayAll);
         CNTL_TYPE t;
         EXPECT_TRUE(m.GetControls()->Find("*QWPaper", t, true)->IsOrphan());
         EXPECT_TRUE(m.GetControls()->Find("*QWInPlain", t, true)->IsOrphan());
         EXPECT_TRUE(m.GetGroups()->Find("*QWRDPaper", true)->IsOrphan());
         EXPECT_TRUE(m.GetGroups()->Find("*QWCSLayout", true)->IsOrphan());
         EXPECT_EQ(m.GetProperties()->First()->GetScrollDown(), nullptr);
         EXPECT_TRUE(m.GetProperties()->First()->IsOrphan());
         EXPECT_EQ(m.GetGroups()->Find("*QWPlain", true)->SavedParentName(), nullptr);
       }},
      {"a block of flags with only separators",
       [=](Settings& s) { PutText(s, kControlFlags, paper, "||||"); },
       [](PPDXOptionModel& m) {
         CNTL_TYPE t;
         ScopedDisplayOptions all(kDisplayAll);
         EXPECT_EQ(m.GetControls()->Find("*QWPaper", t, true)->FirstControlFlag(), nullptr);
       }},
      {"texts holding a zero byte",
       [=](Settings& s) {
         // Texts end at the first zero byte: the keyword becomes empty and the control cannot be
         // found, while the note keeps "12".
         PutBytes(s, kKeyword, paper, "\0hidden", 7);
         PutBytes(s, kNoteText, EntryId(kTagControls, 4), "12\0" "34", 5);
       },
       [](PPDXOptionModel& m) {
         ScopedDisplayOptions all(kDisplayAll);
         CNTL_TYPE t;
         EXPECT_EQ(m.GetControls()->Find("*QWPaper", t, true), nullptr) << "the keyword is empty: absent";
         auto* n = static_cast<PPDXJobNote*>(m.GetControls()->Find("*QWNotes1", t, true));
         EXPECT_STREQ(n->GetNotes(), "12");
       }},
  };
  // Each case starts from a new sample and a fresh store, so one forgery cannot leak into the
  // next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SampleModel sample;
    Settings s;
    ASSERT_EQ(sample.model.Save(s), noErr);
    c.forge(s);
    std::unique_ptr<Settings> read = ReadBack(Flatten(s));
    PPDXOptionModel rebuilt(*read);
    EXPECT_TRUE(rebuilt.Valid());
    c.check(rebuilt);
    // The rebuild must put back the filter it found, even on damaged input.
    EXPECT_EQ(DisplayOptions::Get(), kDisplayVisibleNoOrphans);
  }
}

TEST(SavedModel, AnEmptyStoreRebuildsAnEmptyModel) {
  Settings empty;
  // With no records at all there are no counts, so every list stays empty and the model is still
  // valid.
  PPDXOptionModel model(empty);
  EXPECT_TRUE(model.Valid());
  EXPECT_TRUE(model.GetProperties()->Empty());
  EXPECT_TRUE(model.GetGroups()->Empty());
  EXPECT_TRUE(model.GetControls()->Empty());
  // Even an empty model has a shortcuts object, holding no entries.
  EXPECT_EQ(model.GetShortcuts()->Size(), 0);
}

}  // namespace
