// The job-notes pane in the host, end to end: the demo's script of user
// actions, cancelling, an OK the pane refuses, paging the list with its
// scroll bar, and the script format.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "../support/temp_directory.h"
#include "../support/temp_folder.h"
#include "pdehost.h"
#include "secrets.h"

namespace {

const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/TorvoJobNotes.plugin";
const std::string kPPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
const std::string kDemoScript = std::string(VEK_EXAMPLES) + "/scripts/jobnotes.script";

struct HostRun {
  int result;
  std::string out;  // the run, then the print-settings report, the passwords typed hidden
};

HostRun RunScript(const std::string& script, const std::string& snapshot = "", const std::string& ppd = kPPD) {
  TempFolder folder;
  pdehost::PrintSession session({"Demo", ppd, ""});
  EXPECT_TRUE(session.IsValid()) << session.Error();
  pdehost::DialogOptions dialog;
  std::istringstream in(script);
  std::string error;
  EXPECT_TRUE(pdehost::ParseScript(in, dialog.script, error)) << error;
  dialog.scripted = true;
  dialog.snapshot = snapshot;
  std::ostringstream out;
  pdehost::SecretTexts typed;  // hidden in the report, as pdehost does
  const int result = pdehost::RunBundle(kBundle, out, session.Get(), dialog, &typed);
  session.Report(out, typed);
  return {result, out.str()};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HostJobNotes, TheDemoScriptFillsInTheNotes) {
  const HostRun run = RunScript(ReadFile(kDemoScript));
  EXPECT_EQ(run.result, 0) << run.out;
  const std::regex expected(
      "Initialize: 0 \\(flags 0\\)\n"
      "Open: 0\n"
      "script:\n"
      "  field Account Number\n"
      "  key backspace 8\n"
      "  type 42x\n"
      "    1 beep\n"
      "    message: Account Number takes digits only\\. Exactly 8 characters are required\\.\n"
      "  type 17\n"
      "  key tab\n"
      "    2 beeps\n"
      "    message: Account Number: Exactly 8 characters are required\\.\n"
      "  type 4217\n"
      "  key tab\n"
      "  type Ada Lovelace\n"
      "  key tab\n"
      "  type \\(4 characters into a password field\\)\n"
      "  key tab\n"
      "  type \\(4 characters into a password field\\)\n"
      "  key tab\n"
      "  key tab\n"
      "  type Deliver to room 12, second floor, by noon\n"
      "  ok\n"
      "    the dialog closes\n"
      "Sync: 0\n"
      "GetSummaryText: 0\n"
      "  Account Number: 42174217\n"
      "  User Name: Ada Lovelace\n"
      "  Personal Password: (\u2022){10}\n"
      "  Department Password: (\u2022){10}\n"
      "  Instructions: Deliver to room 12, second floo\u2026\n"
      "Close: 0\n"
      "(.*\n)+"
      "print settings: 2 items\n"
      "  VEK\\.PSData\\.com\\.vek\\.print\\.pde\\.TorvoJobNotes = \".*/Torvo\\.temp[0-9]+\" "
      "\\(client com\\.vek\\.print\\.pde\\.TorvoJobNotes\\)\n"
      "    site 20: %%BeginFeature: \\*QWAccount 42174217\\\\n%%EmptyOption\\\\n\\\\n%%EndFeature\\\\n\n"
      "    site 30: %%VEKCustom1: Ada Lovelace\\\\n\n"
      "    site 30: %%PersPassword: 06BE82D758B70462\\\\n\n"
      "    site 30: %%DeptPassword: DDAE7F571FC1E083\\\\n\n"
      "    site 20: %%BeginFeature: \\*Instruc Deliver to room 12, second floor, by noon\\\\n"
      "%%VEKCustom3: Deliver to room 12, second floor, by noon\\\\n%%EndFeature\\\\n\n"
      "  com\\.vek\\.print\\.pde\\.TorvoJobNotes = data, [0-9]+ bytes \\(client com\\.vek\\.print\\.pde\\.TorvoJobNotes\\)\n$");
  EXPECT_TRUE(std::regex_search(run.out, expected)) << run.out;
  // The passwords typed never show.
  EXPECT_EQ(run.out.find("4711"), std::string::npos);
  EXPECT_EQ(run.out.find("R2D2"), std::string::npos);
}

TEST(HostJobNotes, CancelledDialogWritesNothing) {
  TempFolder folder;
  const std::string png = folder.path() + "/dialog.png";
  const HostRun run = RunScript("field User Name\ntype Bob\ncancel\nok\n", png);
  EXPECT_EQ(run.result, 0) << run.out;
  EXPECT_NE(run.out.find("  cancel\n"
                         "    the dialog closes, cancelled\n"
                         "  (the dialog is closed: 1 more action not done)\n"
                         "snapshot: " + png + "\n"
                         "Sync: not called (the dialog was cancelled)\n"
                         "GetSummaryText: 0\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("print settings: 0 items\n"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
}

// A refused move beeps twice (its check, its refusal) and shows the
// warning once.
TEST(HostJobNotes, RefusedMoveReportsTheWarningOnce) {
  const HostRun run = RunScript("field Account Number\nkey backspace 2\nfield User Name\n");
  EXPECT_NE(run.out.find("  field User Name\n"
                         "    2 beeps\n"
                         "    message: Account Number: Exactly 8 characters are required.\n"
                         "  the script ended with the dialog open\n"),
            std::string::npos)
      << run.out;
}

TEST(HostJobNotes, RefusedOKKeepsTheDialogOpen) {
  const HostRun run = RunScript("field Account Number\nkey backspace 2\nok\nfield Nowhere\n");
  EXPECT_NE(run.out.find("  ok\n"
                         "    1 beep\n"
                         "    message: Account Number: Exactly 8 characters are required.\n"
                         "    the dialog stays open\n"
                         "  field Nowhere\n"
                         "    no field beside \"Nowhere\"\n"
                         "  the script ended with the dialog open\n"
                         "Sync: not called (the dialog is still open)\n"),
            std::string::npos)
      << run.out;
}

// OK checks the notes the user never visited: the required one at the end
// of the list is shown and must be filled before the dialog closes.
TEST(HostJobNotes, OKWithAnUnvisitedRequiredNote) {
  const HostRun run = RunScript("ok\ntype 4711\nok\n", "", std::string(VEK_FIXTURES) + "/host/longlist.ppd");
  EXPECT_EQ(run.result, 0) << run.out;
  EXPECT_NE(run.out.find("  ok\n"
                         "    1 beep\n"
                         "    message: Cost Centre may not be left empty.\n"
                         "    the dialog stays open\n"
                         "  type 4711\n"
                         "  ok\n"
                         "    the dialog closes\n"
                         "Sync: 0\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  Cost Centre: 4711\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    site 20: %%BeginFeature: *QWCost 4711\\n"), std::string::npos) << run.out;
}

// The list shows that more notes exist: its scroll bar pages it. The note
// with a switch of its own goes into the job once the user types into it.
TEST(HostJobNotes, ScrollBarAndANoteWithItsOwnSwitch) {
  const HostRun run = RunScript("scroll down\nscroll down\nfield Banner Text\ntype Hello\nscroll up\nok\n");
  EXPECT_EQ(run.result, 0) << run.out;
  EXPECT_NE(run.out.find("  scroll down\n"
                         "    the list shows rows 2 to 6 of 6\n"
                         "  scroll down\n"
                         "    the list goes no further\n"
                         "    the list shows rows 2 to 6 of 6\n"
                         "  field Banner Text\n"
                         "  type Hello\n"
                         "  scroll up\n"
                         "    the list shows rows 1 to 5 of 6\n"
                         "  ok\n"
                         "    the dialog closes\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  Banner Text: Hello\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    site 20: %%BeginFeature: *QWBanner Hello\\n/QWBannerText (Hello) def\\n"
                         "%%EndFeature\\n\n"),
            std::string::npos)
      << run.out;
}

// A PPD of notes that take any text, in the encoding named: two that go
// into the job as their controls' PostScript (a comment form, a string
// literal), a special one that goes as its own comment line, and a
// password.
std::string WriteNotesPPD(const std::string& folder, const std::string& encoding) {
  const std::string path = folder + "/" + encoding + ".ppd";
  std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n"
                         "*FormatVersion: \"4.3\"\n"
                         "*FileVersion: \"1.0\"\n"
                         "*LanguageVersion: English\n"
                         "*LanguageEncoding: " << encoding << "\n"
                         "*PCFileName: \"TRV9000.PPD\"\n"
                         "*ModelName: \"Torvo Notes\"\n"
                         "*NickName: \"Torvo Notes\"\n"
                         "*PSVersion: \"(3010.000) 0\"\n"
                         "*OpenUI *PageSize/Page Size: PickOne\n"
                         "*DefaultPageSize: A4\n"
                         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                         "*CloseUI: *PageSize\n"
                         "*%VEKJobNote *Instruc/Instructions: 400\n"
                         "*%VEKJobNote *QWLabel/Label: 400\n"
                         "*%QWLabel: \"/QWLabel (<text>) def\"\n"
                         "*%VEKJobNote *Notes2/Room: 400\n"
                         "*%VEKJobNote *QWSecret/Secret: 20|Password\n"
                         "*%QWSecret: \"/QWSecret (<text>) def\"\n";
  return path;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A note goes into the job in the encoding its PPD declares: each character
// that encoding holds converted, one it lacks as "?", on the entry's
// comment line as in its code. The comment line holds at most 255 bytes,
// cut between two characters of that encoding ("%%BeginFeature: *Instruc "
// leaves 230 for the note); the code keeps the note whole. Entries as the
// host prints them: a byte outside ASCII as \xNN, a backslash doubled.
TEST(HostJobNotes, NotesGoIntoTheJobInThePPDsEncoding) {
  TempDirectory folder("vekppd");
  const std::string latin1 = WriteNotesPPD(folder.path(), "ISOLatin1");
  const std::string utf8 = WriteNotesPPD(folder.path(), "UTF-8");
  const std::string sjis = WriteNotesPPD(folder.path(), "JIS83-RKSJ");
  const std::string nichi = "\xE6\x97\xA5";  // 日, 0x93 0xFA in Shift-JIS
  const struct Case {
    std::string ppd, field, typed, entry;
  } kCases[] = {
      {kPPD, "Instructions", "Caf\xC3\xA9 \xE2\x98\x95 noon",
       "site 20: %%BeginFeature: *Instruc Caf\\xE9 ? noon\\n%%VEKCustom3: Caf\\xE9 ? noon\\n%%EndFeature\\n"},
      {kPPD, "Instructions", "Caf\xC3\xA9 noon",
       "site 20: %%BeginFeature: *Instruc Caf\\xE9 noon\\n%%VEKCustom3: Caf\\xE9 noon\\n%%EndFeature\\n"},
      {latin1, "Room", "Caf\xC3\xA9 \xE2\x98\x95 noon", "site 30: %%VEKCustom2: Caf\\xE9 ? noon\\n"},
      {latin1, "Label", "Caf\xC3\xA9 \xE2\x98\x95 (noon)",
       "site 20: %%BeginFeature: *QWLabel Caf\\xE9 ? (noon)\\n/QWLabel (Caf\\\\351 ? \\\\(noon\\\\)) def\\n"
       "%%EndFeature\\n"},
      {latin1, "Instructions", Repeated("\xC3\xA9", 240),
       "site 20: %%BeginFeature: *Instruc " + Repeated("\\xE9", 230) + "\\n%%VEKCustom3: " +
           Repeated("\\xE9", 240) + "\\n%%EndFeature\\n"},
      {utf8, "Instructions", "Caf\xC3\xA9 \xE2\x98\x95 noon",
       "site 20: %%BeginFeature: *Instruc Caf\\xC3\\xA9 \\xE2\\x98\\x95 noon\\n"
       "%%VEKCustom3: Caf\\xC3\\xA9 \\xE2\\x98\\x95 noon\\n%%EndFeature\\n"},
      {utf8, "Room", "Caf\xC3\xA9 \xE2\x98\x95 noon", "site 30: %%VEKCustom2: Caf\\xC3\\xA9 \\xE2\\x98\\x95 noon\\n"},
      // 114 two-byte characters fill 228 bytes: the next would end past the
      // line's 255th byte, so the line ends at 254 after one letter, at 255
      // after two.
      {utf8, "Instructions", "x" + Repeated("\xC3\xA9", 120),
       "site 20: %%BeginFeature: *Instruc x" + Repeated("\\xC3\\xA9", 114) + "\\n%%VEKCustom3: x" +
           Repeated("\\xC3\\xA9", 120) + "\\n%%EndFeature\\n"},
      {utf8, "Instructions", "xx" + Repeated("\xC3\xA9", 120),
       "site 20: %%BeginFeature: *Instruc xx" + Repeated("\\xC3\\xA9", 114) + "\\n%%VEKCustom3: xx" +
           Repeated("\\xC3\\xA9", 120) + "\\n%%EndFeature\\n"},
      {sjis, "Instructions", "x" + Repeated(nichi, 120),
       "site 20: %%BeginFeature: *Instruc x" + Repeated("\\x93\\xFA", 114) + "\\n%%VEKCustom3: x" +
           Repeated("\\x93\\xFA", 120) + "\\n%%EndFeature\\n"},
      {sjis, "Instructions", "xx" + Repeated(nichi, 120),
       "site 20: %%BeginFeature: *Instruc xx" + Repeated("\\x93\\xFA", 114) + "\\n%%VEKCustom3: xx" +
           Repeated("\\x93\\xFA", 120) + "\\n%%EndFeature\\n"},
      {sjis, "Room", nichi + " \xE2\x98\x95", "site 30: %%VEKCustom2: \\x93\\xFA ?\\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ppd + ": " + c.typed);
    const HostRun run = RunScript("field " + c.field + "\ntype " + c.typed + "\nok\n", "", c.ppd);
    EXPECT_EQ(run.result, 0) << run.out;
    EXPECT_NE(run.out.find("\n    " + c.entry + "\n"), std::string::npos) << run.out;
  }
}

// A password goes into the job in its PPD's encoding too, but never onto
// the comment line that names its feature; in what the host prints, each
// form it takes is hidden.
TEST(HostJobNotes, APasswordStaysOffTheFeatureComment) {
  TempDirectory folder("vekppd");
  const HostRun run = RunScript("field Secret\ntype p\xC3\xA4\xE2\x98\x95w\nok\n", "",
                                WriteNotesPPD(folder.path(), "ISOLatin1"));
  EXPECT_EQ(run.result, 0) << run.out;
  EXPECT_NE(run.out.find("\n    site 20: %%BeginFeature: *QWSecret \\n/QWSecret (" + pdehost::kHiddenText +
                         ") def\\n%%EndFeature\\n\n"),
            std::string::npos)
      << run.out;
  for (const char* form : {"p\xC3\xA4", "p\\xE4?w", "p\\\\344?w"}) EXPECT_EQ(run.out.find(form), std::string::npos) << form;
}

// A password never shows in what the host prints, whatever its length and
// however its field is left. One longer than the job takes (511 bytes as
// typed, cut between characters) goes into the job cut; one typed with a
// tab after it leaves the field inside the action that typed it; one typed
// after a tab into the field enters it there. The job still holds each
// (hidden here); nothing of the typed text is printed, the action's line
// included.
TEST(HostJobNotes, ATypedPasswordNeverShows) {
  TempDirectory folder("vekppd");
  const std::string ppd = folder.path() + "/secrets.ppd";
  std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n"
                        "*LanguageEncoding: ISOLatin1\n"
                        "*PCFileName: \"TRV9000.PPD\"\n"
                        "*ModelName: \"Torvo Secrets\"\n"
                        "*NickName: \"Torvo Secrets\"\n"
                        "*%VEKJobNote *Notes1/User Name: 32\n"
                        "*%VEKJobNote *Resume/Personal Password: 20|Alpha|Numeric|Password|Resume\n"
                        "*%VEKJobNote *QWSecret/Secret: 400|Password\n"
                        "*%QWSecret: \"/QWSecret (<text>) def\"\n";
  const std::string nichi = "\xE6\x97\xA5";  // three bytes as typed, "?" in Latin-1
  const std::string longUTF8 = "Zq8Xv" + Repeated(nichi, 200);
  const std::string longLatin1 = "Zq8Xv" + Repeated("\xC3\xA9", 300);
  const struct Case {
    const char* what;
    std::string script;
    std::string entry;  // as the host prints it, the password hidden
  } kCases[] = {
      {"longer than the job takes", "field Secret\ntype " + longUTF8 + "\nok\n",
       "site 20: %%BeginFeature: *QWSecret \\n/QWSecret (" + pdehost::kHiddenText + ") def\\n%%EndFeature\\n"},
      {"longer in Latin-1 too", "field Secret\ntype " + longLatin1 + "\nok\n",
       "site 20: %%BeginFeature: *QWSecret \\n/QWSecret (" + pdehost::kHiddenText + ") def\\n%%EndFeature\\n"},
      {"left with a tab", "field Personal Password\ntype Zq8Xv\t\nok\n",
       "site 30: %%PersPassword: " + pdehost::kHiddenText + "\\n"},
      {"left with a tab, typing on", "field Personal Password\ntype Zq8Xv\tAda\nok\n",
       "site 30: %%PersPassword: " + pdehost::kHiddenText + "\\n"},
      {"entered with a tab", "field User Name\ntype Ada\tZq8Xv\nok\n",
       "site 30: %%PersPassword: " + pdehost::kHiddenText + "\\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const HostRun run = RunScript(c.script, "", ppd);
    EXPECT_EQ(run.result, 0) << run.out;
    EXPECT_NE(run.out.find("\n    " + c.entry + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Zq8"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\\346\\227\\245"), std::string::npos) << run.out;
  }
}

TEST(HostScript, Format) {
  pdehost::Script script;
  std::string error;
  std::istringstream good(
      "# a comment\n"
      "\n"
      "  field  Account Number\r\n"
      "key cmd-v 2\n"
      "key shift-tab\n"
      "key \xC3\xA9\n"
      "type two words \n"
      "cancel\n"
      "key pagedown\n"
      "scroll up 3\n");
  ASSERT_TRUE(pdehost::ParseScript(good, script, error)) << error;
  ASSERT_EQ(script.size(), 8u);
  EXPECT_EQ(script[0].kind, pdehost::ScriptAction::Kind::Field);
  EXPECT_EQ(script[0].text, " Account Number");
  EXPECT_EQ(script[1].key, 'v');
  EXPECT_EQ(script[1].modifiers, UInt32(cmdKey));
  EXPECT_EQ(script[1].times, 2);
  EXPECT_EQ(script[2].key, 9);
  EXPECT_EQ(script[2].modifiers, UInt32(shiftKey));
  EXPECT_EQ(script[3].key, 0xE9);
  EXPECT_EQ(script[4].text, "two words ");
  EXPECT_EQ(script[6].key, kPageDownCharCode);
  EXPECT_EQ(script[7].kind, pdehost::ScriptAction::Kind::Scroll);
  EXPECT_EQ(script[7].part, kControlPageUpPart);
  EXPECT_EQ(script[7].times, 3);

  const char* bad[] = {"jump",        "field",         "type",   "key",       "key tab 0", "key tab 2 3",
                       "key nosuchkey", "ok now",      "scroll", "scroll left", "scroll up 0"};
  for (const char* line : bad) {
    pdehost::Script none;
    std::istringstream in(std::string("ok\n") + line + "\n");
    EXPECT_FALSE(pdehost::ParseScript(in, none, error)) << line;
    EXPECT_EQ(error, std::string("line 2: not an action: ") + line);
  }
}

}  // namespace
