// Tickets: creation, typed item reads and writes, removal.
#include "printing/ticket.h"

#include "cf/string_object.h"

// The type is copied. A failed copy leaves type null, and NewTicket treats that as a failed
// creation.
OpaquePMTicketRef::OpaquePMTicketRef(CFStringRef ticketType)
    : Object(kKind, this), type(CFStringCreateCopy(nullptr, ticketType)) {}

namespace pm {

OpaquePMTicketRef* NewTicket(CFStringRef ticketType) {
  OpaquePMTicketRef* ticket = Make<OpaquePMTicketRef>(ticketType);
  if (ticket && !ticket->type) {
    // This drops the only reference, so the ticket is deleted and unregistered before null is
    // returned.
    ticket->release();
    return nullptr;
  }
  return ticket;
}

}  // namespace pm

namespace {

using Ticket = OpaquePMTicketRef;

OSStatus CheckNode(UInt32 nodeIndex1, UInt32 nodeIndex2) {
  // Only the top-level pair of nodes is served. Any other index gives kPMInvalidIndex.
  return nodeIndex1 == kPMTopLevel && nodeIndex2 == kPMTopLevel ? OSStatus(noErr) : OSStatus(kPMInvalidIndex);
}

// The item under key of the type, or the status that says why there is none.
OSStatus FindItem(PMTicketRef ref, UInt32 node1, UInt32 node2, CFStringRef key, CFTypeID type,
                  CFTypeRef* value) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  if (OSStatus status = CheckNode(node1, node2)) return status;
  if (CFGetTypeID(key) != CFStringGetTypeID() || !value) return paramErr;
  // Items are looked up by the key's characters, so two distinct CFStrings with equal text reach
  // the same item.
  auto found = ticket->items.find(cf::str::chars(key));
  if (found == ticket->items.end()) return kPMKeyNotFound;
  // A key that is present with another type gives kPMInvalidType, for example when a number is
  // read as a string.
  if (CFGetTypeID(found->second.value.get()) != type) return kPMInvalidType;
  *value = found->second.value.get();
  return noErr;
}

// FindItem into a typed output, written only on success.
template <class Ref>
OSStatus GetTyped(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key, CFTypeID type,
                  Ref* value) {
  CFTypeRef found = nullptr;
  // A null output is passed to FindItem as null, which returns paramErr before anything is
  // written.
  OSStatus status = FindItem(ticket, node1, node2, key, type, value ? &found : nullptr);
  if (status == noErr) *value = static_cast<Ref>(found);
  return status;
}

// Stores the owned copy under key; value null means the copy could not be made.
OSStatus StoreItem(PMTicketRef ref, CFStringRef client, CFStringRef key, pm::CFOwned value,
                   Boolean locked) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  if (CFGetTypeID(client) != CFStringGetTypeID() || CFGetTypeID(key) != CFStringGetTypeID())
    return paramErr;
  if (!value) return memFullErr;
  try {
    // try_emplace adds an empty item for a new key. An existing locked item is refused before any
    // field changes, while an unlocked one is overwritten in place, lock flag included.
    auto [slot, added] = ticket->items.try_emplace(cf::str::chars(key));
    if (!added && slot->second.locked) return kPMLockIgnored;
    Ticket::Item& item = slot->second;
    item.key.reset(CFStringCreateCopy(nullptr, key));
    item.client.reset(CFStringCreateCopy(nullptr, client));
    item.value = std::move(value);
    item.locked = locked != 0;
    // On a failed copy the entry is erased, whether it was new or replaced, so the key is then
    // absent.
    if (!item.key || !item.client) {
      ticket->items.erase(slot);
      return memFullErr;
    }
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // namespace

extern "C" {

OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, PMTicketRef* newTicket) {
  // The allocator argument is ignored. The caller receives the ticket's single reference.
  if (!newTicket || CFGetTypeID(ticketType) != CFStringGetTypeID()) return paramErr;
  *newTicket = pm::NewTicket(ticketType);
  return *newTicket ? noErr : memFullErr;
}

OSStatus PMTicketRetain(PMTicketRef ref) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  ticket->retain();
  return noErr;
}

OSStatus PMTicketRelease(PMTicketRef ref) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  ticket->release();
  return noErr;
}

OSStatus PMTicketGetType(PMTicketRef ref, CFStringRef* ticketType) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  if (!ticketType) return paramErr;
  *ticketType = static_cast<CFStringRef>(ticket->type.get());
  return noErr;
}

OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                             CFStringRef* value) {
  return GetTyped(ticket, node1, node2, key, CFStringGetTypeID(), value);
}

OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                           CFDataRef* value) {
  return GetTyped(ticket, node1, node2, key, CFDataGetTypeID(), value);
}

OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                           SInt32* value) {
  CFTypeRef found = nullptr;
  OSStatus status =
      FindItem(ticket, node1, node2, key, CFNumberGetTypeID(), value ? &found : nullptr);
  if (status != noErr) return status;
  SInt32 number = 0;
  // CFNumberGetValue returns false when the stored number cannot be given exactly as 32 bits. That
  // case is reported as a wrong type.
  if (!CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt32Type, &number))
    return kPMInvalidType;
  *value = number;
  return noErr;
}

OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                             CFStringRef value, Boolean locked) {
  // The value is copied into the ticket. A failed copy reaches StoreItem as null and gives
  // memFullErr.
  if (CFGetTypeID(value) != CFStringGetTypeID()) return paramErr;
  return StoreItem(ticket, clientID, key, pm::CFOwned(CFStringCreateCopy(nullptr, value)),
                   locked);
}

OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           CFDataRef value, Boolean locked) {
  if (CFGetTypeID(value) != CFDataGetTypeID()) return paramErr;
  return StoreItem(ticket, clientID, key, pm::CFOwned(CFDataCreateCopy(nullptr, value)), locked);
}

OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           SInt32 value, Boolean locked) {
  // The number is built from the argument's address as a 32-bit CFNumber, matching what
  // PMTicketGetSInt32 reads.
  return StoreItem(ticket, clientID, key,
                   pm::CFOwned(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value)), locked);
}

OSStatus PMTicketDeleteItem(PMTicketRef ref, UInt32 node1, UInt32 node2, CFStringRef key) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  if (OSStatus status = CheckNode(node1, node2)) return status;
  if (CFGetTypeID(key) != CFStringGetTypeID()) return paramErr;
  auto found = ticket->items.find(cf::str::chars(key));
  if (found == ticket->items.end()) return kPMKeyNotFound;
  // Locked items cannot be deleted, just as StoreItem will not overwrite them.
  if (found->second.locked) return kPMLockIgnored;
  ticket->items.erase(found);
  return noErr;
}

}  // extern "C"
