// Print-ticket wrappers: lookup through the session, statuses, ownership.
#include <gtest/gtest.h>

#include "print_session.h"
#include "ticket/JobTicket.h"

namespace {

// A ticket counts as alive while its type can still be read with noErr; the tests apply this after
// the wrapper is gone.
bool TicketAlive(PMTicketRef ticket) {
  CFStringRef type = nullptr;
  return PMTicketGetType(ticket, &type) == noErr;
}

}  // namespace

// Items written through one wrapper are read through another on the same session, so they live in
// the session's ticket, not in the wrapper.
TEST(JobTicket, SessionTicketItemsReadBackThroughAnotherWrapper) {
  TestPrintSession session("P", "/p.ppd");
  const UInt8 bytes[] = {1, 2, 3};
  CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
  {
    PrintSettingsTicket ticket(session);
    ASSERT_TRUE(ticket.IsValid());
    // The wrapper uses the session's own print-settings ticket rather than a copy.
    EXPECT_EQ(ticket.GetTicketRef(), session.Settings());
    EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("data"), data, 0), noErr);
    EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("int"), long(-7), 0), noErr);
    EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("text"), CFSTR("t"), 0), noErr);
  }
  JobTicket ticket(session);
  CFDataRef read = nullptr;
  long value = 0;
  EXPECT_EQ(ticket.Get(CFSTR("data"), read), noErr);
  EXPECT_TRUE(CFEqual(read, data));
  EXPECT_EQ(ticket.GetInt(CFSTR("int"), value), noErr);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(ticket.Release(CFSTR("text")), noErr);
  // Releasing the same key twice reports kPMKeyNotFound, and GetStatus keeps that last result.
  EXPECT_EQ(ticket.Release(CFSTR("text")), kPMKeyNotFound);
  EXPECT_EQ(ticket.GetStatus(), kPMKeyNotFound);
  CFRelease(data);
}

TEST(JobTicket, MissingItemsLeaveZeroAndNullWithPlatformStatus) {
  TestPrintSession session("P", "/p.ppd");
  JobTicket ticket(session);
  long value = 99;
  EXPECT_EQ(ticket.GetInt(CFSTR("none"), value), kPMKeyNotFound);
  EXPECT_EQ(value, 0);
  // A non-null marker that is never released or read; the failed Get must overwrite it with null.
  CFDataRef data = CFDataRef(CFSTR("stale"));
  EXPECT_EQ(ticket.Get(CFSTR("none"), data), kPMKeyNotFound);
  EXPECT_EQ(data, nullptr);
  // An item of another kind is no data item.
  ASSERT_EQ(ticket.Set(CFSTR("c"), CFSTR("int"), long(1), 0), noErr);
  // Reading an integer item as data fails with kPMInvalidType and still leaves null.
  EXPECT_EQ(ticket.Get(CFSTR("int"), data), kPMInvalidType);
  EXPECT_EQ(data, nullptr);
}

TEST(JobTicket, IntegerBeyond32BitsIsRefused) {
  TestPrintSession session;
  JobTicket ticket(session);
  // INT32_MAX + 1 is refused, and nothing is stored, so the later read finds no key.
  EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("int"), long(INT32_MAX) + 1, 0), kPMValueOutOfRange);
  long value = 5;
  EXPECT_EQ(ticket.GetInt(CFSTR("int"), value), kPMKeyNotFound);
}

TEST(JobTicket, SessionWithoutUsableTicketItemIsValidButHasNoTicket) {
  // The print-settings item replaced by 0, and by something not a number.
  for (bool zero : {true, false}) {
    SCOPED_TRACE(zero);
    TestPrintSession session;
    if (zero) {
      // A session item of 0 or a string gives a wrapper that is valid but has no ticket, so every
      // call answers kJobTicketNoTicket and GetInt still zeroes its output.
      session.SetNumber(kPMSessionPrintSettingsTicketKey, 0);
    } else {
      PMSessionSetDataInSession(session, kPMSessionPrintSettingsTicketKey, CFSTR("x"));
    }
    JobTicket ticket(session);
    EXPECT_TRUE(ticket.IsValid());
    EXPECT_EQ(ticket.GetTicketRef(), nullptr);
    CFDataRef data = nullptr;
    long value = 3;
    EXPECT_EQ(ticket.Get(CFSTR("k"), data), kJobTicketNoTicket);
    EXPECT_EQ(ticket.GetInt(CFSTR("k"), value), kJobTicketNoTicket);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("k"), CFSTR("v"), 0), kJobTicketNoTicket);
    EXPECT_EQ(ticket.Set(CFSTR("c"), CFSTR("k"), long(1), 0), kJobTicketNoTicket);
    EXPECT_EQ(ticket.Release(CFSTR("k")), kJobTicketNoTicket);

    // PrintSettingsTicket is stricter: the same session makes it invalid, with
    // kJobTicketNoSessionItem.
    PrintSettingsTicket settings(session);
    EXPECT_FALSE(settings.IsValid());
    EXPECT_EQ(settings.GetStatus(), kJobTicketNoSessionItem);
  }
}

