// The job-notes pane object: whether it applies, the model it shares with
// the other job-notes panes of the process, Sync in both directions, the
// summary, and a snapshot of the pane.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>

#include "../foundation/print_session.h"
#include "../support/temp_folder.h"
#include "SharedPPDManager.h"
#include "TorvoJobNotesPDE.h"
#include "UI_MessageBox.h"
#include "UI_Panel.h"
#include "jobnotes_test_util.h"
#include "platform/system/gestalt.h"

namespace {

using namespace jobnotes_test;

bool Registered() {
  long value = 0;
  return Gestalt(kSharedPPDSelector, &value) == noErr;
}

// A Print dialog for one printer: its session, a window with the pane's
// user pane, and pane objects made in it.
class PrintDialog {
 public:
  explicit PrintDialog(const std::string& ppd) : session("Office", ppd.c_str()), window(560, 500) {
    JobNotesBundle();
    pane = userPane(window, rect(0, 0, 450, 525));
  }
  std::unique_ptr<TorvoJobNotesPDE> Open(OSStatus expected = noErr) {
    auto object = std::make_unique<TorvoJobNotesPDE>();
    EXPECT_TRUE(object->IsValid());
    PMPDEFlags flags = 7;
    EXPECT_EQ(object->Initialize(&flags, 0, pane, session), expected);
    if (expected == noErr) {
      EXPECT_EQ(flags, 0u);
    }
    return object;
  }
  PMTicketRef Settings() const { return session.Settings(); }

