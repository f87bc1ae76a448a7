// Saving the option model into a Settings record and rebuilding it.
#include <new>

#include "ppd/PPDXOptionModel.h"
#include "ppd/PPDXRecords.h"
#include "ppd/VEKPPD.h"
#include "settings/Settings.h"

bool VEKPPD::Save(Settings& settings) {
  // The base record is written first, and any failure stops the save. Each version text is written
  // only when present.
  if (!PPDX::Save(settings)) return false;
  OSStatus status = noErr;
  if (mQWFileVersion)
    status = ppdrec::PutText(settings, ppdrec::kTagVEKPPD, ppdrec::kQWFileVersionStr, *mQWFileVersion);
  if (status == noErr && mQWVersion)
    status = ppdrec::PutText(settings, ppdrec::kTagVEKPPD, ppdrec::kQWVersionStr, *mQWVersion);
  // The option model is saved last, and true means every write succeeded.
  if (status == noErr && mModel) status = mModel->Save(settings);
  return status == noErr;
}

void VEKPPD::BuildFromSettings(Settings& settings) {
  // Both version texts are read back from the VEKPPD tag, and the model is then rebuilt from the
  // same record.
  mQWFileVersion = ppdrec::GetText(settings, ppdrec::kTagVEKPPD, ppdrec::kQWFileVersionStr);
  mQWVersion = ppdrec::GetText(settings, ppdrec::kTagVEKPPD, ppdrec::kQWVersionStr);
  TakeModel(new (std::nothrow) PPDXOptionModel(settings));
  SetHeaderSeen();
}
