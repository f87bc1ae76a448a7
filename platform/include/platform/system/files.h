// File Manager over POSIX paths.
//
// There is one volume; every specification made here has vRefNum -1, and the
// volume field is ignored when a specification is read. Directory and node
// ids are process-wide numbers handed out for the paths the process has
// named (2 is the root directory, 1 its parent); they are not stable across
// processes. An FSSpec holds a directory id and a leaf name of at most 63
// bytes; a longer name is given as "#" and the node id in hexadecimal, which
// the calls here resolve again within the same process.
#pragma once

#include "platform/types.h"

extern "C" {

enum {
  dskFulErr = -34,
  ioErr = -36,
  bdNamErr = -37,
  fnOpnErr = -38,
  eofErr = -39,
  tmfoErr = -42,
  fnfErr = -43,
  wPrErr = -44,
  dupFNErr = -48,
  permErr = -54,
  wrPermErr = -61,
  dirNFErr = -120,
  notAFileErr = -1302,
};

// Data-fork permissions. fsCurPerm opens for reading and writing when the
// file allows it, else for reading.
enum { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3, fsRdWrShPerm = 4 };

enum { kOnSystemDisk = -32768 };
enum : UInt32 { kTemporaryFolderType = FOUR_CHAR_CODE("temp") };

// The platform's packed 70-byte file specification.
#pragma pack(push, 2)
struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 70, "FSSpec is the packed 70-byte record");

struct FSRef {
  UInt8 hidden[80];
};

typedef UInt32 FSCatalogInfoBitmap;
enum : UInt32 {
  kFSCatInfoNone = 0,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoDataSizes = 0x00004000,
};
enum { kFSNodeIsDirectoryMask = 0x0010 };

// The catalog fields this platform fills.
struct FSCatalogInfo {
  UInt16 nodeFlags;
  SInt16 volume;
  UInt32 parentDirID;
  UInt32 nodeID;
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
};

struct HFSUniStr255;  // names in Unicode are not offered; pass null

// A reference to an existing file or directory; fnfErr when there is none.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The reference's absolute path, NUL-terminated; paramErr when it does not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// Fills the requested catalog fields and, when asked, the node's
// specification and its parent's reference. outName must be null.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                       FSCatalogInfo* catalogInfo, HFSUniStr255* outName, FSSpec* fsSpec,
                       FSRef* parentRef);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);

// Creates an empty file (creator and type are not kept); dupFNErr when it
// exists.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
// Opens the data fork of a regular file; notAFileErr for anything else (a
// FIFO or a device is never waited on).
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
// This stand-in's own call, without counterpart on the original platform:
// opens the data fork of the regular file at path for reading, as FSpOpenDF
// does, and gives the FSSpec that FSGetCatalogInfo would give for
// FSPathMakeRef's reference to it. The path is resolved once, on the open
// file, instead of component by component and then again to open it; a
// plain absolute path that crosses no symbolic link is its own resolution.
// notAFileErr for anything but a regular file (never waited on); an error,
// with nothing open, when the path or its resolution fails.
OSErr StandInOpenDFMakeSpec(const UInt8* path, FSSpec* spec, SInt16* refNum);
// Reads up to *count bytes from the fork's position; *count receives the
// number read, and a short read at the end of the file gives eofErr.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr);
// Writes *count bytes at the fork's position; *count receives the number
// written.
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr);
OSErr FSClose(SInt16 refNum);

// Only kTemporaryFolderType: $TMPDIR when it names a directory that has the
// sticky bit or that the user owns and nobody else may write, else /tmp.
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

}  // extern "C"