TEST(JobTicket, SessionDataItemLookup) {
  TestPrintSession session;
  JobTicket ticket(session);
  long value = 42;
  // The long overload of Get reads a session data item; an absent item leaves the output
  // untouched, while a stored 0 is written out yet still reported as no item.
  EXPECT_EQ(ticket.Get(CFSTR("none"), value), kJobTicketNoSessionItem);
  EXPECT_EQ(value, 42);  // written only when the item exists
  session.SetNumber(CFSTR("zero"), 0);
  EXPECT_EQ(ticket.Get(CFSTR("zero"), value), kJobTicketNoSessionItem);
  EXPECT_EQ(value, 0);
  session.SetNumber(CFSTR("seven"), 7);
  EXPECT_EQ(ticket.Get(CFSTR("seven"), value), noErr);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ticket.GetStatus(), noErr);
}

TEST(JobTicket, WithoutSessionNothingIsValid) {
  JobTicket ticket(PMPrintSession(nullptr));
  EXPECT_FALSE(ticket.IsValid());
  PrintSettingsTicket settings(nullptr);
  EXPECT_FALSE(settings.IsValid());
  EXPECT_EQ(settings.GetStatus(), kJobTicketNoSessionItem);
  PrinterInfoTicket info(nullptr);
  EXPECT_FALSE(info.IsValid());
  EXPECT_EQ(info.GetLookupStatus(), kJobTicketNoSessionItem);
}

TEST(JobTicket, PrinterInfoTicketNeedsACurrentPrinter) {
  TestPrintSession withPrinter("P", "/p.ppd");
  PrinterInfoTicket info(withPrinter);
  ASSERT_TRUE(info.IsValid());
  EXPECT_EQ(info.GetLookupStatus(), noErr);
  CFDataRef compiled = nullptr;
  EXPECT_EQ(info.Get(kPMPrinterInfoCompiledPPDKey, compiled), noErr);
  EXPECT_EQ(CFDataGetLength(compiled), 6);

  // Without printer there is no printer-info ticket, and the wrapper does
  // not fall back to the print-settings ticket.
  TestPrintSession withoutPrinter;
  PrinterInfoTicket none(withoutPrinter);
  // Without a current printer the wrapper has no ticket of its own, and Set fails rather than
  // writing into the print-settings ticket.
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.GetLookupStatus(), kJobTicketNoSessionItem);
  EXPECT_EQ(none.Set(CFSTR("c"), CFSTR("k"), CFSTR("v"), 0), kJobTicketNoTicket);
}

TEST(JobTicket, OnlyAStandAloneTicketIsReleasedWithItsWrapper) {
  TestPrintSession session;
  PMTicketRef own = nullptr;
  {
    // A wrapper made from a ticket type owns its ticket and releases it on destruction; the
    // session-based wrappers in the same scope leave the session's ticket alive.
    JobTicket standAlone(kPMPrintSettingsTicketType);
    ASSERT_TRUE(standAlone.IsValid());
    own = standAlone.GetTicketRef();
    EXPECT_TRUE(TicketAlive(own));
    PrintSettingsTicket settings(session);
    PrinterInfoTicket info(session);
  }
  EXPECT_FALSE(TicketAlive(own));
  EXPECT_TRUE(TicketAlive(session.Settings()));
}

TEST(JobTicket, StandAloneTicketOfNoTypeIsNotValid) {
  // A null type creates no ticket and reports paramErr.
  JobTicket ticket(CFStringRef(nullptr));
  EXPECT_FALSE(ticket.IsValid());
  EXPECT_EQ(ticket.GetStatus(), paramErr);
  EXPECT_EQ(ticket.GetTicketRef(), nullptr);
}
