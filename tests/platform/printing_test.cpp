// Print sessions, printers, tickets and the compiled-PPD check.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cf_test_util.h"
#include "platform/printing.h"
#include "platform/system/files.h"

namespace {

// Joins the VEK_FIXTURES directory macro, the printing subfolder and a file name, so "cupsok.ppd"
// becomes VEK_FIXTURES followed by "/printing/cupsok.ppd".
std::string Fixture(const char* name) { return std::string(VEK_FIXTURES "/printing/") + name; }

// Releases a session, printer or ticket at the end of a scope.
struct PMOwned {
  // Takes over a reference the test already owns, without retaining it; a null object is skipped,
  // so a session whose creation failed needs no special case.
  PMObject object;
  ~PMOwned() {
    if (object) PMRelease(object);
  }
};

// The ticket a session publishes under its data item key, or null.
PMTicketRef SessionTicket(PMPrintSession session, CFStringRef key) {
  // A session publishes each ticket as a CFNumber holding the ticket reference as a long. A failed
  // lookup, a non-number item or a failed conversion yields null, which the ticket calls then
  // refuse with kPMInvalidTicket, as checked below.
  CFTypeRef item = nullptr;
  if (PMSessionGetDataFromSession(session, key, &item) != noErr) return nullptr;
  long value = 0;
  if (CFGetTypeID(item) != CFNumberGetTypeID() ||
      !CFNumberGetValue(CFNumberRef(item), kCFNumberLongType, &value))
    return nullptr;
  return reinterpret_cast<PMTicketRef>(value);
}

// Creates a session and a printer with the given name and PPD path, then makes that printer
// current. Failures are reported with EXPECT, so the caller still gets the session, possibly null,
// and owns it.
PMPrintSession NewSessionWithPrinter(const char* name, const char* ppd) {
  PMPrintSession session = nullptr;
  PMPrinter printer = nullptr;
  Owned<CFStringRef> printerName(makeString(name));
  // A null path is passed through as is, giving a printer with no PPD whose printer info ticket
  // then lacks the compiled-PPD item.
  Owned<CFStringRef> path(ppd ? makeString(ppd) : nullptr);
  EXPECT_EQ(PMCreateSession(&session), noErr);
  EXPECT_EQ(PMPrinterCreateWithPPD(printerName, path, &printer), noErr);
  EXPECT_EQ(PMSessionSetCurrentPMPrinter(session, printer), noErr);
  PMRelease(printer);  // the session keeps it
  return session;
}

// Gives each test a fresh ticket of an arbitrary type with no items. TearDown releases only this
// ticket, so a test that makes more tickets releases them itself, as DictionaryFormRoundTrips does
// with its copy.
class TicketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PMTicketCreate(nullptr, CFSTR("test.ticket"), &ticket), noErr); }
  void TearDown() override { PMTicketRelease(ticket); }
  PMTicketRef ticket = nullptr;
};

}  // namespace

TEST(PrintSession, NewSessionHasPrintSettingsTicketButNoPrinter) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMOwned owner{session};

  // A new session already publishes a print settings ticket of the standard type, while the
  // printer info ticket and the current printer appear only once a printer is set.
  PMTicketRef settings = SessionTicket(session, kPMSessionPrintSettingsTicketKey);
  CFStringRef type = nullptr;
  ASSERT_EQ(PMTicketGetType(settings, &type), noErr);
  EXPECT_EQ(utf8(type), "com.apple.print.PrintSettingsTicket");

  CFTypeRef item = nullptr;
  EXPECT_EQ(PMSessionGetDataFromSession(session, kPMSessionPrinterInfoTicketKey, &item),
            kPMKeyNotFound);
  // A missing key leaves the output null rather than filling it with a stale value.
  EXPECT_EQ(item, nullptr);
  PMPrinter printer = nullptr;
  EXPECT_EQ(PMSessionGetCurrentPrinter(session, &printer), kPMNoDefaultPrinter);
}

