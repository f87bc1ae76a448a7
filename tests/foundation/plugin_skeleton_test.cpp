/*
 * Drives the plug-in skeleton through the test pane's factory as a printing dialog would. The
 * factory makes a COM-style instance, and QueryInterface on it hands out the dialog extension
 * interface. That interface's table runs Prologue, Initialize, Open, Close, GetSummaryText, Sync
 * and Terminate on a context that holds a TestPane. Reference counts are checked at three levels:
 * the instance's count, each interface's own Retain and Release, and the shared interface file,
 * which stays loaded while any interface lives. Leftover instances, panes and loaded files show up
 * in the counters of TestPane and the StandIn functions.
 */
#include <gtest/gtest.h>

#include "TestPane.h"
#include "platform/standin.h"
#include "plugin/Identity.h"
#include "plugin/PDEBundle.h"
#include "plugin/PlugInInterface.h"
#include "plugin_test_util.h"

extern "C" void* TestPanePluginFactory(CFAllocatorRef, CFUUIDRef);

namespace {

// The UUID is created once and kept for the whole process, so it is never released.
CFUUIDRef pdeType() {
  static CFUUIDRef type = CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionTypeIDStr));
  return type;
}

// The bytes are returned by value, so the temporary string and UUID can be released before
// returning.
REFIID iid(const char* text) {
  CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
  CFUUIDRef uuid = CFUUIDCreateFromString(nullptr, s);
  CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
  CFRelease(uuid);
  CFRelease(s);
  return bytes;
}

class Skeleton : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testPaneBundle(), nullptr);
    // Asking for the dialog extension type makes one instance with a count of 1. TearDown expects
    // its release to take that count to 0, so a test that releases the instance itself must set
    // instance_ to null.
    instance_ = static_cast<PlugInInstance*>(TestPanePluginFactory(nullptr, pdeType()));
    ASSERT_NE(instance_, nullptr);
  }
  void TearDown() override {
    if (instance_) {
      EXPECT_EQ(IUnknownRelease(instance_), 0u);
    }
  }
  // The interface's own count starts at 1 and is what the tests retain and release. The instance's
  // count stays as it was.
  PMPlugInHeaderInterface* interface() {
    LPVOID result = nullptr;
    EXPECT_EQ(instance_->vtablePtr->QueryInterface(instance_, iid(kDialogExtensionIntfIDStr), &result), S_OK);
    return static_cast<PMPlugInHeaderInterface*>(result);
  }
  const PlugInIntfVTable* table(PMPlugInHeaderInterface* intf) {
    // Reads the interface's table as PlugInIntfVTable to reach the dialog operations beyond the
    // header's.
    return reinterpret_cast<const PlugInIntfVTable*>(intf->vtable);
  }
  PlugInInstance* instance_ = nullptr;
};

// The factory ID is retained before the instance's last release because instance_ cannot be read
// after it. The count of 0 afterwards shows that releasing the instance unregisters it.
TEST_F(Skeleton, FactoryRegistersItsInstance) {
  EXPECT_EQ(StandInPlugInInstanceCount(instance_->factoryID), 1);
  EXPECT_EQ(TestPanePluginFactory(nullptr, instance_->factoryID), nullptr) << "type not listed";
  CFUUIDRef factory = static_cast<CFUUIDRef>(CFRetain(instance_->factoryID));
  EXPECT_EQ(IUnknownRelease(instance_), 0u);
  instance_ = nullptr;
  EXPECT_EQ(StandInPlugInInstanceCount(factory), 0) << "unregistered at the end";
  CFRelease(factory);
}

TEST_F(Skeleton, IUnknownCountsAndUnknownInterfaces) {
  LPVOID result = nullptr;
  // Asking for IUnknown returns the instance itself and raises its count to 2. One release brings
  // it back to 1, so TearDown's release still ends at 0.
  EXPECT_EQ(QueryInterface(instance_, CFUUIDGetUUIDBytes(IUnknownUUID), &result), S_OK);
  EXPECT_EQ(result, instance_);
  EXPECT_EQ(instance_->refCount, 2u);
  EXPECT_EQ(IUnknownRelease(instance_), 1u);
  // result starts non-null so the test can see an unknown interface clear it. A null instance
  // gives 0 from both AddRef and Release.
  result = instance_;
  EXPECT_EQ(QueryInterface(instance_, iid("00000000-1111-2222-3333-444444444444"), &result), E_NOINTERFACE);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(IUnknownAddRef(nullptr), 0u);
  EXPECT_EQ(IUnknownRelease(nullptr), 0u);
}