  TestPrintSession session;
  TestWindow window;
  ControlRef pane = nullptr;
};

class JobNotesPane : public ::testing::Test {
 protected:
  std::string Served(const std::string& lines) { return mTexts.Write(ServedPPD(lines), "served.ppd"); }
  TempFolder mFolder;
  ppdparse::Texts mTexts;
};

TEST_F(JobNotesPane, AppliesToTheExamplePrinter) {
  PrintDialog dialog(kExamplePPD);
  auto pane = dialog.Open();
  EXPECT_TRUE(pane->IsInitialised());
  ASSERT_NE(pane->Notes(), nullptr);
  EXPECT_EQ(pane->Notes()->Count(), 6);
  EXPECT_NE(pane->Panel(), nullptr);
  EXPECT_EQ(pane->Model()->RetainCount(), 1);
  EXPECT_TRUE(Registered());
  EXPECT_EQ(pane->Open(), noErr);
  EXPECT_EQ(pane->Close(), noErr);
  UInt32 width = 0, height = 0;
  pane->PaneSize(width, height);
  EXPECT_EQ(width, 525u);
  EXPECT_EQ(height, 450u);
  EXPECT_TRUE(CFEqual(pane->GetTitle(), CFSTR("Job Notes")));
  pane.reset();
  EXPECT_FALSE(Registered());
}

TEST_F(JobNotesPane, DoesNotApplyToAnotherPrinter) {
  PrintDialog dialog(std::string(VEK_FIXTURES) + "/printing/unlisted.ppd");
  PMTicketSetCFString(dialog.Settings(), kBundleID, kDataKey, CFSTR("/tmp/earlier"), false);
  auto pane = dialog.Open(1);
  CFStringRef path = nullptr;
  EXPECT_EQ(PMTicketGetCFString(dialog.Settings(), kPMTopLevel, kPMTopLevel, kDataKey, &path), kPMKeyNotFound);
  EXPECT_EQ(pane->Model(), nullptr);
  EXPECT_EQ(pane->Notes(), nullptr);
  EXPECT_EQ(pane->Panel(), nullptr);
  EXPECT_FALSE(Registered());
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(pane->GetSummaryText(&titles, &values), kPMInvalidPDEContext);

  TorvoJobNotesPDE none;
  PMPDEFlags flags = 0;
  EXPECT_EQ(none.Initialize(&flags, 0, dialog.pane, nullptr), 1);
}

TEST_F(JobNotesPane, PrinterWithoutJobNotesIsNotServed) {
  PrintDialog dialog(Served(""));
  auto pane = dialog.Open(1);
  EXPECT_FALSE(Registered());
}

// A second dialog takes the model the first one registered; the model goes
// with the last pane.
TEST_F(JobNotesPane, DialogsOfOneProcessShareTheModel) {
  PrintDialog first(kExamplePPD), second(kExamplePPD);
  auto a = first.Open();
  auto b = second.Open();
  ASSERT_EQ(a->Model(), b->Model());
  EXPECT_EQ(a->Model()->RetainCount(), 2);
  a.reset();
  EXPECT_EQ(b->Model()->RetainCount(), 1);
  EXPECT_TRUE(Registered());
  b.reset();
  EXPECT_FALSE(Registered());
}

// A pane rebuilt from the tickets while another holds the registered model
// lists a second model; each pane gives back only its own.
TEST_F(JobNotesPane, RebuildWhileAnotherPaneHoldsTheModel) {
  PrintDialog first(kExamplePPD), second(kExamplePPD);
  auto a = first.Open();
  auto b = second.Open();
  VEKPPD* shared = a->Model();
  EXPECT_EQ(b->Sync(second.session, true), noErr);
  ASSERT_NE(b->Model(), nullptr);
  EXPECT_NE(b->Model(), shared);
  EXPECT_EQ(shared->RetainCount(), 1);
  EXPECT_EQ(b->Model()->RetainCount(), 1);
  a.reset();  // deletes the first model only
  EXPECT_TRUE(Registered());
  CFArrayRef titles = nullptr, values = nullptr;
  ASSERT_EQ(b->GetSummaryText(&titles, &values), noErr);
  EXPECT_EQ(CFArrayGetCount(titles), 5);
  CFRelease(titles);
  CFRelease(values);
  // A third dialog takes the model listed last.
  PrintDialog third(kExamplePPD);
  auto c = third.Open();
  EXPECT_EQ(c->Model(), b->Model());
  b.reset();
  c.reset();
  EXPECT_FALSE(Registered());
}

// A rebuild from the tickets registers the new model in place of the old
// one; the pane's end deletes it. A pane that does not apply syncs to 0.
TEST_F(JobNotesPane, RebuiltModelIsTheRegisteredOne) {
  PrintDialog dialog(kExamplePPD);
  auto pane = dialog.Open();
  EXPECT_EQ(pane->Sync(dialog.session, true), noErr);
  ASSERT_NE(pane->Model(), nullptr);
  EXPECT_EQ(pane->Model()->RetainCount(), 1);
  VEKPPD* shared = GetSharedPPDManager(nullptr);
  EXPECT_EQ(shared, pane->Model());
  ReleasePPDManager(shared);
  EXPECT_EQ(pane->Notes()->Count(), 6);
  EXPECT_EQ(pane->Panel()->Browser()->RowCount(), 6u);
  pane.reset();
  EXPECT_FALSE(Registered());

  PrintDialog other(std::string(VEK_FIXTURES) + "/printing/unlisted.ppd");
  auto idle = other.Open(1);
  EXPECT_EQ(idle->Sync(other.session, false), noErr);
  EXPECT_EQ(idle->Sync(nullptr, true), 1);
  EXPECT_EQ(idle->Model(), nullptr);
}

TEST_F(JobNotesPane, ModelOfAnotherPPDIsNotShared) {
  Document example = ppdparse::Open(kExamplePPD, ppdparse::kKeepAll);
  ASSERT_TRUE(InstallSharedPPDManager(example.get()));
  Owned<CFURLRef> same(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(kExamplePPD.c_str()), CFIndex(kExamplePPD.size()), false));
  const std::string otherPath = std::string(VEK_FIXTURES) + "/printing/cupsok.ppd";
  Owned<CFURLRef> other(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(otherPath.c_str()), CFIndex(otherPath.size()), false));
  EXPECT_EQ(GetSharedPPDManager(other), nullptr);
  EXPECT_EQ(GetSharedPPDManager(same), example.get());
  EXPECT_EQ(example->RetainCount(), 2);
  ReleasePPDManager(example.get());
  EXPECT_TRUE(Registered());
  ReleasePPDManager(example.get());
  EXPECT_FALSE(Registered());
  example.release();  // deleted by its last release
}

const char kSyncNotes[] =
    "*%VEKJobNote *Notes1/User: 20\n"
    "*%VEKJobNote *QWAccount/Account: 8|Numeric\n*%DefaultQWAccount: 1234\n"
    "*%VEKJobNote *Resume/Password: 8|Password|Resume|Encrypt\n*%DefaultResume: abc\n";

// OK writes the notes into the job and the model into the ticket; the next
// dialog of the same printer finds the user's text again.
TEST_F(JobNotesPane, SyncCarriesTheNotesToTheJobAndTheNextDialog) {
  const std::string ppd = Served(kSyncNotes);
  PrintDialog dialog(ppd);
  auto pane = dialog.Open();
  headless::Redraw(dialog.window, true);
  UI_JobNotesBrowser& browser = *pane->Panel()->Browser();
  headless::Click(FieldTitled(browser, "User")->Field());
  headless::TypeText(dialog.window, "Ada");
  EXPECT_EQ(pane->Sync(dialog.session, false), noErr);
  const std::vector<std::string> injected = Injected(dialog.Settings());
  ASSERT_EQ(injected.size(), 3u);
  EXPECT_EQ(injected[0], "30: %%VEKCustom1: Ada\n");
  EXPECT_EQ(injected[1], "20: %%BeginFeature: *QWAccount 1234\n%%EmptyOption\n\n%%EndFeature\n");
  EXPECT_EQ(injected[2].substr(0, 20), "30: %%PersPassword: ");
  EXPECT_EQ(injected[2].find("abc"), std::string::npos);
  CFDataRef saved = nullptr;
  EXPECT_EQ(PMTicketGetCFData(dialog.Settings(), kPMTopLevel, kPMTopLevel, kBundleID, &saved), noErr);
  pane.reset();

  auto next = dialog.Open();
  EXPECT_STREQ(NoteTitled(*next->Notes(), "User")->Control()->GetNotes(), "Ada");
  // The password is never kept with the model.
  EXPECT_EQ(NoteTitled(*next->Notes(), "Password")->Control()->GetNotes(), nullptr);
}

