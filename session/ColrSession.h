// ColrSession: the session of the server's colour-profile service (COLR_)
// on a profile set (the colour pane passes the device's display name). It
// maps profile descriptions to profile ids and asks the profile-mapping
// service (ICCM_) whether a device-link profile joins two of them.
//
// Results are the service's 8-bit view, signed (ColourProfileResult): 0
// success; 1 the server refused the open (it does not know the profile
// set) or found nothing; negative: the client's codes, e.g. -100 from a
// server without the colour services. The look-ups answer with a flag.
//
// A session asks the server each question once: a description's profile,
// whether a device link joins two profiles, a link's localized name. It
// keeps the answers until it opens again or closes, so that the look-ups of
// every (source, output) pair of a fetch reuse them: the server sees the
// calls it would see otherwise, in the same order, without the repeats.
//
// Ownership and threads as PigmoraSession: made on first request by its
// Vestrona (GetColrObject), deleted with it; closed with its own service's
// close when deleted while open. It inherits the keyword walk but has no
// use for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "base/CString.h"
#include "platform/cfowned.h"
#include "platform/corefoundation.h"
#include "session/PigmoraSession.h"

class ColrSession : public PigmoraSession {
 public:
  // Room of the callers' id and link-name buffers: 255 bytes and a NUL.
  static constexpr size_t kNameSize = 256;
  // The limit the device-link question passes: the largest 32-bit value.
  static constexpr int32_t kDeviceLinkLimit = 2147483647;

  // The name becomes the base's device name, which the colour-profile opens
  // do not use; no profile-set name.
  ColrSession(Vestrona* owner, const char* name);
  // Waits for a pending open; closes with the colour-profile service when
  // open.
  ~ColrSession() override;

  // The profile id of description into id (a buffer of kNameSize bytes):
  // true when the service mapped it, id then holding the id or, when the
  // service gave none, the empty text. Otherwise false and id empty; also
  // for an id longer than 255 bytes.
  bool DescriptionToProfileID(const char* description, char* id);
  // Whether a device-link profile joins the profiles of the two
  // descriptions: true with its name in linkName (kNameSize bytes) and, in
  // displayName, its localized name (a new string the caller releases; null
  // when the server has none). False, leaving both as they were, when a
  // description does not map, the link does not exist, or its name is
  // longer than 255 bytes.
  bool GetDeviceLinkNameByKeywords(const char* source, const char* destination, char* linkName,
                                   CFStringRef& displayName);

  const char* GetProfileSetName() const { return mProfileSetName; }

 private:
  // What the service answered for a description: whether it mapped it
  // (result 0), and the id it gave, if any.
  struct Profile {
    bool mapped = false;
    std::optional<std::string> id;
  };

  // The open's name replaces the profile-set name; the open passes it with
  // "CSET", "GUEST", the localization object's locale, "MacVestrona" and "".
  // A new open forgets the answers kept.
  void KeepOpenName(const char* name) override;
  int32_t StartOpen(MeltrinTicket* ticket) override;
  int32_t SendClose() override;
  int16_t ServiceResult(int32_t result) const override;

  // The answers, asked of the server the first time only.
  Profile MapDescription(const char* description);
  // The name of the device link from the source id to the destination id;
  // none when there is none.
  const std::optional<std::string>& LinkBetween(const char* sourceId, const char* destinationId);
  // A new reference to the link's localized name (null when there is none).
  CFStringRef LocalizedLinkName(const char* linkName);
  void ForgetAnswers();

  CString mProfileSetName;
  std::map<std::string, Profile> mProfiles;
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> mLinks;
  std::map<std::string, CFOwned<CFStringRef>> mLinkNames;
};
