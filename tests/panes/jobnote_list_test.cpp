// The job-note list: which notes it holds and which start switched on, the
// string helpers, the note encryption, and the notes written into the job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "../foundation/print_session.h"
#include "../support/temp_folder.h"
#include "JobNoteStrings.h"
#include "jobnotes_test_util.h"
#include "ticket/VEKJobTicket.h"

namespace {

using namespace jobnotes_test;

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0xF]};
  return out;
}

// The note encryption of text under the first eight characters of key, by
// the cipher itself.
std::string Cipher(const char* key, const char* text) {
  unsigned char block[8] = {}, out[8];
  std::memcpy(block, text, strnlen(text, 8));
  EXPECT_TRUE(DESEncryptBlock(reinterpret_cast<const unsigned char*>(key), block, out));
  return Hex(out, 8);
}

TEST(JobNoteStrings, MaskAndDigitRuns) {
  char* mask = newInitalizedCString(10, char(0xA5));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(std::string(mask), std::string(10, char(0xA5)));
  std::free(mask);

  const struct {
    const char* text;
    bool valid;
  } cases[] = {{nullptr, true}, {"", true},          {"12", true},      {"123", false},     {"12-34", true},
               {"1-234", false}, {"a12b34c56", true}, {"12-12-123", false}, {"x9999", false}};
  for (const auto& c : cases) EXPECT_EQ(validateRangeValues(c.text, 2), c.valid) << (c.text ? c.text : "null");
}

// Lengths in characters: a surrogate pair is one, a lone surrogate one;
// the same for UTF-16 units, for a platform string (read in pieces, so a
// pair across two pieces) within a range, and for UTF-8.
TEST(JobNoteStrings, CharacterCounts) {
  const struct {
    const char* name;
    std::u16string units;
    uint32_t characters;
  } cases[] = {
      {"empty", u"", 0},
      {"letters", u"abc", 3},
      {"a pair", u"a\U0001F600b", 3},
      {"two pairs", u"\U0001F600\U0001F601", 2},
      {"a lone high surrogate", u"a\xD83D", 2},
      {"a lone low surrogate", u"\xDE00" u"b", 2},
      {"a pair across the pieces", std::u16string(63, u'x') + u"\U0001F600" + u"y", 65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* units = reinterpret_cast<const UniChar*>(c.units.data());
    EXPECT_EQ(characterCount(units, c.units.size()), c.characters);
    Owned<CFStringRef> string(CFStringCreateWithCharacters(nullptr, units, CFIndex(c.units.size())));
    EXPECT_EQ(characterCount(string, CFRangeMake(0, CFIndex(c.units.size()))), c.characters);
    char utf8[512] = "";
    if (CFStringGetCString(string, utf8, sizeof utf8, kCFStringEncodingUTF8)) {
      EXPECT_EQ(characterCount(utf8), c.characters);
    }
  }
  Owned<CFStringRef> mixed(CFStringCreateWithCString(nullptr, "a\xF0\x9F\x98\x80" "bc", kCFStringEncodingUTF8));
  EXPECT_EQ(characterCount(mixed, CFRangeMake(1, 2)), 1u);  // the pair
  EXPECT_EQ(characterCount(mixed, CFRangeMake(1, 100)), 3u);
  EXPECT_EQ(characterCount(mixed, CFRangeMake(5, 1)), 0u);
  EXPECT_EQ(characterCount(nullptr, CFRangeMake(0, 1)), 0u);
  EXPECT_EQ(characterCount(static_cast<const char*>(nullptr)), 0u);
}

TEST(NoteEncryption, DESKnownAnswerAndTheNoteForm) {
  const unsigned char key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const unsigned char plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  unsigned char out[8];
  ASSERT_TRUE(DESEncryptBlock(key, plain, out));
  EXPECT_EQ(Hex(out, 8), "85E813540F0AB405");

  unsigned char note[kEncryptedNoteSize];
  std::memset(note, 'x', sizeof note);
  ASSERT_TRUE(VEKJobNote::encryptNote(reinterpret_cast<const unsigned char*>("7E9D2B6FA05E1B"),
                                      reinterpret_cast<const unsigned char*>("abc"), note));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(note)), Cipher("7E9D2B6F", "abc"));
  EXPECT_EQ(note[17], 0);  // the rest of the block is cleared
  // Only the first eight characters count.
  unsigned char longer[kEncryptedNoteSize];
  VEKJobNote::encryptNote(reinterpret_cast<const unsigned char*>("7E9D2B6FA05E1B"),
                          reinterpret_cast<const unsigned char*>("abcdefghXYZ"), longer);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(longer)), Cipher("7E9D2B6F", "abcdefgh"));
}

