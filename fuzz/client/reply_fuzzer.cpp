// Decodes arbitrary bytes as a reply: byte 0 picks one of the reply formats
// the client uses, byte 1 the protocol version and whether items are
// encrypted; the rest is the payload. A decoded string table goes through
// the localised-string cache. The framing parsers get the same bytes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "client/api/fish.h"
#include "client/api/heap.h"
#include "client/api/locl_cache.h"
#include "client/api/marshal.h"
#include "client/api/records.h"
#include "client/api/wire_frames.h"

namespace {

// Frees count entries and then the array itself, and skips a null list. Callers pass the count
// that was decoded along with the list.
void freeStrings(char** list, int32_t count) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < count; ++i) meltrin_core_free(list[i]);
  meltrin_core_free(list);
}

void freeTray(MeltrinTrayInfo* t) {
  if (t == nullptr) return;
  // texts and media_names both have list_count entries.
  freeStrings(t->texts, t->list_count);
  freeStrings(t->media_names, t->list_count);
  meltrin_core_free(t->numbers);
  meltrin_core_free(t->text1);
  meltrin_core_free(t->text2);
  meltrin_core_free(t);
}

// Every output starts as null, so anything the decoder leaves unset is freed as null. Cases 0 to 2
// drop out of the switch to the shared frees at the end, while the other cases free their own
// results and return.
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
    case 3: {
      if (trpc_sscanf(version, all, ks, p, n, "%n%0n%0@08*s%0@08*s", &result, &count, &list, 1, &count, &list2, 1,
                      &count) < 0) {
        return;
      }
      // A string table: into the cache (which takes the texts), looked up
      // with and without a context, and dropped.
      MeltrinSessionHandle session{};
      // The cache takes over the texts, so list and list2 are not freed here. Looking up with the
      // context "menu" and then with no context exercises both lookup paths, and each text
      // returned is freed.
      locl_fill_cache(&session, list2, list, count);
      char* text = nullptr;
      locl_getCachedStringWithContext(&session, "menu", "open", &text);
      meltrin_core_free(text);
      locl_getCachedStringWithContext(&session, nullptr, "open", &text);
      meltrin_core_free(text);
      locl_drop_cache(&session);
      return;
    }
    case 4: {
      MeltrinDeviceInfo* d = nullptr;
      if (trpc_sscanf(version, all, ks, p, n, "%n%08*{", &result, &d, kMeltrinDeviceInfoFormat,
                      kMeltrinDeviceInfoTable) >= 0 && d) {
        // A decoded structure is freed field by field, then the structure itself.
        meltrin_core_free(d->model);
        meltrin_core_free(d->version);
        meltrin_core_free(d->numbers);
        meltrin_core_free(d);
      }
      return;
    }
    case 5: {
      MeltrinTrayInfo** trays = nullptr;
      if (trpc_sscanf(version, all, ks, p, n, "%n%0n%0@08**{", &result, &count, &trays, 1, &count,
                      kMeltrinTrayInfoFormat, kMeltrinTrayInfoTable) >= 0 && trays) {
        // count is the tray count decoded with the array, and each tray frees its two string lists
        // by its own list_count.
        for (int32_t i = 0; i < count; ++i) freeTray(trays[i]);
        meltrin_core_free(trays);
      }
      return;
    }
    default: {
      MeltrinServerInfo* s = nullptr;
      if (trpc_sscanf(version, all, ks, p, n, "%n%08*{", &result, &s, kMeltrinServerInfoFormat,
                      kMeltrinServerInfoTable) >= 0 && s) {
        for (char* t : {s->text1, s->text2, s->text3, s->text4, s->text5}) meltrin_core_free(t);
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
  // Byte 0 picks the format and byte 1 the version, so anything shorter has no payload to decode.
  if (size < 2) return 0;
  static const int kVersions[] = {12, 11, 10, 6};
  // The remainder is 0 to 6, and 6 goes to the default case, which decodes server info.
  int which = data[0] % 7;
  // Only the low two bits pick the version. For example, data[1] = 0x05 gives index 1, so version
  // 11; all becomes 1; and bit 0x4 is set, so a fish is set up from that same byte.
  int version = kVersions[data[1] & 3];
  int all = version < 12 ? 1 : 0;
  meltrin_fish* ks = nullptr;
  // Without bit 0x4, ks stays null and is passed as null to the decoder and to the free call.
  if ((data[1] & 4) != 0) meltrin_client_fish_init(&ks, data[1]);
  decode(which, version, all, ks, data + 2, size - 2);
  meltrin_client_fish_free(ks);

  int32_t length;
  // The reply-length parser sees at most the first 64 payload bytes, while the progress parser
  // sees all of them.
  trpc_parse_reply_length(reinterpret_cast<const char*>(data + 2), size - 2 < 64 ? size - 2 : 64, &length);
  float percent;
  int steps;
  trpc_parse_progress(data + 2, size - 2, &percent, &steps);
  return 0;
}
