// The print session the host builds for a run, as the printing system would:
// a current printer with its PPD, a print-settings ticket that one run can
// save to a property-list file and the next run load again, and a report of
// what the panes left in that ticket.
#pragma once

#include <ostream>
#include <string>

#include "platform/printing.h"
#include "secrets.h"

namespace pdehost {

struct SessionOptions {
  std::string printer;       // queue name of the current printer ("" for none)
  std::string ppd;           // its PPD file ("" for a printer without PPD)
  std::string settingsFile;  // ticket file: loaded when it exists, saved by SaveSettings ("" for none)
};

// Dialog thread only.
class PrintSession {
 public:
  // Not valid (Error() says why) when the session or printer cannot be made
  // or the ticket file exists but cannot be read as a ticket.
  explicit PrintSession(const SessionOptions& options);
  ~PrintSession();
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;

  bool IsValid() const { return mValid; }
  const std::string& Error() const { return mError; }
  // The session (owned by this object).
  PMPrintSession Get() const { return mSession; }
  // The session's print-settings ticket (borrowed), null when it has none.
  PMTicketRef Settings() const;

  // Writes the print-settings ticket to the ticket file; true without one.
  // False with Error() set when it cannot be written.
  bool SaveSettings();

  // One line per print-settings ticket item, then, under each item whose key
  // begins with "VEK.PSData.", the decoded entries of the injection file it
  // names (site and text), the secrets in `hidden` hidden.
  void Report(std::ostream& out, const SecretTexts& hidden = SecretTexts()) const;

 private:
  PMPrintSession mSession = nullptr;
  std::string mSettingsFile;
  std::string mError;
  bool mValid = false;
};

// Ticket files: the ticket's dictionary form (PMTicketCopyDictionary) as an
// XML property list, written as a file of the user's data (mode 0600 less
// the umask). False with error set on failure.
bool LoadTicketFile(const std::string& path, PMTicketRef* ticket, std::string& error);
bool SaveTicketFile(PMTicketRef ticket, const std::string& path, std::string& error);

}  // namespace pdehost
