// Access to one print ticket: a stand-alone ticket the object creates and
// owns, or the print-settings or printer-info ticket of a print session.
// All calls come from the print dialog's event thread.
#pragma once

#include <cstdint>

#include "platform/corefoundation.h"
#include "platform/printing.h"

// Statuses of the ticket wrappers besides the platform's own.
enum : OSStatus {
  kJobTicketNoTicket = -30891,    // the object has no ticket; the platform was not asked
  kJobTicketNoSessionItem = -30875,  // the session has no such data item, or it holds 0
};

class JobTicket {
 public:
  // A new empty ticket of the type, owned and released by this object;
  // valid when it could be created (the status says why not).
  explicit JobTicket(CFStringRef ticketType);
  // The session's print-settings ticket (not owned; null when the session
  // has none). Valid whenever a session is given, even without ticket.
  explicit JobTicket(PMPrintSession session);
  virtual ~JobTicket();

  JobTicket(const JobTicket&) = delete;
  JobTicket& operator=(const JobTicket&) = delete;

  // The session data item key read as a number (a ticket reference is
  // pointer-sized): 0 when it exists and is not 0, kJobTicketNoSessionItem
  // when it is missing, not a number, or 0. value is written only when the
  // item exists. The status field receives the result.
  OSStatus Get(CFStringRef key, long& value);
  // The ticket's data item (borrowed: it stays the ticket's); data is
  // cleared first. kJobTicketNoTicket without ticket, else the platform's
  // status.
  OSStatus Get(CFStringRef key, CFDataRef& data);
  // The ticket's 32-bit integer item; value is 0 unless found.
  OSStatus GetInt(CFStringRef key, long& value);

  // Store an item under key for the client with the locked flag, replacing
  // an existing item: kJobTicketNoTicket without ticket, else the platform's
  // status, also kept in the status field. An integer beyond 32 bits is
  // refused with kPMValueOutOfRange.
  OSStatus Set(CFStringRef client, CFStringRef key, CFStringRef value, unsigned char locked);
  OSStatus Set(CFStringRef client, CFStringRef key, CFDataRef value, unsigned char locked);
  OSStatus Set(CFStringRef client, CFStringRef key, long value, unsigned char locked);

  // Removes the item: kJobTicketNoTicket without ticket, else the platform's
  // status.
  OSStatus Release(CFStringRef key);

  bool IsValid() const { return mValid; }
  // The status of the last ticket call made through the object (0 success).
  OSStatus GetStatus() const { return mStatus; }
  // The ticket (borrowed), null when none was found or made.
  PMTicketRef GetTicketRef() const { return mTicket; }

 protected:
  PMPrintSession mSession;  // not owned; null for a stand-alone ticket
  PMTicketRef mTicket;
  bool mOwnsTicket;
  OSStatus mStatus;
  bool mValid;
};

// The print-settings ticket of a session: valid only when the session hands
// one out; the status field holds the lookup's result.
class PrintSettingsTicket : public JobTicket {
 public:
  explicit PrintSettingsTicket(PMPrintSession session);
};

// The printer-info ticket of a session: valid only when the session hands
// one out; the lookup status holds the lookup's result.
class PrinterInfoTicket : public JobTicket {
 public:
  explicit PrinterInfoTicket(PMPrintSession session);
  OSStatus GetLookupStatus() const { return mLookupStatus; }

 private:
  OSStatus mLookupStatus;
};