// Retain raises the interface's count to 2, so both releases at the end are needed. The first only
// lowers the count and clears the caller's pointer; the second frees the interface.
TEST_F(Skeleton, InterfaceOperationsInTheDialogsOrder) {
  PMPlugInHeaderInterface* intf = interface();
  ASSERT_NE(intf, nullptr);
  EXPECT_EQ(instance_->refCount, 1u) << "the instance's count is not changed";
  const PlugInIntfVTable* ops = table(intf);
  EXPECT_EQ(ops->plugInHeader.Retain(intf), noErr);
  PMPlugInAPIVersion version = {9, 9, 9, 9};
  EXPECT_EQ(ops->plugInHeader.GetAPIVersion(intf, &version), noErr);
  EXPECT_EQ(version.buildVersionMajor, 1u);
  EXPECT_EQ(version.buildVersionMinor, 0u);
  EXPECT_EQ(version.baseVersionMajor, 1u);
  EXPECT_EQ(version.baseVersionMinor, 0u);

  PMPDEContext context = nullptr;
  OSType creator = 0;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 width = 0, height = 0;
  // Prologue makes the context and hands out a kind string that the caller releases. The width and
  // height of 300 by 120 are the pane's fixed size.
  ASSERT_EQ(ops->Prologue(&context, &creator, &kind, &title, &width, &height), noErr);
  EXPECT_EQ(creator, FOUR_CHAR_CODE("TEST"));
  EXPECT_TRUE(CFEqual(kind, CFSTR("com.vek.test.TestPane")));
  EXPECT_TRUE(CFEqual(title, CFSTR("Test Pane")));
  EXPECT_EQ(width, 300u);
  EXPECT_EQ(height, 120u);
  CFRelease(kind);

  PMPDEFlags flags = 7;
  EXPECT_EQ(ops->Initialize(context, &flags, 0, nullptr, nullptr), noErr) << "string list 128 read";
  EXPECT_EQ(ops->Open(context), noErr);
  EXPECT_EQ(ops->Close(context), noErr);
  CFArrayRef titles = nullptr, values = nullptr;
  EXPECT_EQ(ops->GetSummaryText(context, &titles, &values), noErr);
  EXPECT_EQ(CFArrayGetCount(titles), 1);
  CFRelease(titles);
  CFRelease(values);
  EXPECT_EQ(ops->Sync(context, nullptr, false), noErr);
  // Terminate deletes the pane, which is why no TestPane is alive afterwards.
  EXPECT_EQ(ops->Terminate(context, noErr), noErr);
  EXPECT_EQ(TestPane::sLive, 0);

  PMPlugInHeaderInterface* keep = intf;
  EXPECT_EQ(ops->plugInHeader.Release(&keep), noErr);  // from 2 to 1
  EXPECT_EQ(keep, nullptr) << "the caller's pointer is cleared";
  keep = intf;
  EXPECT_EQ(ops->plugInHeader.Release(&keep), noErr);  // the end
  // Release accepts both a null interface and a null pointer to one, and still returns noErr.
  PMPlugInHeaderInterface* none = nullptr;
  EXPECT_EQ(Release(&none), noErr);
  EXPECT_EQ(Release(nullptr), noErr);
}

