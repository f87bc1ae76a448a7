// VEKJobTicket: one plug-in's PostScript for the job and its saved option
// model, carried through the session's print-settings ticket. A pane makes
// one on the stack for each Initialize or Sync, on the print dialog's event
// thread: it adds fragments, saves the model, then saves the fragments (or
// invalidates its item when the pane does not apply) and lets it go.
#pragma once

#include "ticket/InjectionFile.h"
#include "ticket/JobTicket.h"

class PPDXControl;
class VEKPPD;

// A saved option model larger than this is not believed.
constexpr CFIndex kMaxSavedModelBytes = 32 * 1024 * 1024;

class VEKJobTicket : public JobTicket {
 public:
  // Keeps the wrapper (not owned; it must outlive this object), copies the
  // data key ("VEK.PSData." + bundle identifier) and makes an empty
  // injection list. Valid when both are given and the list exists (status
  // -108 when it cannot be made).
  VEKJobTicket(PrintSettingsTicket* ticket, CFStringRef dataKey);
  // Releases the list and the key; saves nothing.
  ~VEKJobTicket() override;

  // (Re)makes an empty injection list, to be saved like a new one: 0, or
  // -108.
  OSStatus Create();

  // Appends the fragment under site. A zero length, or no list, adds nothing
  // and gives true. False, with the status set, when the objects cannot be
  // made (-108) or the fragment is beyond the file's caps (paramErr).
  bool Add(PostScriptInjectionSite site, unsigned char* bytes, unsigned long length);
  // Appends the control's PostScript (its size protocol: asked for the size
  // with no buffer, then rendered) under site. False for a null control, when
  // no buffer can be had (-108), or when the rendering is longer than the
  // size announced (paramErr; nothing is added).
  bool Add(PostScriptInjectionSite site, PPDXControl* control);

  // Writes the injection file (a new file of the temporary folder, made
  // exclusively with mode 0600 and written once through the descriptor that
  // made it) and stores its path in the print-settings ticket under the
  // data key for clientID. True when both were written, and
  // when there was nothing new since the last attempt. When there is no
  // fragment to write, or the save fails, the data key's item is removed
  // from the ticket, so the pipeline never injects an earlier job's file;
  // the failure stays in the status.
  bool Save(CFStringRef clientID);

  // Stores the flattened model in the print-settings ticket under key (the
  // bundle identifier, also the item's client) as an XML property list whose
  // root is a data element. True only when the item was stored; the failing
  // status stays in the status.
  bool SavePPD(VEKPPD* model, CFStringRef key);

  // A new model rebuilt from the item under key, for the PPD at ppdURL, with
  // the printer list of the bundle whose identifier is key; the caller owns
  // it (Release). The item comes from the ticket and is outside input: null
  // when it is missing, larger than kMaxSavedModelBytes, not such a property
  // list, not a whole saved model, not for a PPD the bundle serves, or saved
  // from a PPD whose *PCFileName differs from the one at ppdURL.
  VEKPPD* RestorePPD(CFStringRef key, CFURLRef ppdURL);

  // Removes the item under the data key given at construction, whatever
  // clientID is; the status is the removal's. Always true.
  bool Invalidate(CFStringRef clientID);

  // The number of fragments collected.
  int32_t GetCount() const { return mCount; }

 private:
  // Removes the data key's item, keeping the status as it is.
  void RemoveDataItem();

  PrintSettingsTicket* mSettings;  // not owned
  CFStringRef mDataKey;            // owned copy
  int32_t mCount;
  CFMutableArrayRef mInjection;  // owned: site, bytes, site, bytes, ...
  bool mDirty;
};
