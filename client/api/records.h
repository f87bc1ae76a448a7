// The information records that replies carry, with the record format and
// offset table the decoder fills them by. In each record the fields lie in
// the reverse order of the format's items: the first item fills the last
// field. Strings, lists and the records come from the client's heap.
#pragma once

#include <cstdint>

#include "client/api/marshal.h"

// DEV_getInfo; freed with DEV_freeInfo.
struct MeltrinDeviceInfo {
  int32_t field1;
  int32_t field2;
  int32_t* numbers;       // number_count elements, may be null
  int32_t number_count;
  char* model;            // may be null
  char* version;          // may be null
  int64_t field7;
  int32_t field8;
};

// DEV_getTrayInfo, an array of pointers to these. One count sizes the three
// lists.
struct MeltrinTrayInfo {
  char* text1;            // may be null
  char* text2;            // may be null
  int32_t field3;
  int32_t field4;
  char** texts;           // list_count strings (each may be null), may be null
  char** media_names;     // list_count strings (each may be null), may be null
  int32_t* numbers;       // list_count numbers, may be null
  int32_t list_count;
  int32_t field9;
  int32_t field10;
  int32_t field11;
  int32_t field12;
  int32_t field13;
  int32_t field14;
  int64_t field15;
  int64_t field16;
};

// SERVER_getInfo; freed with SERVER_freeInfo.
struct MeltrinServerInfo {
  char* text1;
  char* text2;
  char* text3;
  char* text4;
  char* text5;
  int32_t field6;
  int32_t field7;
  int32_t field8;
  int32_t field9;
  int64_t field10;
  int64_t field11;
};

extern const char kMeltrinDeviceInfoFormat[];
extern const trpc_table_entry kMeltrinDeviceInfoTable[];
extern const char kMeltrinTrayInfoFormat[];
extern const trpc_table_entry kMeltrinTrayInfoTable[];
extern const char kMeltrinServerInfoFormat[];
extern const trpc_table_entry kMeltrinServerInfoTable[];