TEST(PrintSession, CurrentPrinterPublishesPrinterInfoWithCompiledPPD) {
  PMPrintSession session = NewSessionWithPrinter("Office", "/some/where/office.ppd");
  PMOwned owner{session};

  PMPrinter printer = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(session, &printer), noErr);
  // Here the printer's ID reads back the same as its name.
  EXPECT_EQ(utf8(PMPrinterGetName(printer)), "Office");
  EXPECT_EQ(utf8(PMPrinterGetID(printer)), "Office");

  PMTicketRef info = SessionTicket(session, kPMSessionPrinterInfoTicketKey);
  CFDataRef compiled = nullptr;
  ASSERT_EQ(PMTicketGetCFData(info, kPMTopLevel, kPMTopLevel, kPMPrinterInfoCompiledPPDKey,
                              &compiled),
            noErr);
  // The compiled-PPD item holds the path's bytes as given and is compared by length, so no
  // terminating zero is counted: 22 bytes for "/some/where/office.ppd".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(compiled)),
                        CFDataGetLength(compiled)),
            "/some/where/office.ppd");
  // The printing system's own item: a pane cannot remove it.
  EXPECT_EQ(PMTicketDeleteItem(info, kPMTopLevel, kPMTopLevel, kPMPrinterInfoCompiledPPDKey),
            kPMLockIgnored);
}

TEST(PrintSession, PrinterWithoutPPDHasNoCompiledPPDItem) {
  PMPrintSession session = NewSessionWithPrinter("Plain", nullptr);
  PMOwned owner{session};
  // The printer info ticket exists even without a PPD; only its compiled-PPD item is missing.
  PMTicketRef info = SessionTicket(session, kPMSessionPrinterInfoTicketKey);
  ASSERT_NE(info, nullptr);
  CFDataRef compiled = nullptr;
  EXPECT_EQ(PMTicketGetCFData(info, kPMTopLevel, kPMTopLevel, kPMPrinterInfoCompiledPPDKey,
                              &compiled),
            kPMKeyNotFound);
}

TEST(PrintSession, ChangingPrinterReplacesPrinterInfoTicket) {
  PMPrintSession session = NewSessionWithPrinter("One", "/one.ppd");
  PMOwned owner{session};
  // first is kept only to test it after the change and must not be used for anything else once the
  // printer is replaced.
  PMTicketRef first = SessionTicket(session, kPMSessionPrinterInfoTicketKey);

  PMPrinter other = nullptr;
  ASSERT_EQ(PMPrinterCreateWithPPD(CFSTR("Two"), CFSTR("/two.ppd"), &other), noErr);
  ASSERT_EQ(PMSessionSetCurrentPMPrinter(session, other), noErr);
  PMRelease(other);

  // Setting another printer publishes a new printer info ticket under the same key, so a reference
  // read before the change must be read again.
  PMTicketRef second = SessionTicket(session, kPMSessionPrinterInfoTicketKey);
  ASSERT_NE(second, nullptr);
  CFStringRef type = nullptr;
  EXPECT_EQ(PMTicketGetType(second, &type), noErr);
  // The old ticket is gone: its reference is refused, not followed.
  EXPECT_NE(second, first);
  EXPECT_EQ(PMTicketGetType(first, &type), kPMInvalidTicket);
}

TEST(PrintSession, ReplacedPrintSettingsTicketIsPublished) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMOwned owner{session};
  PMTicketRef loaded = nullptr;
  ASSERT_EQ(PMTicketCreate(nullptr, kPMPrintSettingsTicketType, &loaded), noErr);
  // The item is stored under client "client" but read back below by key alone at kPMTopLevel, so
  // the client name plays no part in the lookup.
  ASSERT_EQ(PMTicketSetSInt32(loaded, CFSTR("client"), CFSTR("n"), 7, false), noErr);

  ASSERT_EQ(PMSessionSetPrintSettingsTicket(session, loaded), noErr);
  PMTicketRelease(loaded);  // the session keeps it

  SInt32 value = 0;
  // Reading through SessionTicket shows that the published settings ticket now carries the loaded
  // ticket's item.
  EXPECT_EQ(PMTicketGetSInt32(SessionTicket(session, kPMSessionPrintSettingsTicketKey),
                              kPMTopLevel, kPMTopLevel, CFSTR("n"), &value),
            noErr);
  EXPECT_EQ(value, 7);
}