// Without a valid key the note marked Encrypt is left out and the failure
// reported; everything else the user typed still reaches the job and the
// next dialog.
TEST_F(JobNotesPane, SyncWithoutTheCipherKeyLosesNothingElse) {
  PrintDialog dialog(Served(kSyncNotes));
  auto pane = dialog.Open();
  headless::Redraw(dialog.window, true);
  headless::Click(FieldTitled(*pane->Panel()->Browser(), "User")->Field());
  headless::TypeText(dialog.window, "Ada");
  gQw_EncryptionKey = "";
  CaughtStderr caught;
  const OSStatus status = pane->Sync(dialog.session, false);
  const std::string said = caught.Text();
  LoadNoteEncryptionKey(JobNotesBundle());
  EXPECT_EQ(status, paramErr);
  EXPECT_EQ(said,
            "TorvoJobNotes: the note \"Password\" was left out of the job: it cannot be encrypted without a valid "
            "key (-50)\n");
  EXPECT_EQ(Injected(dialog.Settings()),
            (std::vector<std::string>{"30: %%VEKCustom1: Ada\n",
                                      "20: %%BeginFeature: *QWAccount 1234\n%%EmptyOption\n\n%%EndFeature\n"}));
  EXPECT_EQ(pane->Model(), nullptr);
  EXPECT_EQ(pane->Notes(), nullptr);
  pane.reset();
  EXPECT_FALSE(Registered());
  auto next = dialog.Open();
  EXPECT_STREQ(NoteTitled(*next->Notes(), "User")->Control()->GetNotes(), "Ada");
}

// An injection file that cannot be written (here the process may write no
// more than a few bytes, as on a full disk) fails Sync, says so, and leaves
// no earlier job's file in the ticket.
TEST_F(JobNotesPane, FailedInjectionWriteFailsSync) {
  PrintDialog dialog(Served(kSyncNotes));
  PMTicketSetCFString(dialog.Settings(), kBundleID, kDataKey, CFSTR("/tmp/earlier"), false);
  auto pane = dialog.Open();
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const struct rlimit small = {16, saved.rlim_max};
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  CaughtStderr caught;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const OSStatus status = pane->Sync(dialog.session, false);
  setrlimit(RLIMIT_FSIZE, &saved);
  const std::string said = caught.Text();
  std::signal(SIGXFSZ, previous);
  EXPECT_NE(status, noErr);
  EXPECT_EQ(said, "TorvoJobNotes: the notes could not be written into the job (" + std::to_string(status) + ")\n");
  CFStringRef path = nullptr;
  EXPECT_EQ(PMTicketGetCFString(dialog.Settings(), kPMTopLevel, kPMTopLevel, kDataKey, &path), kPMKeyNotFound);
  EXPECT_EQ(pane->Model(), nullptr);
  EXPECT_EQ(mFolder.Files(), std::vector<std::string>{}) << "nothing half written is left";
}

TEST_F(JobNotesPane, SummaryShowsTheSwitchedOnNotes) {
  PrintDialog dialog(Served(
      "*%VEKJobNote *QWLong/Long: 40\n*%DefaultQWLong: abcdefghijklmnopqrstuvwxyz01234567\n"
      "*%VEKJobNote *QWExact/Exact: 40\n*%DefaultQWExact: abcdefghijklmnopqrstuvwxyz01234\n"
      "*%VEKJobNote *QWPass/Password: 8|Password\n*%DefaultQWPass: pw\n"
      "*%VEKJobNote *QWMember/Member: 8|Member\n"
      "*%VEKJobNote *QWOff/Off: 10|OnOfSwitch\n*%DefaultQWOff: hidden\n"
      "*%VEKJobNote *QWEmpty/Empty: 10\n"
      "*%VEKJobNote *QWEnc/Encrypted: 8|Encrypt\n*%DefaultQWEnc: e1\n"
      "*%VEKJobNote *QWRes/Resumed: 8|Resume\n*%DefaultQWRes: r1\n"
      "*%VEKJobNote *Resume/Personal: 8\n*%DefaultResume: p1\n"
      "*%VEKJobNote *DeptPassword/Department: 8\n*%DefaultDeptPassword: d1\n"));
  auto pane = dialog.Open();
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(pane->GetSummaryText(&titles, nullptr), kPMInvalidPDEContext);
  ASSERT_EQ(pane->GetSummaryText(&titles, &values), noErr);
  std::vector<std::string> lines;
  for (CFIndex i = 0; i < CFArrayGetCount(titles); ++i)
    lines.push_back(utf8(CFStringRef(CFArrayGetValueAtIndex(titles, i))) + ": " +
                    utf8(CFStringRef(CFArrayGetValueAtIndex(values, i))));
  CFRelease(titles);
  CFRelease(values);
  const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Long: abcdefghijklmnopqrstuvwxyz01234\u2026",
                       "Exact: abcdefghijklmnopqrstuvwxyz01234",
                       "Password: " + bullets,
                       "Member: " + bullets,
                       "Empty: ",
                       "Encrypted: " + bullets,
                       "Resumed: " + bullets,
                       "Personal: " + bullets,
                       "Department: " + bullets,
                   }));
}

