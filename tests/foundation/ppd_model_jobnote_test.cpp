/*
 * Tests job-note controls. A note's keyword and flags choose the comment line its PostScript
 * carries and decide whether it is secret. Secret notes keep their text out of the feature
 * comment. Text goes through placeholder injection with string escaping, is cut to fixed byte
 * limits without splitting a character, and is converted to the PPD's encoding unless the note is
 * numeric. Converters are shared per target encoding and live only as long as some note uses them.
 * Each test builds a visible note with a maximum length of 40 through Note and compares its
 * PostScript with a Feature-built expectation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ppd/PPDXJobNote.h"
#include "ppd/TextConverter.h"
#include "ppd_model_util.h"

namespace {

using ppdtest::Block;
using ppdtest::PS;

std::unique_ptr<PPDXJobNote> Note(const char* keyword, JobNoteFlag flags, const std::string& code = "",
                                  const char* encoding = nullptr, const char* defaultText = nullptr) {
  PointerList none;
  return std::make_unique<PPDXJobNote>(keyword, "Note", none, Block(code), int32_t(code.size()),
                                       defaultText ? new CString(defaultText) : nullptr, encoding,
                                       true, 40, flags);
}

// This builds the expected wrapped output: the feature comment with the keyword and the text, then
// the code, then %%EndFeature.
std::string Feature(const std::string& keyword, const std::string& text, const std::string& code) {
  return "%%BeginFeature: " + keyword + " " + text + "\n" + code + "%%EndFeature\n";
}

// The secret notes' feature comments carry no text.
TEST(PPDXJobNote, CommentForms) {
  // The keyword and flags choose the middle line. *QWNotes1 gives PersPassword with Resume|Member
  // and DeptPassword with Member alone. *Notes1, *Notes2 and *Instruc give VEKCustom1 to 3.
  // *Instruct and *Notes3 with Required match none, giving %%EmptyOption followed by an empty code
  // line. The expected comment text comes from the note's own IsSecret.
  const struct {
    const char* keyword;
    JobNoteFlag flags;
    std::string middle;
  } kCases[] = {
      {"*QWNotes1", kJNFlagResume | kJNFlagMember, "%%PersPassword: 1234\n"},
      {"*QWNotes1", kJNFlagMember, "%%DeptPassword: 1234\n"},
      {"*Notes1", 0, "%%VEKCustom1: 1234\n"},
      {"*Notes2", 0, "%%VEKCustom2: 1234\n"},
      {"*Instruc", 0, "%%VEKCustom3: 1234\n"},
      {"*Instruct", 0, "%%EmptyOption\n\n"},
      {"*Notes3", kJNFlagRequired, "%%EmptyOption\n\n"},
  };
  for (const auto& c : kCases) {
    auto note = Note(c.keyword, c.flags);
    note->SetNotes("1234");
    EXPECT_EQ(PS(*note), Feature(c.keyword, note->IsSecret() ? "" : "1234", c.middle)) << c.keyword;
  }
}

// A secret goes into the note's code, never onto the comment line that
// names its feature.
TEST(PPDXJobNote, ASecretStaysOffTheFeatureComment) {
  // The Password, Member, Resume and Encrypt flags make a note secret, and so do the keywords
  // *Resume and *DeptPassword. Required alone does not.
  const struct {
    const char* keyword;
    JobNoteFlag flags;
    bool secret;
  } kCases[] = {
      {"*QWPin", kJNFlagPassword, true},        {"*QWPin", kJNFlagMember, true},
      {"*QWPin", kJNFlagResume, true},          {"*QWPin", kJNFlagEncrypt, true},
      {"*Resume", kJNFlagNumeric, true},        {"*DeptPassword", 0, true},
      {"*QWPin", kJNFlagRequired, false},
  };
  for (const auto& c : kCases) {
    auto note = Note(c.keyword, c.flags, "/QWPin (<text>) def\n", "ISOLatin1");
    note->SetNotes("4711");
    EXPECT_EQ(PS(*note), Feature(c.keyword, c.secret ? "" : "4711", "/QWPin (4711) def\n"))
        << c.keyword << " " << c.flags;
  }
}

// Newline and carriage return become spaces in both the feature comment and the VEKCustom1 line.
TEST(PPDXJobNote, TextInCommentLinesStaysOnOneLine) {
  auto note = Note("*Notes1", 0);
  note->SetNotes("a\nshowpage\r%x");
  EXPECT_EQ(PS(*note), Feature("*Notes1", "a showpage %x", "%%VEKCustom1: a showpage %x\n"));
}

TEST(PPDXJobNote, CodeWithPlaceholder) {
  auto note = Note("*QWNotes1", 0, "(<text>) show\n");
  note->SetNotes("abc");
  EXPECT_EQ(PS(*note), Feature("*QWNotes1", "abc", "(abc) show\n"));
  // Changing the text regenerates the code. The ")" and "(" are escaped, so the value stays inside
  // the literal.
  note->SetNotes("x) erasepage (");
  EXPECT_EQ(PS(*note), Feature("*QWNotes1", "x) erasepage (", "(x\\) erasepage \\() show\n"))
      << "the cache follows the text, and the text cannot leave the string";
}

// The code takes 511 bytes of a long text, the comment line ("%%BeginFeature:
// *Notes2 " and 231 bytes) 255.
TEST(PPDXJobNote, LongTextIsCut) {
  auto note = Note("*Notes2", 0);
  const std::string text(600, 'x');
  note->SetNotes(text.c_str());
  EXPECT_EQ(PS(*note), Feature("*Notes2", text.substr(0, 231), "%%VEKCustom2: " + text.substr(0, 511) + "\n"));

  // A cut never splits a character: 255 two-byte characters take 510 bytes,
  // the 256th would end past byte 511; 115 take 230 of the comment's 231.
  std::string wide;
  // This builds 300 two-byte sequences, 600 bytes in all.
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";
  auto utf8 = Note("*Notes2", 0, "", "UTF-8");
  utf8->SetNotes(wide.c_str());
  EXPECT_EQ(PS(*utf8), Feature("*Notes2", wide.substr(0, 230), "%%VEKCustom2: " + wide.substr(0, 510) + "\n"));
}

// The converted bytes appear in both the comment and the code. A character with no equivalent in
// the target becomes "?". A numeric note skips conversion, and so does an unrecognised encoding
// name ("Latin7"); both keep the input bytes unchanged.
TEST(PPDXJobNote, TextIsConvertedToThePPDEncodingUnlessNumeric) {
  auto latin = Note("*Notes1", 0, "", "ISOLatin1");
  latin->SetNotes("Caf\xC3\xA9");
  EXPECT_EQ(PS(*latin), Feature("*Notes1", "Caf\xE9", "%%VEKCustom1: Caf\xE9\n"))
      << "the comment carries the PPD's bytes as the code does";
  latin->SetNotes("Caf\xC3\xA9 \xE2\x98\x95 noon");
  EXPECT_EQ(PS(*latin), Feature("*Notes1", "Caf\xE9 ? noon", "%%VEKCustom1: Caf\xE9 ? noon\n"))
      << "a character Latin 1 lacks";

  auto numeric = Note("*Notes1", kJNFlagNumeric, "", "ISOLatin1");
  numeric->SetNotes("\xC3\xA9");
  EXPECT_EQ(PS(*numeric), Feature("*Notes1", "\xC3\xA9", "%%VEKCustom1: \xC3\xA9\n"));

  auto unknown = Note("*Notes1", 0, "", "Latin7");
  unknown->SetNotes("\xC3\xA9");
  EXPECT_EQ(PS(*unknown), Feature("*Notes1", "\xC3\xA9", "%%VEKCustom1: \xC3\xA9\n"));
}

// No converter exists for a target until a note needs one. Each target encoding gets its own
// converter, from the current encoding to that target. It outlives any one note while another note
// still uses it, and it is released when the last note using it goes.
TEST(PPDXJobNote, OneSharedConverterPerTargetEncoding) {
  const TextEncoding latin1 = TextConverter::LanguageStringToEncoding("ISOLatin1");
  const TextEncoding roman = TextConverter::LanguageStringToEncoding("MacStandard");
  ASSERT_EQ(PPDXJobNote::OutConverter(latin1), nullptr);
  {
    auto first = Note("*N1", 0, "", "ISOLatin1");
    auto second = Note("*N2", 0, "", "ISOLatin1");
    auto other = Note("*N3", 0, "", "MacStandard");
    TextConverter* shared = PPDXJobNote::OutConverter(latin1);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->destination(), latin1);
    EXPECT_EQ(shared->source(), TextConverter::GetCurrentEncoding());
    ASSERT_NE(PPDXJobNote::OutConverter(roman), nullptr);
    EXPECT_NE(PPDXJobNote::OutConverter(roman), shared);
    first.reset();
    EXPECT_EQ(PPDXJobNote::OutConverter(latin1), shared) << "still used by the second note";
    // Two models with different encodings each convert to their own.
    second->SetNotes("\xC3\xA9");
    other->SetNotes("\xC3\xA9");
    // *N2 matches no comment form, so only the converted text on the feature comment shows the
    // conversion.
    EXPECT_EQ(PS(*second), Feature("*N2", "\xE9", "%%EmptyOption\n\n"));
    auto custom = Note("*Notes1", 0, "", "MacStandard");
    custom->SetNotes("\xC3\xA9");
    EXPECT_EQ(PS(*custom), Feature("*Notes1", "\x8E", "%%VEKCustom1: \x8E\n"));
  }
  EXPECT_EQ(PPDXJobNote::OutConverter(latin1), nullptr) << "the last note released it";
  EXPECT_EQ(PPDXJobNote::OutConverter(roman), nullptr);
}

// The current text starts as a copy of the default. Setting null clears it and suppresses
// PostScript, and reset copies the default back. A note with an empty keyword emits nothing even
// when it has text.
TEST(PPDXJobNote, TextsAndState) {
  auto note = Note("*QWNotes1", 0, "", nullptr, "default");
  EXPECT_EQ(note->Type(), kCntlJobNote);
  EXPECT_STREQ(note->GetNotes(), "default");
  EXPECT_NE(note->GetNotes(), note->GetDefaultNotes()) << "a copy of the default";
  EXPECT_FALSE(note->GetNotesOnValue());
  note->SetNotes("typed");
  EXPECT_STREQ(note->GetDefaultNotes(), "default");
  note->SetNotes(nullptr);
  EXPECT_EQ(note->GetNotes(), nullptr);
  EXPECT_EQ(note->PostScript(nullptr), 0) << "no text, no PostScript";
  note->ResetToDefaultValue();
  EXPECT_STREQ(note->GetNotes(), "default");
  EXPECT_EQ(note->MaxLength(), 40);

  auto nameless = Note("", 0);
  nameless->SetNotes("x");
  EXPECT_EQ(nameless->PostScript(nullptr), 0);
}

TEST(PPDXJobNote, FlagTests) {
  // IsAnyText holds for Required|LengthReq but not for Hyphen|Alpha.
  EXPECT_TRUE(Note("*N", kJNFlagRequired | kJNFlagLengthReq)->IsAnyText());
  EXPECT_FALSE(Note("*N", kJNFlagHyphen | kJNFlagAlpha)->IsAnyText());
  auto note = Note("*N", kJNFlagPassword | kJNFlagEncrypt | kJNFlagTwoCharField);
  EXPECT_TRUE(note->IsPassword());
  EXPECT_TRUE(note->IsEncrypt());
  EXPECT_TRUE(note->IsTwoCharFields());
  EXPECT_FALSE(note->IsMember());
  // The parser's table names every bit once, in bit order.
  JobNoteFlag all = 0;
  // Entry i of the flag table must hold bit 1 << i, and the 22 bits together make 0x3FFFFF, so no
  // bit is named twice or skipped.
  for (size_t i = 0; i < 22; ++i) {
    EXPECT_EQ(jnFlags[i].bit, JobNoteFlag(1) << i) << jnFlags[i].word;
    all |= jnFlags[i].bit;
  }
  EXPECT_EQ(all, 0x3FFFFFu);
  EXPECT_STREQ(jnFlags[9].word, "OnOfSwitch");
}

}  // namespace
