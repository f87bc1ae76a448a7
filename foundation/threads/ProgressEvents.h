// The command records and codes of progress reporting by custom events.
//
// A progress event has the pane's own class ('QWPI' printer status, 'QWCl'
// colour) and kind 'QWTy'; its direct object is one of the progress records
// below, its parameter "kcod" (type 'magn') the progress code and, for an
// error, "kerc" (type 'magn') the error code. A command-process event
// ('cmds', 1) carries one of the command records. All are posted to the
// main event queue at priority 2 with the pane window's target as post
// target. A handler that reports for a background query also gives every
// event it posts the query's generation, "kgen" (type 'magn'; see
// BackgroundQuery.h).
#pragma once

#include "platform/hitoolbox.h"

constexpr UInt32 kProgressEventKind = FOUR_CHAR_CODE("QWTy");
constexpr EventParamName kEventParamProgressCode = FOUR_CHAR_CODE("kcod");
constexpr EventParamName kEventParamProgressError = FOUR_CHAR_CODE("kerc");
constexpr EventParamName kEventParamQueryGeneration = FOUR_CHAR_CODE("kgen");
constexpr UInt32 kProgressCommandID = FOUR_CHAR_CODE("tApp");
constexpr EventPriority kProgressEventPriority = 2;

constexpr HICommand kStartProgressCmd = {100, kProgressCommandID, {nullptr, 0}};   // a step begins
constexpr HICommand kHideProgressCmd = {101, kProgressCommandID, {nullptr, 0}};    // progress ends
constexpr HICommand kUpdateProgressCmd = {102, kProgressCommandID, {nullptr, 0}};  // a progress step
constexpr HICommand kErrorProgressCmd = {103, kProgressCommandID, {nullptr, 0}};   // an error

// Command-process records.
constexpr HICommand kCmdGotData = {0, FOUR_CHAR_CODE("QWFe"), {nullptr, 0}};              // the worker's data arrived
constexpr HICommand kIPAddressChangedHICmd = {0, FOUR_CHAR_CODE("IPcm"), {nullptr, 0}};   // a new printer address
constexpr HICommand kBidiCheckboxCmdHICmd = {0, FOUR_CHAR_CODE("IPcb"), {nullptr, 0}};    // two-way switched

// The strings table of the progress texts and of the two-way communication
// panel and dialog.
constexpr const char* kBidiStringsFileName = "BidiStrings";

// Progress codes; their texts are the keys of the strings table "BidiStrings".
enum {
  kProgressConnecting = 1,
  kProgressInitializing = 2,
  kProgressGettingFeatures = 3,
  kProgressProcessingData = 4,
  kProgressAborting = 6,
  kProgressCleanUp = 7,
  kProgressProcessingStatus = 8
};

// The result of every progress call once the user has cancelled.
enum { kProgressUserCancelled = 1001 };