// The pane as the user sees it: the current field framed in the highlight,
// the message box framed in gray with its warning.
TEST_F(JobNotesPane, Snapshot) {
  PrintDialog dialog(Served(kSyncNotes));
  auto pane = dialog.Open();
  ShowWindow(dialog.window);
  UI_JobNotesBrowser& browser = *pane->Panel()->Browser();
  UI_EditControl& account = *FieldTitled(browser, "Account");
  headless::Click(account.Field());
  headless::TypeText(dialog.window, "5678x");
  EXPECT_EQ(std::string(pane->Panel()->MessageBox()->Text()), "Account takes at most 8 characters.");

  const std::string png = mFolder.path() + "/pane.png";
  ASSERT_TRUE(headless::SaveWindowPNG(dialog.window, png));
  auto high = [](const RGBColor& c) { return std::vector<int>{c.red >> 8, c.green >> 8, c.blue >> 8}; };
  Rect field;
  GetControlBounds(account.Field(), &field);
  EXPECT_EQ(high(headless::PixelAt(dialog.window, field.left, field.top + 5)), (std::vector<int>{0x38, 0x75, 0xD7}));
  const Rect box = pane->Panel()->MessageBox()->GetBounds();
  EXPECT_EQ(high(headless::PixelAt(dialog.window, box.left + 100, box.top)), (std::vector<int>{0x90, 0x90, 0x90}));
  EXPECT_EQ(high(headless::PixelAt(dialog.window, box.left + 3, box.top + 3)), (std::vector<int>{0xEE, 0xEE, 0xEE}));
  Rect list;
  GetControlBounds(browser.BrowserControl(), &list);
  EXPECT_EQ(high(headless::PixelAt(dialog.window, list.left + 100, list.bottom - 2)), (std::vector<int>{0xFF, 0xFF, 0xFF}));
}

// A warning that wraps stays inside the message box: every line of it is
// drawn within the box's text rectangle, in the display list and in the
// image, which shows nothing of it past the rectangle's right edge.
TEST_F(JobNotesPane, AWrappedWarningStaysInsideTheMessageBox) {
  PrintDialog dialog(Served("*%VEKJobNote *QWWide/Wide Warehouse Waybill Number of the Month for the Whole Western Wing: 6|Numeric\n"));
  auto pane = dialog.Open();
  ShowWindow(dialog.window);
  headless::Click(FieldTitled(*pane->Panel()->Browser(), "Wide Warehouse Waybill Number of the Month for the Whole Western Wing")->Field());
  headless::ClearDisplayList(dialog.window);
  headless::TypeText(dialog.window, "W");
  const Rect box = pane->Panel()->MessageBox()->GetBounds();
  Rect text = box;
  InsetRect(&text, 7, 7);
  int lines = 0;
  for (const headless::DisplayItem& item : headless::DisplayList(dialog.window)) {
    if (item.op != headless::DisplayOp::Text || item.rect.top < box.top || item.rect.top >= box.bottom) continue;
    ++lines;
    EXPECT_GE(item.rect.left, text.left) << item.text;
    EXPECT_LE(item.rect.right, text.right) << item.text;
    ASSERT_FALSE(item.lefts.empty());
    EXPECT_EQ(item.lefts.front(), item.rect.left);
  }
  EXPECT_GE(lines, 2) << "the warning wraps";
  auto ink = [](const RGBColor& c) { return c.red < 0xC000 || c.green < 0xC000 || c.blue < 0xC000; };
  for (int h = text.right; h < box.right - 1; ++h)
    for (int v = text.top; v < text.bottom; ++v) ASSERT_FALSE(ink(headless::PixelAt(dialog.window, h, v))) << h << "," << v;
}

}  // namespace
