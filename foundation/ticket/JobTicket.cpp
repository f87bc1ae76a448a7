/*
 * Wraps print-ticket calls so each one records its result in mStatus, and a call without a ticket
 * returns kJobTicketNoTicket without asking the platform. A stand-alone ticket is created and
 * owned here. A session's ticket is found by reading a session data item as a long and
 * reinterpreting it as the ticket reference, which the static_assert makes fit. The two subclasses
 * repeat that lookup with their own key and decide validity from its result.
 */
#include "ticket/JobTicket.h"

#include <climits>

static_assert(sizeof(long) >= sizeof(PMTicketRef), "a ticket reference fits a long");

namespace {

PMTicketRef TicketFromNumber(long value) { return reinterpret_cast<PMTicketRef>(value); }

}  // namespace

JobTicket::JobTicket(CFStringRef ticketType)
    : mSession(nullptr), mTicket(nullptr), mOwnsTicket(false), mStatus(0), mValid(false) {
  mStatus = PMTicketCreate(kCFAllocatorDefault, ticketType, &mTicket);
  // On failure the out value is not used: nulling it keeps mOwnsTicket false, so the destructor
  // never releases it.
  if (mStatus != noErr) mTicket = nullptr;
  mOwnsTicket = mTicket != nullptr;
  mValid = mStatus == noErr;
}

JobTicket::JobTicket(PMPrintSession session)
    : mSession(session), mTicket(nullptr), mOwnsTicket(false), mStatus(0), mValid(false) {
  if (!session) return;
  // Without the item, mTicket stays null while the object is still valid; later ticket calls then
  // return kJobTicketNoTicket.
  long reference = 0;
  if (Get(kPMSessionPrintSettingsTicketKey, reference) == noErr)
    mTicket = TicketFromNumber(reference);
  mValid = true;
}

JobTicket::~JobTicket() {
  if (mOwnsTicket) PMTicketRelease(mTicket);
}

OSStatus JobTicket::Get(CFStringRef key, long& value) {
  // The status starts as failure, so any failing step leaves kJobTicketNoSessionItem; a stored 0
  // still writes value 0 but reports that status.
  mStatus = kJobTicketNoSessionItem;
  CFTypeRef item = nullptr;
  long number = 0;
  if (mSession && PMSessionGetDataFromSession(mSession, key, &item) == noErr &&
      CFGetTypeID(item) == CFNumberGetTypeID() &&
      CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberLongType, &number)) {
    value = number;
    if (number != 0) mStatus = noErr;
  }
  return mStatus;
}

OSStatus JobTicket::Get(CFStringRef key, CFDataRef& data) {
  data = nullptr;
  mStatus = noErr;
  if (!mTicket) return kJobTicketNoTicket;
  mStatus = PMTicketGetCFData(mTicket, kPMTopLevel, kPMTopLevel, key, &data);
  if (mStatus != noErr) data = nullptr;
  return mStatus;
}

OSStatus JobTicket::GetInt(CFStringRef key, long& value) {
  value = 0;
  mStatus = noErr;
  if (!mTicket) return kJobTicketNoTicket;
  SInt32 number = 0;
  mStatus = PMTicketGetSInt32(mTicket, kPMTopLevel, kPMTopLevel, key, &number);
  if (mStatus == noErr) value = number;
  return mStatus;
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFStringRef value,
                        unsigned char locked) {
  if (!mTicket) return kJobTicketNoTicket;
  mStatus = PMTicketSetCFString(mTicket, client, key, value, locked);
  return mStatus;
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, CFDataRef value,
                        unsigned char locked) {
  if (!mTicket) return kJobTicketNoTicket;
  mStatus = PMTicketSetCFData(mTicket, client, key, value, locked);
  return mStatus;
}

OSStatus JobTicket::Set(CFStringRef client, CFStringRef key, long value, unsigned char locked) {
  if (!mTicket) return kJobTicketNoTicket;
  // For example, 2147483648 is refused with kPMValueOutOfRange and the platform is never called.
  if (value < INT32_MIN || value > INT32_MAX)
    mStatus = kPMValueOutOfRange;
  else
    mStatus = PMTicketSetSInt32(mTicket, client, key, SInt32(value), locked);
  return mStatus;
}

OSStatus JobTicket::Release(CFStringRef key) {
  if (!mTicket) return kJobTicketNoTicket;
  mStatus = PMTicketDeleteItem(mTicket, kPMTopLevel, kPMTopLevel, key);
  return mStatus;
}

PrintSettingsTicket::PrintSettingsTicket(PMPrintSession session) : JobTicket(session) {
  long reference = 0;
  // Unlike the base, a zero or missing reference leaves the object invalid with a null ticket;
  // mStatus holds the lookup's result.
  mValid = Get(kPMSessionPrintSettingsTicketKey, reference) == noErr && reference != 0;
  mTicket = mValid ? TicketFromNumber(reference) : nullptr;
}

PrinterInfoTicket::PrinterInfoTicket(PMPrintSession session) : JobTicket(session) {
  long reference = 0;
  // The lookup result is kept apart because every later ticket call overwrites mStatus.
  mLookupStatus = Get(kPMSessionPrinterInfoTicketKey, reference);
  mTicket = mLookupStatus == noErr ? TicketFromNumber(reference) : nullptr;
  mValid = mLookupStatus == noErr && mTicket != nullptr;
}