TEST_F(Skeleton, NullOrInvalidContexts) {
  PMPlugInHeaderInterface* intf = interface();
  const PlugInIntfVTable* ops = table(intf);
  // Each operation returns kPMInvalidPDEContext for a null context.
  EXPECT_EQ(ops->Terminate(nullptr, noErr), kPMInvalidPDEContext);
  EXPECT_EQ(ops->Initialize(nullptr, nullptr, 0, nullptr, nullptr), kPMInvalidPDEContext);
  EXPECT_EQ(ops->Sync(nullptr, nullptr, true), kPMInvalidPDEContext);
  EXPECT_EQ(ops->GetSummaryText(nullptr, nullptr, nullptr), kPMInvalidPDEContext);
  EXPECT_EQ(ops->Open(nullptr), kPMInvalidPDEContext);
  EXPECT_EQ(ops->Close(nullptr), kPMInvalidPDEContext);

  // With sFailNext set, the next pane is built invalid, and Prologue deletes it, clears the
  // context and the kind, and fails. The context starts non-null so the test can see it cleared.
  TestPane::sFailNext = true;
  PMPDEContext context = reinterpret_cast<PMPDEContext>(1);
  OSType creator;
  CFStringRef kind = nullptr, title = nullptr;
  UInt32 w, h;
  EXPECT_EQ(ops->Prologue(&context, &creator, &kind, &title, &w, &h), kPMInvalidPDEContext);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(kind, nullptr);
  EXPECT_EQ(TestPane::sLive, 0) << "the invalid pane was deleted";
  // The interface was never retained here, so this single release ends it.
  Release(&intf);
}

TEST_F(Skeleton, InterfaceFileLivesWhileAnyInterfaceDoes) {
  // The load count is read first because earlier tests may already have loaded the file; only the
  // difference is checked.
  CFIndex loads = StandInNibLoadCount();
  PMPlugInHeaderInterface* first = interface();
  PMPlugInHeaderInterface* second = interface();
  EXPECT_EQ(Retain(first), noErr);
  EXPECT_EQ(Retain(second), noErr);
  EXPECT_EQ(StandInNibLoadCount(), loads + 1) << "loaded once";
  EXPECT_NE(gPluginNIB, nullptr);
  // Each interface was queried once and retained once, so it needs two releases to end. The file
  // stays while the second interface is alive and is unloaded only with the last one.
  for (int i = 0; i < 2; ++i) {
    PMPlugInHeaderInterface* p = first;
    Release(&p);
  }
  EXPECT_NE(gPluginNIB, nullptr) << "the second interface still uses it";
  for (int i = 0; i < 2; ++i) {
    PMPlugInHeaderInterface* p = second;
    Release(&p);
  }
  EXPECT_EQ(gPluginNIB, nullptr);
  EXPECT_EQ(LivePlugInInterfaces(), 0);

  // A later interface loads it again.
  PMPlugInHeaderInterface* third = interface();
  EXPECT_EQ(Retain(third), noErr);
  EXPECT_EQ(StandInNibLoadCount(), loads + 2);
  for (int i = 0; i < 2; ++i) {
    PMPlugInHeaderInterface* p = third;
    Release(&p);
  }
  EXPECT_EQ(StandInNibLiveCount(), 0);
}

// The data file key, the client identifier and the NIB name are all built from the test pane's
// bundle identifier. The client identifier is the identifier with the given suffix appended.
TEST(Identity, KeysAndNames) {
  OSType creator = 0;
  GetCreatorID(creator);
  EXPECT_EQ(creator, FOUR_CHAR_CODE("TEST"));
  CFStringRef key = CreatePostscriptDataFileKey();
  EXPECT_TRUE(CFEqual(key, CFSTR("VEK.PSData.com.vek.test.TestPane")));
  CFRelease(key);
  CFMutableStringRef client = CreateClientIdentifier(CFSTR(".ColorMode"));
  EXPECT_TRUE(CFEqual(client, CFSTR("com.vek.test.TestPane.ColorMode")));
  CFRelease(client);
  CFStringRef nib = CreateNIBFileName();
  EXPECT_TRUE(CFEqual(nib, CFSTR("TestPane")));
  CFRelease(nib);
  EXPECT_EQ(kPigmoraIdentity.creator, FOUR_CHAR_CODE("VEK1"));
  EXPECT_EQ(kStatoraIdentity.creator, FOUR_CHAR_CODE("VEK2"));
  EXPECT_EQ(kTorvoJobNotesIdentity.creator, FOUR_CHAR_CODE("VEK0"));
}

}  // namespace
