/*
 * A test print-dialog pane plugin. Each pane adds itself to the shared count sLive and takes its
 * title from the bundle. It is valid only when that title loaded and sFailNext was not set, and
 * sFailNext is cleared so a forced failure hits just the next pane. Initialize needs a string from
 * the bundle's resources. Sync writes one job comment into the session's print-settings ticket.
 * Close succeeds only after Open has been called at least once.
 */
#include "TestPane.h"

#include "plugin/Identity.h"
#include "plugin/PDEBundle.h"
#include "plugin/PDESkeleton.h"
#include "ticket/VEKJobTicket.h"

int TestPane::sLive = 0;
bool TestPane::sFailNext = false;

namespace {
constexpr PlugInIdentity kTestPaneIdentity = {FOUR_CHAR_CODE("TEST"), "com.vek.test.TestPane", "TestPane"};
}

VEK_DEFINE_PDE_PLUGIN(TestPanePluginFactory, TestPane, kTestPaneIdentity)

TestPane::TestPane() {
  ++sLive;
  PDEBundle::InitBundle(GetBundleRef());
  mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
  mValid = mTitle && !sFailNext;
  sFailNext = false;
}

TestPane::~TestPane() {
  if (mTitle) CFRelease(mTitle);
  --sLive;
}

void TestPane::PaneSize(UInt32& width, UInt32& height) const {
  width = 300;
  height = 120;
}

// Applies when the bundle's string list 128 can be read from its resources.
OSStatus TestPane::Initialize(PMPDEFlags* flags, PMPDERef, ControlRef, PMPrintSession) {
  ResFileRefNum map = CFBundleOpenBundleResourceMap(GetBundleRef());
  // A map of -1 means the bundle's resources could not be opened, which is reported as failure 1.
  if (map == -1) return 1;
  Str255 text;
  {
    // The block ends before the map is closed, so the earlier resource file is current again
    // first.
    SaveRestoreResFile current(map);
    GetIndString(text, 128, 1);
  }
  CFBundleCloseBundleResourceMap(GetBundleRef(), map);
  if (flags) *flags = 0;
  return text[0] ? noErr : 1;
}

// With the settings accepted, hands one comment line to the job through the
// session's print-settings ticket.
OSStatus TestPane::Sync(PMPrintSession session, Boolean reinitialize) {
  // No session, or a reinitializing sync, writes nothing and still counts as success.
  if (!session || reinitialize) return noErr;
  PrintSettingsTicket settings(session);
  CFStringRef key = CreatePostscriptDataFileKey();
  VEKJobTicket job(&settings, key);
  if (key) CFRelease(key);
  unsigned char line[] = "%%TestPane: ready\n";
  // Subtracting one drops the array's terminating NUL, and the ticket is saved only when the add
  // succeeded.
  bool saved = job.Add(kInjectSiteJobComment, line, sizeof line - 1) && job.Save(GetBundleID());
  return saved ? noErr : 1;
}

OSStatus TestPane::GetSummaryText(CFArrayRef* titles, CFArrayRef* values) {
  const void* title[] = {mTitle};
  const void* value[] = {CFSTR("ready")};
  *titles = CFArrayCreate(nullptr, title, 1, &kCFTypeArrayCallBacks);
  *values = CFArrayCreate(nullptr, value, 1, &kCFTypeArrayCallBacks);
  return noErr;
}

OSStatus TestPane::Open() {
  ++mOpens;
  return noErr;
}

OSStatus TestPane::Close() { return mOpens > 0 ? noErr : 1; }
