// FileMac: a data-fork file named by volume, directory and name. Base of the
// PPD file. Used by one thread at a time; the open fork is closed when the
// object goes.
#pragma once

#include <cstdint>

#include "platform/system/files.h"

class FileMac {
 public:
  // Names the file; the name is cut to 63 bytes. Valid only for a name that
  // is not null and not empty.
  FileMac(int16_t volume, int32_t directory, const char* name);
  // Copies the FSSpec; valid.
  explicit FileMac(const FSSpec& spec);
  FileMac(const FileMac&) = delete;
  FileMac& operator=(const FileMac&) = delete;
  virtual ~FileMac();

  bool valid() const { return mValid; }
  OSErr status() const { return mStatus; }

  virtual void getFileInfo(FSSpec* spec);
  // The three parts; name receives NUL-terminated text (64 bytes).
  virtual void getFileInfo(int16_t* volume, int32_t* directory, char* name);
  virtual const FSSpec& getFileInfo() { return mSpec; }
  // The name as NUL-terminated text (64 bytes); returns name.
  virtual char* getFileName(char* name);
  // True when the file's catalog information can be read.
  virtual bool exists();
  // Opens the data fork with a platform permission code (fsCurPerm, ...).
  // A fork that is already open stays as it is. Returns the status.
  virtual OSErr openDataFork(char permission);
  // -38 (fnOpnErr) when the fork is not open.
  virtual OSErr closeDataFork();
  virtual OSErr createDataFork(uint32_t creator, uint32_t type);
  // The reference number while open, else -1.
  virtual int16_t getDataForkRefNum();
  virtual bool dataForkOpen() { return mForkOpen; }
  // Writes count bytes at the fork's position; -38 when not open.
  virtual OSErr dataForkWrite(const char* data, uint32_t count);
  // Reads up to *count bytes; *count receives the number read; eofErr (-39)
  // when fewer were available; -38 when not open.
  virtual OSErr dataForkRead(char* buffer, uint32_t* count);
  // The data fork's length; 0 when it cannot be read.
  uint64_t dataForkSize();

 protected:
  OSErr mStatus = noErr;
  bool mValid = false;
  FSSpec mSpec{};
  bool mForkOpen = false;
  // -1 before the fork was ever opened, 0 after it was closed.
  int16_t mRefNum = -1;
};
