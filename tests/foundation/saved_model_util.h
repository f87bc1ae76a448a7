// The bytes a document saves, to compare two option models.
#pragma once

#include <string>

#include "ppd/VEKPPD.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"

inline std::string SavedBytes(VEKPPD& model) {
  Settings settings;
  CFDataStream stream;
  if (!model.Save(settings) || settings.Save(&stream) != 0) return "";
  CFDataRef data = stream.getData();
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     size_t(CFDataGetLength(data)));
}
