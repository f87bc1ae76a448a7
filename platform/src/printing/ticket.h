// The object behind PMTicketRef: a typed set of top-level items.
#pragma once

#include <map>
#include <string>

#include "printing/pm_object.h"

struct OpaquePMTicketRef final : pm::Object {
  static constexpr pm::Kind kKind = pm::Kind::kTicket;

  struct Item {
    pm::CFOwned key;     // CFString
    pm::CFOwned client;  // CFString
    pm::CFOwned value;   // CFString, CFData or CFNumber (32-bit)
    bool locked = false;
  };

  explicit OpaquePMTicketRef(CFStringRef ticketType);

  pm::CFOwned type;
  // Keyed by the key's characters, so that listings come out in one order.
  std::map<std::u16string, Item> items;
};

namespace pm {

// A new ticket of the type (the caller holds its one reference), or null.
OpaquePMTicketRef* NewTicket(CFStringRef ticketType);

}  // namespace pm
