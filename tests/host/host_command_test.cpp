// The pdehost command as a user runs it with the job-notes pane: what it
// says when the pane does not apply, that no secret note's text is in any
// line it prints or in any file the run leaves, a disk that fills, a bundle
// without its cipher key, and the files' modes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_directory.h"
#include "../support/temp_folder.h"
#include "platform/cfowned.h"
#include "platform/corefoundation.h"
#include "pdehost.h"
#include "platform/printing.h"
#include "ticket/InjectionFile.h"

namespace {

const std::string kCommand = std::string(VEK_BINARY_DIR) + "/host/pdehost";
const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/TorvoJobNotes.plugin";
const std::string kHostFixtures = std::string(VEK_FIXTURES) + "/host";
const std::string kExamplePPD = std::string(VEK_EXAMPLES) + "/ppd/TRV9000.PPD";
const std::string kDemoScript = std::string(VEK_EXAMPLES) + "/scripts/jobnotes.script";

struct CommandRun {
  int exit;
  std::string out;  // standard output and standard error
};

// Runs pdehost with the arguments (already quoted for the shell), after
// the shell commands of `before`.
CommandRun Pdehost(const std::string& arguments, const std::string& before = "") {
  const std::string line = before + "exec '" + kCommand + "' " + arguments + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return {-1, "cannot run " + line};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every text a property list holds, as an independent reader sees it: its
// strings and keys, its data, and, where data is itself a property list
// (the saved option model in the ticket), what that holds too.
void Readable(CFTypeRef node, std::vector<std::string>& out) {
  if (!node) return;
  const CFTypeID type = CFGetTypeID(node);
  if (type == CFStringGetTypeID()) {
    char text[4096] = "";
    CFStringGetCString(CFStringRef(node), text, sizeof text, kCFStringEncodingUTF8);
    out.push_back(text);
  } else if (type == CFDataGetTypeID()) {
    auto data = CFDataRef(node);
    out.emplace_back(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
    CFOwned<CFPropertyListRef> inner(
        CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
    Readable(inner.get(), out);
  } else if (type == CFArrayGetTypeID()) {
    for (CFIndex i = 0; i < CFArrayGetCount(CFArrayRef(node)); ++i)
      Readable(CFArrayGetValueAtIndex(CFArrayRef(node), i), out);
  } else if (type == CFDictionaryGetTypeID()) {
    const CFIndex count = CFDictionaryGetCount(CFDictionaryRef(node));
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(CFDictionaryRef(node), keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
      Readable(keys[size_t(i)], out);
      Readable(values[size_t(i)], out);
    }
  }
}

std::vector<std::string> ReadableIn(const std::string& path) {
  const std::string bytes = ReadFile(path);
  std::vector<std::string> out = {bytes};
  CFOwned<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
  CFOwned<CFPropertyListRef> root(
      CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr));
  Readable(root.get(), out);
  return out;
}

bool Holds(const std::vector<std::string>& texts, const std::string& secret) {
  for (const std::string& text : texts)
    if (text.find(secret) != std::string::npos) return true;
  return false;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What the host says when the pane does not apply, and its exit status.
TEST(HostCommand, SaysWhyThePaneDoesNotApply) {
  TempFolder folder;
  const std::string empty = Write(folder.path() + "/empty.ppd", "");
  const struct {
    std::string ppd;
    std::vector<std::string> reasons;
  } cases[] = {
      {folder.path() + "/missing.ppd", {"the PPD file " + folder.path() + "/missing.ppd does not exist"}},
      {empty, {"the PPD file " + empty + " is empty"}},
      {std::string(VEK_FIXTURES) + "/printing/unlisted.ppd",
       {"the PPD's *PCFileName \"UNLISTED.PPD\" is not in the bundle's printer list (TRV9000.PPD)",
        "PPD error 29: A control's group is not a roll-down. (*QWDuplex)"}},
      {kHostFixtures + "/broken.ppd",
       {"PPD error 28 (fatal): The file is not a PPD file of version 4.3.",
        "PPD error 25: The PPD file declares no property page.", "PPD error 26: The PPD file declares no group.",
        "PPD error 27: The PPD file declares no control."}},
      {std::string(VEK_FIXTURES) + "/printing/notappd.ppd",
       {"the PPD has no *PCFileName, so it is in no printer list",
        "PPD error 28 (fatal): The file is not a PPD file of version 4.3.",
        "PPD error 25: The PPD file declares no property page.", "PPD error 26: The PPD file declares no group.",
        "PPD error 27: The PPD file declares no control."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppd);
    const CommandRun run = Pdehost("--printer Office --ppd " + Quoted(c.ppd) + " " + Quoted(kBundle));
    EXPECT_EQ(run.exit, 1);
    std::string expected = "Initialize: 1 (flags 0)\n  the pane does not apply:\n";
    for (const std::string& reason : c.reasons) expected += "    " + reason + "\n";
    expected += "Terminate: 0\n";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("result: the pane does not apply\n"), std::string::npos) << run.out;
  }
}

// The PPD's secret notes, what the user types into each, and whether that
// text reaches the job as typed (the others go out encrypted or not at all).
const struct {
  const char* title;
  const char* typed;
  bool sentAsTyped;
} kSecrets[] = {
    {"PIN", "27182818", true},       {"Member Code", "mq7Zx2Lp", true}, {"Resume Code", "rS9kW4tQ", true},
    {"Sealed", "sE5hV8nB", true},    {"Personal", "61803398", true},    {"Department", "dP2yG6cJ", false},
};

// Two runs as a user makes them: the first types every kind of secret note
// and the user's name, the second only presses OK. No secret is in any
// line either run prints, nor in any file they leave but the injection
// file of the first run, where each goes in its note's PostScript (the
// Department password encrypted), never on its feature comment; the second
// run starts with them empty.
TEST(HostCommand, NoSecretInAnyLineOrFile) {
  TempFolder folder;       // where the runs leave their files
  TempDirectory scripts("scripts");  // what the user does, apart
  std::string script;
  for (const auto& s : kSecrets) script += std::string("field ") + s.title + "\ntype " + s.typed + "\n";
  script += "field User\ntype Ada\nok\n";
  const std::string settings = folder.path() + "/settings.plist";
  const std::string arguments = "--printer Office --ppd " + Quoted(kHostFixtures + "/secrets.ppd") +
                                " --settings " + Quoted(settings) + " --script ";
  const CommandRun first = Pdehost(arguments + Quoted(Write(scripts.path() + "/first.script", script)) + " " +
                                   Quoted(kBundle));
  ASSERT_EQ(first.exit, 0) << first.out;
  std::vector<std::string> injectionFiles;
  for (const std::string& name : folder.Files())
    if (name.rfind("Torvo.temp", 0) == 0) injectionFiles.push_back(folder.path() + "/" + name);
  ASSERT_EQ(injectionFiles.size(), 1u);
  const CommandRun second =
      Pdehost(arguments + Quoted(Write(scripts.path() + "/second.script", "ok\n")) + " " + Quoted(kBundle));
  ASSERT_EQ(second.exit, 0) << second.out;
  EXPECT_NE(second.out.find("  User: Ada\n"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("    site 30: %%VEKCustom1: Ada\\n\n"), std::string::npos) << second.out;
  EXPECT_NE(first.out.find("  type (8 characters into a password field)\n"), std::string::npos) << first.out;

  const std::vector<std::string> firstJob = ReadableIn(injectionFiles[0]);
  for (const auto& s : kSecrets) {
    SCOPED_TRACE(s.title);
    EXPECT_EQ(first.out.find(s.typed), std::string::npos) << first.out;
    EXPECT_EQ(second.out.find(s.typed), std::string::npos) << second.out;
    for (const std::string& name : folder.Files()) {
      const std::string path = folder.path() + "/" + name;
      if (path == injectionFiles[0]) continue;
      EXPECT_FALSE(Holds(ReadableIn(path), s.typed)) << name;
    }
    EXPECT_EQ(Holds(firstJob, s.typed), s.sentAsTyped);
  }
  // The injection entries of the first run, as printed: the secrets hidden.
  for (const char* entry : {"    site 20: %%BeginFeature: *QWPin \\n"
                            "/QWPin (\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022) def\\n%%EndFeature\\n\n",
                            "    site 30: %%PersPassword: \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\\n\n"})
    EXPECT_NE(first.out.find(entry), std::string::npos) << first.out;
  EXPECT_TRUE(std::regex_search(first.out, std::regex("    site 30: %%DeptPassword: [0-9A-F]{16}\\\\n\n")))
      << first.out;
  EXPECT_EQ(ModeOf(settings), 0600u);
  EXPECT_EQ(ModeOf(injectionFiles[0]), 0600u);
}

// A printer whose PPD, in the encoding named, has every kind of secret
// job note, each taking any text: notes of the special keywords, secret by
// their flag or by their keyword, whose text goes onto a comment line of
// its own; and notes whose text goes into their PostScript, inside a
// string literal or not, or onto the comment line their flag names.
std::string SecretNotesPPD(const std::string& folder, const std::string& encoding, const std::string& language) {
  return Write(folder + "/secrets-" + encoding + ".ppd",
               "*PPD-Adobe: \"4.3\"\n"
               "*FormatVersion: \"4.3\"\n"
               "*FileVersion: \"1.0\"\n"
               "*LanguageVersion: " + language + "\n"
               "*LanguageEncoding: " + encoding + "\n"
               "*PCFileName: \"TRV9000.PPD\"\n"
               "*ModelName: \"Torvo Secrets\"\n"
               "*NickName: \"Torvo Secrets\"\n"
               "*PSVersion: \"(3010.000) 0\"\n"
               "*OpenUI *PageSize/Page Size: PickOne\n"
               "*DefaultPageSize: A4\n"
               "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*CloseUI: *PageSize\n"
               "*%VEKJobNote *Notes1/Custom One: 40|Password\n"
               "*%VEKJobNote *Resume/Personal: 40\n"
               "*%VEKJobNote *DeptPassword/Department: 40\n"
               "*%VEKJobNote *QWSecret/Secret: 40|Password\n"
               "*%QWSecret: \"/QWSecret (<text>) def\"\n"
               "*%VEKJobNote *QWRaw/Raw: 40|Encrypt\n"
               "*%QWRaw: \"/QWRaw <text> def\"\n"
               "*%VEKJobNote *QWMember/Member: 40|Member\n"
               "*%VEKJobNote *QWResume/Resumed: 40|Resume\n");
}

// Passwords holding hexadecimal runs, typed into every kind of secret note
// in a Latin-1, a Shift-JIS and a UTF-8 PPD. A note decodes the runs before
// it converts the text, so the job holds each in a form other than as
// typed: runs that decode to letters, one that decodes to a NUL and ends
// the text there, one that decodes to no character, one to a character
// Latin-1 lacks. Nothing of any of them shows in what pdehost prints nor in
// any file the run leaves but the job: each holds "Zq8", and so does the
// job.
TEST(HostCommand, NoPartOfAPasswordShowsWhateverItHolds) {
  const char* const kNotes[] = {"Custom One", "Personal", "Department", "Secret", "Raw", "Member", "Resumed"};
  const struct {
    const char* typed;
    const char* job;  // in the job, as far as every encoding has it
  } kPasswords[] = {
      {"Zq8<41>ab", "Zq8Aab"}, {"pw<2D>Zq8<21>", "pw-Zq8!"}, {"Zq8<00>rest", "Zq8"},
      {"Zq8<E9>x", "Zq8"},     {"Zq8<E697A5>x", "Zq8"},
  };
  TempDirectory ppds("ppds");
  for (const auto& [encoding, language] : {std::pair<const char*, const char*>{"ISOLatin1", "English"},
                                           {"JIS83-RKSJ", "Japanese"}, {"UTF-8", "English"}}) {
    const std::string ppd = SecretNotesPPD(ppds.path(), encoding, language);
    for (const auto& password : kPasswords) {
      SCOPED_TRACE(std::string(encoding) + ": " + password.typed);
      TempFolder folder;
      std::string script;
      for (const char* note : kNotes) script += std::string("field ") + note + "\ntype " + password.typed + "\n";
      const CommandRun run = Pdehost("--printer Office --ppd " + Quoted(ppd) + " --settings " +
                                     Quoted(folder.path() + "/settings.plist") + " --script " +
                                     Quoted(Write(ppds.path() + "/run.script", script + "ok\n")) + " " +
                                     Quoted(kBundle));
      ASSERT_EQ(run.exit, 0) << run.out;
      EXPECT_EQ(run.out.find("Zq8"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find("    site 30: %%PersPassword: " + pdehost::kHiddenText + "\\n\n"), std::string::npos)
          << run.out;
      int jobs = 0;
      for (const std::string& name : folder.Files()) {
        const std::vector<std::string> texts = ReadableIn(folder.path() + "/" + name);
        if (name.rfind("Torvo.temp", 0) == 0) {
          ++jobs;
          EXPECT_TRUE(Holds(texts, password.job)) << name;
        } else {
          EXPECT_FALSE(Holds(texts, "Zq8")) << name;
        }
      }
      EXPECT_EQ(jobs, 1);
    }
  }
}

// Ticket files shaped to make a reader spend time and memory out of all
// proportion to them (elements nested a hundred thousand deep, a start tag
// with a hundred thousand attributes) are refused at once, and the user is
// told why.
TEST(HostCommand, AHostileTicketFileIsRefusedWithTheReason) {
  TempFolder folder;
  std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Items</key>";
  for (int i = 0; i < 100000; ++i) nested += "<dict>";
  std::string attributes = "<?xml version=\"1.0\"?><plist";
  for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
  attributes += "><dict/></plist>";
  // The same in UTF-16 without a byte-order mark, declared as Latin-1.
  std::string wide;
  std::string declared = attributes;
  declared.replace(declared.find("?>"), 0, " encoding=\"ISO-8859-1\"");
  for (char c : declared) wide += {c, '\0'};
  const struct {
    const char* name;
    const std::string& text;
    const char* reason;
  } cases[] = {
      {"nested.plist", nested, "XML: nesting too deep"},
      {"attributes.plist", attributes, "XML: a start tag with more than 16 attributes"},
      {"wide.plist", wide, "XML: the text holds U+0000"},
  };
  for (const auto& c : cases) {
    const std::string file = Write(folder.path() + "/" + c.name, c.text);
    const CommandRun run = Pdehost("--printer Office --ppd " + Quoted(kExamplePPD) + " --settings " + Quoted(file) +
                                   " " + Quoted(kBundle));
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.out, "pdehost: " + file + " is not a ticket file (" + c.reason + ")\n");
  }
}

// A saved option model of such a shape in a ticket is passed over as any
// that does not read back: the pane starts from its PPD and saves its own
// model in its place.
TEST(HostCommand, AHostileSavedModelIsPassedOver) {
  TempFolder folder;
  const std::string settings = folder.path() + "/settings.plist";
  const CFStringRef pane = CFSTR("com.vek.print.pde.TorvoJobNotes");
  {
    std::string nested = "<plist>";
    for (int i = 0; i < 100000; ++i) nested += "<array>";
    CFOwned<CFDataRef> model(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(nested.data()), CFIndex(nested.size())));
    PMTicketRef ticket = nullptr;
    ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicketType, &ticket), noErr);
    PMTicketSetCFData(ticket, pane, pane, model, false);
    std::string error;
    EXPECT_TRUE(pdehost::SaveTicketFile(ticket, settings, error)) << error;
    PMTicketRelease(ticket);
  }
  const CommandRun run =
      Pdehost("--printer Office --ppd " + Quoted(kExamplePPD) + " --settings " + Quoted(settings) + " " +
              Quoted(kBundle));
  EXPECT_EQ(run.exit, 0) << run.out;
  EXPECT_NE(run.out.find("result: ok\n"), std::string::npos) << run.out;

  PMTicketRef saved = nullptr;
  std::string error;
  ASSERT_TRUE(pdehost::LoadTicketFile(settings, &saved, error)) << error;
  CFDataRef model = nullptr;
  EXPECT_EQ(PMTicketGetCFData(saved, kPMTopLevel, kPMTopLevel, pane, &model), noErr);
  CFOwned<CFPropertyListRef> root(
      model ? CFPropertyListCreateWithData(nullptr, model, kCFPropertyListImmutable, nullptr, nullptr) : nullptr);
  EXPECT_TRUE(root.get() && CFGetTypeID(root.get()) == CFDataGetTypeID());
  PMTicketRelease(saved);
}

// A disk that fills (here the run may write no file larger than 512 bytes)
// fails Sync, says so, and the host does not report success.
TEST(HostCommand, AFullDiskFailsSync) {
  TempFolder folder;
  const CommandRun run =
      Pdehost("--printer Office --ppd " + Quoted(kExamplePPD) + " --script " + Quoted(kDemoScript) + " " +
                  Quoted(kBundle),
              "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(run.exit, 1) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("TorvoJobNotes: the notes could not be written into the job "
                                                    "\\(-?[0-9]+\\)\n")))
      << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex("\nSync: -?[1-9][0-9]*\n"))) << run.out;
  EXPECT_NE(run.out.find("result: FAILED\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("print settings: 1 item\n"), std::string::npos) << "only the saved model: " << run.out;
  EXPECT_EQ(folder.Files(), std::vector<std::string>{});
}

// What a script meant to do that could not be done is said, never passed
// over: actions for a window that never opened, and a picture the host
// could not save, which fails the run as --png does.
TEST(HostCommand, AScriptsUndoneActionsAreReported) {
  TempDirectory folder("vekscript");
  struct Case {
    const char* script;
    const char* said;
    int exit;
  } cases[] = {
      {"dialog Nowhere\n  button OK\n  button Cancel\nok\n",
       "  (the window \"Nowhere\" did not open: 2 actions in it not done)\n", 0},
      {"address 127.0.0.1\nok\n", "  (the printer-address dialog did not open: 127.0.0.1 not typed)\n", 0},
      {"snapshot missing/pane.png\nok\n", "    could not save missing/pane.png\n", 1},
  };
  for (const Case& c : cases) {
    const std::string script = Write(folder.path() + "/test.script", c.script);
    const CommandRun run = Pdehost("--printer Office --ppd " + Quoted(kExamplePPD) + " --script " + Quoted(script) +
                                       " " + Quoted(kBundle),
                                   "cd " + Quoted(folder.path()) + " && TMPDIR=" + Quoted(folder.path()) + " ");
    EXPECT_NE(run.out.find(std::string("    the dialog closes\n") + (c.exit ? "" : c.said)), std::string::npos)
        << c.script << run.out;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << c.script << run.out;
    EXPECT_EQ(run.exit, c.exit) << c.script << run.out;
    EXPECT_NE(run.out.find(c.exit ? "result: FAILED\n" : "result: ok\n"), std::string::npos) << c.script << run.out;
  }
}

// A bundle without a valid cipher key: the Encrypt note says it cannot be
// encrypted and holds OK back while it holds text; emptied, everything else
// the user typed is sent.
TEST(HostCommand, WithoutTheCipherKeyTheUserIsTold) {
  TempFolder folder;
  const std::string copy = folder.path() + "/TorvoJobNotes.plugin";
  std::filesystem::copy(kBundle, copy, std::filesystem::copy_options::recursive);
  const std::string info = copy + "/Contents/Info.plist";
  std::string plist = ReadFile(info);
  const std::regex key("<key>VEKNoteEncryptionKey</key>\\s*<string>[^<]*</string>");
  ASSERT_TRUE(std::regex_search(plist, key));
  Write(info, std::regex_replace(plist, key, ""));
  const std::string script = Write(folder.path() + "/nokey.script",
                                   "field User Name\ntype Ada\nfield Personal Password\ntype 4711\nok\n"
                                   "key backspace 4\nok\n");
  const CommandRun run =
      Pdehost("--printer Office --ppd " + Quoted(kExamplePPD) + " --script " + Quoted(script) + " " + Quoted(copy));
  EXPECT_EQ(run.exit, 0) << run.out;
  EXPECT_NE(run.out.find("  ok\n"
                         "    1 beep\n"
                         "    message: Personal Password cannot be encrypted: no valid encryption key is set up. "
                         "Empty it to print without it.\n"
                         "    the dialog stays open\n"
                         "  key backspace 4\n"
                         "  ok\n"
                         "    the dialog closes\n"
                         "Sync: 0\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("    site 30: %%VEKCustom1: Ada\\n\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("PersPassword"), std::string::npos) << run.out;
}

}  // namespace