TEST(PrintSession, ReferencesThatAreNoLiveObjectAreRefused) {
  PMPrintSession session = nullptr;
  ASSERT_EQ(PMCreateSession(&session), noErr);
  PMOwned owner{session};
  PMTicketRef ticket = SessionTicket(session, kPMSessionPrintSettingsTicketKey);

  // A session used as a ticket, a made-up number, null.
  CFStringRef value = nullptr;
  for (PMTicketRef bogus : {reinterpret_cast<PMTicketRef>(session),
                            reinterpret_cast<PMTicketRef>(uintptr_t(0x1234)), PMTicketRef()}) {
    EXPECT_EQ(PMTicketGetCFString(bogus, kPMTopLevel, kPMTopLevel, CFSTR("k"), &value),
              kPMInvalidTicket);
    EXPECT_EQ(PMTicketSetCFString(bogus, CFSTR("c"), CFSTR("k"), CFSTR("v"), false),
              kPMInvalidTicket);
  }
  PMPrinter printer = nullptr;
  // A ticket passed as a session or as a printer is refused with the error for the kind that
  // parameter expects, not with kPMInvalidTicket.
  EXPECT_EQ(PMSessionGetCurrentPrinter(reinterpret_cast<PMPrintSession>(ticket), &printer),
            kPMInvalidPrintSession);
  EXPECT_EQ(PMSessionSetCurrentPMPrinter(session, reinterpret_cast<PMPrinter>(ticket)),
            kPMInvalidPrinter);
}

TEST_F(TicketTest, EachKindOfItemReadsBackAndOnlyAsItsKind) {
  const UInt8 bytes[] = {0, 1, 2, 0xFF};
  Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
  // Three items of three kinds under one client; each read below names only the key, at the top
  // level.
  ASSERT_EQ(PMTicketSetCFString(ticket, CFSTR("c"), CFSTR("s"), CFSTR("text"), false), noErr);
  ASSERT_EQ(PMTicketSetCFData(ticket, CFSTR("c"), CFSTR("d"), data, false), noErr);
  ASSERT_EQ(PMTicketSetSInt32(ticket, CFSTR("c"), CFSTR("i"), -5, false), noErr);

  CFStringRef string = nullptr;
  CFDataRef readData = nullptr;
  SInt32 integer = 0;
  EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("s"), &string), noErr);
  EXPECT_EQ(utf8(string), "text");
  EXPECT_EQ(PMTicketGetCFData(ticket, kPMTopLevel, kPMTopLevel, CFSTR("d"), &readData), noErr);
  EXPECT_TRUE(CFEqual(readData, data));
  EXPECT_NE(readData, data.get());  // the ticket keeps its own copy
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("i"), &integer), noErr);
  EXPECT_EQ(integer, -5);

  // Wrong kind, missing key, other node: the output stays as it was.
  string = CFSTR("untouched");
  // Reading the integer item "i" as a string is refused with kPMInvalidType, and node index 1 is
  // refused with kPMInvalidIndex where kPMTopLevel succeeds.
  EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("i"), &string),
            kPMInvalidType);
  EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("none"), &string),
            kPMKeyNotFound);
  EXPECT_EQ(PMTicketGetCFString(ticket, 1, kPMTopLevel, CFSTR("s"), &string), kPMInvalidIndex);
  EXPECT_EQ(utf8(string), "untouched");
  integer = 42;
  // The type check also runs the other way: a data item is not read as an integer, and 42
  // survives.
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("d"), &integer),
            kPMInvalidType);
  EXPECT_EQ(integer, 42);
}