// The shipped key's cipher of a few notes, worked out apart from this code
// (DES, one block, electronic-codebook mode, key "7E9D2B6F" as bytes).
TEST(NoteEncryption, ShippedKeyKnownAnswers) {
  const struct {
    const char* text;
    const char* cipher;
  } cases[] = {{"abc", "191CB553F547FE12"},
               {"4711", "06BE82D758B70462"},
               {"R2D2", "DDAE7F571FC1E083"},
               {"abcdefgh", "D9A567E2C70F6BDF"},
               {"abcdefghXYZ", "D9A567E2C70F6BDF"}};
  for (const auto& c : cases) {
    unsigned char out[kEncryptedNoteSize];
    ASSERT_TRUE(VEKJobNote::encryptNote(reinterpret_cast<const unsigned char*>("7E9D2B6FA05E1B"),
                                        reinterpret_cast<const unsigned char*>(c.text), out));
    EXPECT_STREQ(reinterpret_cast<char*>(out), c.cipher) << c.text;
  }
}

TEST(NoteEncryption, KeyIsFourteenHexDigitsFromTheBundle) {
  EXPECT_TRUE(IsValidNoteEncryptionKey("7E9D2B6FA05E1B"));
  for (const char* bad : {"", "7E9D2B6FA05E1", "7E9D2B6FA05E1BB", "7E9D2B6FA05E1G", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(IsValidNoteEncryptionKey(bad)) << (bad ? bad : "null");
  ASSERT_TRUE(LoadNoteEncryptionKey(JobNotesBundle()));
  EXPECT_STREQ(gQw_EncryptionKey, "7E9D2B6FA05E1B");
  EXPECT_FALSE(LoadNoteEncryptionKey(nullptr));
  EXPECT_TRUE(gQw_EncryptionKey.Empty());
  LoadNoteEncryptionKey(JobNotesBundle());
}

class JobNoteListTest : public ::testing::Test {
 protected:
  Document Parse(const std::string& lines) { return ppdparse::Open(mTexts.Write(ServedPPD(lines)), ppdparse::kKeepAll); }
  ppdparse::Texts mTexts;
};

TEST_F(JobNoteListTest, ModelWithoutNotesGivesAnInvalidList) {
  Document doc = Parse("");
  VEKJobNoteList list(doc.get(), true);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.IsValid());
  EXPECT_EQ(list.GetStatus(), noErr);
  VEKJobNoteList none(nullptr, true);
  EXPECT_FALSE(none.IsValid());
}

// A fresh model's notes start on unless they have a switch of their own; a
// model from the registry or the ticket keeps the on values it carries.
TEST_F(JobNoteListTest, WhichNotesStartSwitchedOn) {
  Document doc = Parse(
      "*%VEKJobNote *QWPlain/Plain: 10\n"
      "*%VEKJobNote *QWSwitch/Switch: 10|OnOfSwitch\n");
  {
    VEKJobNoteList fresh(doc.get(), true);
    ASSERT_EQ(fresh.Count(), 2);
    EXPECT_TRUE(fresh.IsValid());
    VEKJobNote* plain = NoteTitled(fresh, "Plain");
    VEKJobNote* switched = NoteTitled(fresh, "Switch");
    EXPECT_TRUE(plain->IsOn() && plain->Control()->GetNotesOnValue());
    EXPECT_FALSE(switched->IsOn() || switched->Control()->GetNotesOnValue());
    EXPECT_TRUE(switched->HasSwitch() && switched->IsInitialised());
    plain->SwitchOn(false);
    switched->SwitchOn(true);
  }
  VEKJobNoteList kept(doc.get(), false);
  EXPECT_FALSE(NoteTitled(kept, "Plain")->IsOn());
  EXPECT_TRUE(NoteTitled(kept, "Switch")->IsOn());
}

TEST_F(JobNoteListTest, TitlesTextsAndSpecialKeywords) {
  Document doc = Parse(
      "*%VEKJobNote *Notes2/Room: 20\n*%DefaultNotes2: Room 12\n"
      "*%VEKJobNote *Instruc/Instructions: 80\n");
  VEKJobNoteList list(doc.get(), true);
  VEKJobNote* room = NoteTitled(list, "Room");
  VEKJobNote* instructions = NoteTitled(list, "Instructions");
  short index = 9;
  EXPECT_TRUE(room->specialKeyword(&index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(instructions->specialKeyword(&index));  // "*Instruc" is not "*Instruct"
  EXPECT_EQ(index, -1);

  char buffer[64] = "untouched";
  EXPECT_EQ(room->getTitle(nullptr), 5u);
  EXPECT_EQ(room->getUserData(buffer), 8u);
  EXPECT_STREQ(buffer, "Room 12");
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(instructions->getUserData(buffer), 0u);  // no text at all: left alone
  EXPECT_STREQ(buffer, "untouched");
  instructions->Control()->SetNotes("");
  EXPECT_EQ(instructions->getUserData(buffer), 0u);  // an empty text: emptied
  EXPECT_STREQ(buffer, "");
}

class InjectionTest : public JobNoteListTest {
 protected:
  // The notes of the model written into a job of a session for the PPD.
  std::vector<std::string> Write(VEKJobNoteList& list, OSStatus expected = noErr) {
    TestPrintSession session("Office", mPath.c_str());
    PrintSettingsTicket settings(session);
    VEKJobTicket job(&settings, kDataKey);
    EXPECT_EQ(list.outInjectionData(&job, session), expected);
    job.Save(kBundleID);
    return Injected(session.Settings());
  }
  Document ParseNotes() {
    mPath = mTexts.Write(ServedPPD(
        "*%VEKJobNote *Notes2/Room: 20\n*%DefaultNotes2: Room 12\n"
        "*%VEKJobNote *Resume/Personal Password: 8|Numeric|Password|Resume|Encrypt\n*%DefaultResume: abc\n"
        "*%VEKJobNote *Instruc/Instructions: 80\n*%DefaultInstruc: Go\n"
        "*%VEKJobNote *QWEmpty/Empty: 10\n"
        "*%VEKJobNote *QWBanner/Banner: 40|OnOfSwitch\n*%QWBanner: \"/QWBannerText (<text>) def\"\n"
        "*%VEKJobNote *DeptPassword/Department: 8|Member\n*%DefaultDeptPassword: d1\n"));
    return ppdparse::Open(mPath, ppdparse::kKeepAll);
  }
  TempFolder mFolder;
  std::string mPath;
};

// Special notes go in as comment lines (encrypted when marked), the others
// as their control's PostScript; notes switched off or without text are
// passed over.
TEST_F(InjectionTest, NotesReachTheJobInListOrder) {
  JobNotesBundle();
  Document doc = ParseNotes();
  VEKJobNoteList list(doc.get(), true);
  const std::string cipher = Cipher("7E9D2B6F", "abc");
  EXPECT_EQ(Write(list), (std::vector<std::string>{
                             "30: %%VEKCustom2: Room 12\n",
                             "30: %%PersPassword: 191CB553F547FE12\n",
                             "20: %%BeginFeature: *Instruc Go\n%%VEKCustom3: Go\n%%EndFeature\n",
                             "30: %%DeptPassword: d1\n",
                         }));
  NoteTitled(list, "Banner")->SwitchOn(true);
  NoteTitled(list, "Banner")->Control()->SetNotes("Hi");
  NoteTitled(list, "Instructions")->SwitchOn(false);
  EXPECT_EQ(Write(list), (std::vector<std::string>{
                             "30: %%VEKCustom2: Room 12\n",
                             "30: %%PersPassword: " + cipher + "\n",
                             "20: %%BeginFeature: *QWBanner Hi\n/QWBannerText (Hi) def\n%%EndFeature\n",
                             "30: %%DeptPassword: d1\n",
                         }));
}

// A note marked Encrypt never goes out in the clear: without a valid key
// it is left out, named, and the writing fails; the other notes still go.
TEST_F(InjectionTest, EncryptedNoteWithoutKeyIsLeftOutAlone) {
  JobNotesBundle();
  Document doc = ParseNotes();
  VEKJobNoteList list(doc.get(), true);
  gQw_EncryptionKey = "not a key";
  const std::vector<std::string> written = Write(list, paramErr);
  LoadNoteEncryptionKey(JobNotesBundle());
  EXPECT_EQ(written, (std::vector<std::string>{
                         "30: %%VEKCustom2: Room 12\n",
                         "20: %%BeginFeature: *Instruc Go\n%%VEKCustom3: Go\n%%EndFeature\n",
                         "30: %%DeptPassword: d1\n",
                     }));
  EXPECT_EQ(list.Unencrypted(), NoteTitled(list, "Personal Password"));
  EXPECT_TRUE(NoteCipherAvailable());
  Write(list);
  EXPECT_EQ(list.Unencrypted(), nullptr);
}

// A text from a saved model may hold line breaks; the comment stays one line.
TEST_F(InjectionTest, CommentLineStaysOneLine) {
  Document doc = ParseNotes();
  VEKJobNoteList list(doc.get(), true);
  for (VEKJobNote* note = list.FirstNote(); note; note = VEKJobNoteList::NextNote(note)) note->SwitchOn(false);
  VEKJobNote* room = NoteTitled(list, "Room");
  room->SwitchOn(true);
  room->Control()->SetNotes("a\n%%Evil\rb");
  EXPECT_EQ(Write(list), std::vector<std::string>{"30: %%VEKCustom2: a %%Evil b\n"});
}

TEST_F(InjectionTest, MissingOrInvalidTicketIsRefused) {
  Document doc = ParseNotes();
  VEKJobNoteList list(doc.get(), true);
  EXPECT_EQ(list.outInjectionData(nullptr, nullptr), paramErr);
  PrintSettingsTicket settings(nullptr);
  VEKJobTicket invalid(&settings, nullptr);
  EXPECT_EQ(list.outInjectionData(&invalid, nullptr), paramErr);
}

}  // namespace
