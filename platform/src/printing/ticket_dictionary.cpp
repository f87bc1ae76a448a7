// A ticket's whole content as a dictionary and back: the form in which the
// host keeps a print-settings ticket in a property-list file.
#include <cstdint>

#include "cf/string_object.h"
#include "printing/ticket.h"

namespace {

using Ticket = OpaquePMTicketRef;

// The root holds exactly Type and Items, and each entry holds exactly Client, Locked and Value.
// Reading checks both counts, so any extra key makes the dictionary invalid.
#define kTypeKey CFSTR("Type")
#define kItemsKey CFSTR("Items")
#define kClientKey CFSTR("Client")
#define kLockedKey CFSTR("Locked")
#define kValueKey CFSTR("Value")

CFMutableDictionaryRef NewDictionary() {
  return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// The dictionary of one item, or null when memory runs out.
CFDictionaryRef CopyItem(const Ticket::Item& item) {
  // The item's key is not stored in the entry. It is the key the entry sits under in Items.
  CFMutableDictionaryRef entry = NewDictionary();
  if (!entry) return nullptr;
  CFDictionarySetValue(entry, kClientKey, item.client.get());
  CFDictionarySetValue(entry, kLockedKey, item.locked ? kCFBooleanTrue : kCFBooleanFalse);
  CFDictionarySetValue(entry, kValueKey, item.value.get());
  return entry;
}

bool Is(CFTypeRef ref, CFTypeID type) { return ref && CFGetTypeID(ref) == type; }

// A copy of a value a ticket may hold, or null when it is none: a string,
// data, or an integer that fits 32 bits.
CFTypeRef CopyValue(CFTypeRef value) {
  // Non-integer numbers and integers beyond 32 bits give null. For example, 3.5 and 2147483648 are
  // refused, while a 64-bit 7 becomes a 32-bit 7.
  if (Is(value, CFStringGetTypeID())) return CFStringCreateCopy(nullptr, CFStringRef(value));
  if (Is(value, CFDataGetTypeID())) return CFDataCreateCopy(nullptr, CFDataRef(value));
  if (!Is(value, CFNumberGetTypeID())) return nullptr;
  auto number = static_cast<CFNumberRef>(value);
  SInt32 integer = 0;
  if (CFNumberIsFloatType(number) || !CFNumberGetValue(number, kCFNumberSInt32Type, &integer))
    return nullptr;
  return CFNumberCreate(nullptr, kCFNumberSInt32Type, &integer);
}

struct Reading {
  Ticket* ticket;
  OSStatus status = noErr;
};

void ReadItem(const void* key, const void* value, void* context) {
  auto* reading = static_cast<Reading*>(context);
  // CFDictionaryApplyFunction visits every entry, so after the first failure the remaining calls
  // return at once and the first reason is kept.
  if (reading->status != noErr) return;
  // The status is set ahead of each group of checks, so an early return leaves the reason:
  // kPMInvalidValue for a bad shape or value, then memFullErr once copying begins.
  reading->status = kPMInvalidValue;
  auto entry = static_cast<CFDictionaryRef>(value);
  if (!Is(key, CFStringGetTypeID()) || !Is(entry, CFDictionaryGetTypeID())) return;
  CFTypeRef client = CFDictionaryGetValue(entry, kClientKey);
  CFTypeRef locked = CFDictionaryGetValue(entry, kLockedKey);
  // The entry needs exactly three keys, with Client a string and Locked a boolean. Value is
  // checked by CopyValue.
  if (CFDictionaryGetCount(entry) != 3 || !Is(client, CFStringGetTypeID()) ||
      !Is(locked, CFBooleanGetTypeID()))
    return;
  Ticket::Item item;
  item.value.reset(CopyValue(CFDictionaryGetValue(entry, kValueKey)));
  if (!item.value) return;
  reading->status = memFullErr;
  item.key.reset(CFStringCreateCopy(nullptr, CFStringRef(key)));
  item.client.reset(CFStringCreateCopy(nullptr, CFStringRef(client)));
  item.locked = CFBooleanGetValue(CFBooleanRef(locked));
  if (!item.key || !item.client) return;
  try {
    // Writing straight into the map skips StoreItem's lock check, so locked items come back locked
    // and can be rebuilt.
    reading->ticket->items[cf::str::chars(CFStringRef(key))] = std::move(item);
  } catch (const std::bad_alloc&) {
    return;
  }
  reading->status = noErr;
}

}  // namespace

extern "C" {

OSStatus PMTicketCopyDictionary(PMTicketRef ref, CFDictionaryRef* dictionary) {
  Ticket* ticket = pm::Lookup<Ticket>(ref);
  if (!ticket) return kPMInvalidTicket;
  if (!dictionary) return paramErr;
  pm::CFOwned root(NewDictionary());
  pm::CFOwned items(NewDictionary());
  if (!root || !items) return memFullErr;
  // Items are written in the map's character order, although the resulting dictionary keeps no
  // order.
  for (const auto& [name, item] : ticket->items) {
    pm::CFOwned entry(CopyItem(item));
    if (!entry) return memFullErr;
    // Entries are keyed by the item's own CFString key, so reading the dictionary back restores
    // the same key text.
    CFDictionarySetValue(CFMutableDictionaryRef(items.get()), item.key.get(), entry.get());
  }
  CFDictionarySetValue(CFMutableDictionaryRef(root.get()), kTypeKey, ticket->type.get());
  CFDictionarySetValue(CFMutableDictionaryRef(root.get()), kItemsKey, items.get());
  *dictionary = static_cast<CFDictionaryRef>(root.release());
  return noErr;
}

OSStatus PMTicketCreateFromDictionary(CFDictionaryRef dictionary, PMTicketRef* newTicket) {
  if (!newTicket) return paramErr;
  // Anything other than a dictionary of exactly two entries is refused before a ticket is made.
  if (!Is(dictionary, CFDictionaryGetTypeID()) || CFDictionaryGetCount(dictionary) != 2)
    return kPMInvalidValue;
  CFTypeRef type = CFDictionaryGetValue(dictionary, kTypeKey);
  CFTypeRef items = CFDictionaryGetValue(dictionary, kItemsKey);
  if (!Is(type, CFStringGetTypeID()) || !Is(items, CFDictionaryGetTypeID()))
    return kPMInvalidValue;
  pm::Ref<Ticket> ticket(pm::NewTicket(CFStringRef(type)));
  if (!ticket.get()) return memFullErr;
  Reading reading{ticket.get()};
  CFDictionaryApplyFunction(CFDictionaryRef(items), ReadItem, &reading);
  // On failure the Ref releases the partly filled ticket and the output stays unset.
  if (reading.status != noErr) return reading.status;
  *newTicket = ticket.detach();
  return noErr;
}

}  // extern "C"
