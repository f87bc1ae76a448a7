// The objects behind PMPrintSession and PMPrinter.
#pragma once

#include "printing/pm_object.h"
#include "printing/ticket.h"

struct OpaquePMPrinter final : pm::Object {
  static constexpr pm::Kind kKind = pm::Kind::kPrinter;
  OpaquePMPrinter() : Object(kKind, this) {}

  pm::CFOwned name;     // CFString: the queue name
  pm::CFOwned ppdPath;  // CFString, or null without PPD
  pm::CFOwned ppdURL;   // CFURL of ppdPath
};

struct OpaquePMPrintSession final : pm::Object {
  static constexpr pm::Kind kKind = pm::Kind::kSession;
  OpaquePMPrintSession() : Object(kKind, this) {}

  pm::CFOwned data;  // CFMutableDictionary: the session data items
  pm::Ref<OpaquePMPrinter> printer;
  pm::Ref<OpaquePMTicketRef> printSettings;
  pm::Ref<OpaquePMTicketRef> printerInfo;
};