TEST_F(TicketTest, SetReplacesAnItemOfAnyKindAndDeleteRemovesIt) {
  ASSERT_EQ(PMTicketSetCFString(ticket, CFSTR("c"), CFSTR("k"), CFSTR("text"), false), noErr);
  // The same key "k" under another client and of another kind replaces the string, so items are
  // unique by key alone.
  ASSERT_EQ(PMTicketSetSInt32(ticket, CFSTR("c2"), CFSTR("k"), 3, false), noErr);
  SInt32 integer = 0;
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &integer), noErr);
  EXPECT_EQ(integer, 3);

  EXPECT_EQ(PMTicketDeleteItem(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k")), noErr);
  EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &integer),
            kPMKeyNotFound);
  // A second delete of the same key finds nothing and reports kPMKeyNotFound instead of
  // succeeding.
  EXPECT_EQ(PMTicketDeleteItem(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k")), kPMKeyNotFound);
}

TEST_F(TicketTest, LockedItemIsNeitherReplacedNorRemoved) {
  // The last argument true locks the item. A later set, even by the same client "c", and a delete
  // both return kPMLockIgnored and leave "kept" in place.
  ASSERT_EQ(PMTicketSetCFString(ticket, CFSTR("c"), CFSTR("k"), CFSTR("kept"), true), noErr);
  EXPECT_EQ(PMTicketSetCFString(ticket, CFSTR("c"), CFSTR("k"), CFSTR("new"), false),
            kPMLockIgnored);
  EXPECT_EQ(PMTicketDeleteItem(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k")), kPMLockIgnored);
  CFStringRef value = nullptr;
  EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("k"), &value), noErr);
  EXPECT_EQ(utf8(value), "kept");
}

TEST_F(TicketTest, SetWithoutClientKeyOrValueIsRefused) {
  // The client, the key and the value must each be non-null; a null in any of them is refused with
  // paramErr, for the string and data setters alike.
  EXPECT_EQ(PMTicketSetCFString(ticket, nullptr, CFSTR("k"), CFSTR("v"), false), paramErr);
  EXPECT_EQ(PMTicketSetCFString(ticket, CFSTR("c"), nullptr, CFSTR("v"), false), paramErr);
  EXPECT_EQ(PMTicketSetCFString(ticket, CFSTR("c"), CFSTR("k"), nullptr, false), paramErr);
  EXPECT_EQ(PMTicketSetCFData(ticket, CFSTR("c"), CFSTR("k"), nullptr, false), paramErr);
}

TEST_F(TicketTest, DictionaryFormRoundTrips) {
  const UInt8 bytes[] = {'x', 0};
  Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
  ASSERT_EQ(PMTicketSetCFString(ticket, CFSTR("c1"), CFSTR("s"), CFSTR("text"), false), noErr);
  ASSERT_EQ(PMTicketSetCFData(ticket, CFSTR("c2"), CFSTR("d"), data, true), noErr);
  // INT32_MIN checks that the bottom of the integer range survives the dictionary form; "d" is
  // locked so the lock can be checked both in the form and in the copy.
  ASSERT_EQ(PMTicketSetSInt32(ticket, CFSTR("c3"), CFSTR("i"), INT32_MIN, false), noErr);

  CFDictionaryRef form = nullptr;
  ASSERT_EQ(PMTicketCopyDictionary(ticket, &form), noErr);
  Owned<CFDictionaryRef> owned(form);
  // The form is a root dictionary whose "Items" maps each key to an entry dictionary holding
  // "Client", "Locked" and "Value", as the malformed-form test builds it; three keys give a count
  // of 3.
  auto items = CFDictionaryRef(CFDictionaryGetValue(form, CFSTR("Items")));
  ASSERT_EQ(CFDictionaryGetCount(items), 3);
  auto entry = CFDictionaryRef(CFDictionaryGetValue(items, CFSTR("d")));
  EXPECT_EQ(utf8(CFStringRef(CFDictionaryGetValue(entry, CFSTR("Client")))), "c2");
  EXPECT_EQ(CFDictionaryGetValue(entry, CFSTR("Locked")), kCFBooleanTrue);

  PMTicketRef copy = nullptr;
  // A ticket rebuilt from the form gives back an equal form. The copy is released by hand because
  // TearDown releases only the fixture's ticket.
  ASSERT_EQ(PMTicketCreateFromDictionary(form, &copy), noErr);
  CFDictionaryRef again = nullptr;
  ASSERT_EQ(PMTicketCopyDictionary(copy, &again), noErr);
  Owned<CFDictionaryRef> ownedAgain(again);
  EXPECT_TRUE(CFEqual(form, again));
  // The lock survives the trip.
  EXPECT_EQ(PMTicketDeleteItem(copy, kPMTopLevel, kPMTopLevel, CFSTR("d")), kPMLockIgnored);
  PMTicketRelease(copy);
}

// Builds a valid form each round, damages one part of it according to the case, and expects
// kPMInvalidValue with no ticket made. The kNone round checks that the undamaged form is accepted,
// so each refusal is due to its one damage.
TEST(TicketDictionary, MalformedFormsAreRefused) {
  // Each case damages one part of a well-formed one-item form.
  enum Damage { kNone, kNoType, kTypeNotString, kExtraRootKey, kItemsNotDictionary,
                kEntryNotDictionary, kNoClient, kLockedNotBoolean, kExtraEntryKey,
                kValueReal, kValueTooLarge, kValueArray };
  for (int damage = kNone; damage <= kValueArray; ++damage) {
    SCOPED_TRACE(damage);
    auto mutableDict = [] {
      return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                       &kCFTypeDictionaryValueCallBacks);
    };
    Owned<CFMutableDictionaryRef> root(mutableDict());
    Owned<CFMutableDictionaryRef> items(mutableDict());
    Owned<CFMutableDictionaryRef> entry(mutableDict());
    // big is 2147483648, one past INT32_MAX. It fits the 64-bit CFNumber but not a 32-bit integer
    // item, so it serves both for kValueTooLarge and as a non-string Type.
    int64_t big = int64_t(INT32_MAX) + 1;
    double real = 1.5;
    Owned<CFNumberRef> bigNumber(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
    Owned<CFNumberRef> realNumber(CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
    // An empty array, used where a dictionary or a scalar value is required.
    Owned<CFArrayRef> array(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));

    CFDictionarySetValue(entry, CFSTR("Client"), CFSTR("c"));
    CFDictionarySetValue(entry, CFSTR("Locked"), kCFBooleanFalse);
    CFDictionarySetValue(entry, CFSTR("Value"), CFSTR("v"));
    CFDictionarySetValue(items, CFSTR("k"), entry);
    CFDictionarySetValue(root, CFSTR("Type"), CFSTR("t"));
    CFDictionarySetValue(root, CFSTR("Items"), items);
    switch (damage) {
      case kNoType: CFDictionaryRemoveValue(root, CFSTR("Type")); break;
      case kTypeNotString: CFDictionarySetValue(root, CFSTR("Type"), bigNumber); break;
      case kExtraRootKey: CFDictionarySetValue(root, CFSTR("More"), CFSTR("x")); break;
      case kItemsNotDictionary: CFDictionarySetValue(root, CFSTR("Items"), array); break;
      case kEntryNotDictionary: CFDictionarySetValue(items, CFSTR("k"), CFSTR("x")); break;
      case kNoClient: CFDictionaryRemoveValue(entry, CFSTR("Client")); break;
      case kLockedNotBoolean: CFDictionarySetValue(entry, CFSTR("Locked"), CFSTR("no")); break;
      case kExtraEntryKey: CFDictionarySetValue(entry, CFSTR("More"), CFSTR("x")); break;
      // A real 1.5 is refused even though it is a CFNumber, so number values must be integers.
      case kValueReal: CFDictionarySetValue(entry, CFSTR("Value"), realNumber); break;
      case kValueTooLarge: CFDictionarySetValue(entry, CFSTR("Value"), bigNumber); break;
      case kValueArray: CFDictionarySetValue(entry, CFSTR("Value"), array); break;
    }
    PMTicketRef ticket = nullptr;
    OSStatus status = PMTicketCreateFromDictionary(root, &ticket);
    if (damage == kNone) {
      EXPECT_EQ(status, noErr);
      PMTicketRelease(ticket);
    } else {
      EXPECT_EQ(status, kPMInvalidValue);
      EXPECT_EQ(ticket, nullptr);
    }
  }
}

TEST(CompiledPPD, OpensTheCurrentPrintersPPDThroughLibcups) {
  // Each case points the printer at a fixture file: one that opens, one refused with
  // kPMGeneralError, and one missing, refused with fnfErr.
  struct Case {
    const char* ppd;
    OSStatus expected;
  } cases[] = {
      {"cupsok.ppd", noErr},
      {"notappd.ppd", kPMGeneralError},
      {"missing.ppd", fnfErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppd);
    PMPrintSession session = NewSessionWithPrinter("P", Fixture(c.ppd).c_str());
    PMOwned owner{session};
    PMCompiledPPDRef ppd = nullptr;
    OSStatus status =
        ppdOpenCompiledPPDFromTicket(SessionTicket(session, kPMSessionPrinterInfoTicketKey), &ppd);
    EXPECT_EQ(status, c.expected);
    if (status == noErr) {
      EXPECT_EQ(ppdCloseCompiledPPDFromTicket(ppd), noErr);
      EXPECT_EQ(ppdCloseCompiledPPDFromTicket(ppd), paramErr);  // closed once only
    }
  }
}

TEST(CompiledPPD, PrinterInfoWithoutCompiledPPDFails) {
  PMPrintSession session = NewSessionWithPrinter("Plain", nullptr);
  PMOwned owner{session};
  PMCompiledPPDRef ppd = nullptr;
  // A printer info ticket with no compiled-PPD item gives kPMKeyNotFound, a null ticket gives
  // kPMInvalidTicket, and neither call writes ppd.
  EXPECT_EQ(ppdOpenCompiledPPDFromTicket(SessionTicket(session, kPMSessionPrinterInfoTicketKey),
                                         &ppd),
            kPMKeyNotFound);
  EXPECT_EQ(ppdOpenCompiledPPDFromTicket(nullptr, &ppd), kPMInvalidTicket);
  EXPECT_EQ(ppd, nullptr);
}

TEST(PrintSession, PrinterDescriptionURLNamesItsPPD) {
  PMPrintSession session = NewSessionWithPrinter("P", "/some/where/p.ppd");
  PMOwned owner{session};
  PMPrinter printer = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(session, &printer), noErr);
  CFURLRef url = nullptr;
  // The PPD description URL is a file URL of the path given at creation, read back here in POSIX
  // style.
  ASSERT_EQ(PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url), noErr);
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
  EXPECT_EQ(utf8(path), "/some/where/p.ppd");
  // Borrowed: a second call hands out the same object.
  CFURLRef again = nullptr;
  ASSERT_EQ(PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &again), noErr);
  EXPECT_EQ(again, url);
  // Only the PPD description type is known here; any other type name is refused with paramErr.
  EXPECT_EQ(PMPrinterGetDescriptionURL(printer, CFSTR("OtherDescriptionType"), &again),
            paramErr);
}

TEST(PrintSession, PrinterWithoutPPDHasNoDescriptionURL) {
  PMPrintSession session = NewSessionWithPrinter("Plain", nullptr);
  PMOwned owner{session};
  PMPrinter printer = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(session, &printer), noErr);
  CFURLRef url = nullptr;
  // Without a PPD, the URL lookup fails with kPMKeyNotFound and leaves url null.
  EXPECT_EQ(PMPrinterGetDescriptionURL(printer, kPMPPDDescriptionType, &url), kPMKeyNotFound);
  EXPECT_EQ(url, nullptr);
}
