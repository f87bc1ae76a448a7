// Decodes arbitrary bytes as a reply: byte 0 picks one of the reply formats
// the client uses, byte 1 the protocol version and whether items are
// encrypted; the rest is the payload. The framing parsers get the same bytes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/marshal.h"
#include "client/api/wire_frames.h"

namespace {

// Record layouts of the device, tray and server information replies.
struct Device {
  int32_t f1, f2;
  int32_t* numbers;
  int32_t count;
  char* model;
  char* version;
  int64_t f7;
  int32_t f8;
};
const trpc_table_entry kDevice[] = {sizeof(Device),          offsetof(Device, f8),    offsetof(Device, f7),
                                    offsetof(Device, version), offsetof(Device, model), offsetof(Device, count),
                                    offsetof(Device, numbers), 1,                       offsetof(Device, count),
                                    offsetof(Device, f2),      offsetof(Device, f1)};
struct Tray {
  char *t1, *t2;
  int32_t f3, f4;
  char** texts;
  char** media;
  int32_t* numbers;
  int32_t count;
  int32_t f9, f10, f11, f12, f13, f14;
  int64_t f15, f16;
};
const trpc_table_entry kTray[] = {
    sizeof(Tray),          offsetof(Tray, f16),   offsetof(Tray, f15),   offsetof(Tray, f14),
    offsetof(Tray, f13),   offsetof(Tray, f12),   offsetof(Tray, f11),   offsetof(Tray, f10),
    offsetof(Tray, f9),    offsetof(Tray, count), offsetof(Tray, numbers), 1,
    offsetof(Tray, count), offsetof(Tray, media), 1,                     offsetof(Tray, count),
    offsetof(Tray, texts), 1,                     offsetof(Tray, count), offsetof(Tray, f4),
    offsetof(Tray, f3),    offsetof(Tray, t2),    offsetof(Tray, t1)};
struct Server {
  char *t1, *t2, *t3, *t4, *t5;
  int32_t f6, f7, f8, f9;
  int64_t f10, f11;
};
const trpc_table_entry kServer[] = {sizeof(Server),       offsetof(Server, f11), offsetof(Server, f10),
                                    offsetof(Server, f9), offsetof(Server, f8),  offsetof(Server, f7),
                                    offsetof(Server, f6), offsetof(Server, t5),  offsetof(Server, t4),
                                    offsetof(Server, t3), offsetof(Server, t2),  offsetof(Server, t1)};

void freeStrings(char** list, int32_t count) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < count; ++i) meltrin_core_free(list[i]);
  meltrin_core_free(list);
}

void freeTray(Tray* t) {
  if (t == nullptr) return;
  freeStrings(t->texts, t->count);
  freeStrings(t->media, t->count);
  meltrin_core_free(t->numbers);
  meltrin_core_free(t->t1);
  meltrin_core_free(t->t2);
  meltrin_core_free(t);
}

void decode(int which, int version, int all, meltrin_fish* ks, const uint8_t* p, size_t n) {
  int32_t result = 0, count = 0;
  char *a = nullptr, *b = nullptr;
  char **list = nullptr, **list2 = nullptr;
  int32_t* numbers = nullptr;
  switch (which) {
    case 0:
      trpc_sscanf(version, all, ks, p, n, "%n%0n", &result, &count);
      break;
    case 1:
      trpc_sscanf(version, all, ks, p, n, "%n%08s%08s", &result, &a, &b);
      break;
    case 2:
      if (trpc_sscanf(version, all, ks, p, n, "%n%0n%0@8n%0@08*s", &result, &count, &numbers, 1, &count, &list, 1,
                      &count) < 0) {
        return;
      }
      break;
    case 3:
      if (trpc_sscanf(version, all, ks, p, n, "%n%0n%0@08*s%0@08*s", &result, &count, &list, 1, &count, &list2, 1,
                      &count) < 0) {
        return;
      }
      break;
    case 4: {
      Device* d = nullptr;
      if (trpc_sscanf(version, all, ks, p, n, "%n%08*{", &result, &d, "%n%l%0s%0s%n%0@n%n%n", kDevice) >= 0 && d) {
        meltrin_core_free(d->model);
        meltrin_core_free(d->version);
        meltrin_core_free(d->numbers);
        meltrin_core_free(d);
      }
      return;
    }
    case 5: {
      Tray** trays = nullptr;
      if (trpc_sscanf(version, all, ks, p, n, "%n%0n%0@08**{", &result, &count, &trays, 1, &count,
                      "%l%l%n%n%n%n%n%n%n%0@n%0@0s%0@0s%n%n%0s%0s", kTray) >= 0 && trays) {
        for (int32_t i = 0; i < count; ++i) freeTray(trays[i]);
        meltrin_core_free(trays);
      }
      return;
    }
    default: {
      Server* s = nullptr;
      if (trpc_sscanf(version, all, ks, p, n, "%n%08*{", &result, &s, "%l%l%n%n%n%n%0s%0s%0s%0s%0s", kServer) >= 0 &&
          s) {
        for (char* t : {s->t1, s->t2, s->t3, s->t4, s->t5}) meltrin_core_free(t);
        meltrin_core_free(s);
      }
      return;
    }
  }
  meltrin_core_free(a);
  meltrin_core_free(b);
  freeStrings(list, count);
  freeStrings(list2, count);
  meltrin_core_free(numbers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int kVersions[] = {12, 11, 10, 6};
  int which = data[0] % 7;
  int version = kVersions[data[1] & 3];
  int all = version < 12 ? 1 : 0;
  meltrin_fish* ks = nullptr;
  if ((data[1] & 4) != 0) meltrin_client_fish_init(&ks, data[1]);
  decode(which, version, all, ks, data + 2, size - 2);
  meltrin_client_fish_free(ks);

  int32_t length;
  trpc_parse_reply_length(reinterpret_cast<const char*>(data + 2), size - 2 < 64 ? size - 2 : 64, &length);
  float percent;
  int steps;
  trpc_parse_progress(data + 2, size - 2, &percent, &steps);
  return 0;
}
