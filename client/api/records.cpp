/*
 * Holds, for each of the three information records, the format and the offset table the decoder
 * fills the record by. Each table opens with the record's size, then has one entry per format
 * item, in the format's order, naming by offsetof the field that item fills. A list item takes
 * three entries: its array, a 1, and the offset of the count that sizes it. A field that is added
 * or moved means changing the format, the table and the struct together.
 */
#include "client/api/records.h"

#include <cstddef>

const char kMeltrinDeviceInfoFormat[] = "%n%l%0s%0s%n%0@n%n%n";
// Eight format items and eight places; number_count comes before the numbers it sizes.
const trpc_table_entry kMeltrinDeviceInfoTable[] = {
    sizeof(MeltrinDeviceInfo),
    offsetof(MeltrinDeviceInfo, field8),
    offsetof(MeltrinDeviceInfo, field7),
    offsetof(MeltrinDeviceInfo, version),
    offsetof(MeltrinDeviceInfo, model),
    offsetof(MeltrinDeviceInfo, number_count),
    offsetof(MeltrinDeviceInfo, numbers), 1, offsetof(MeltrinDeviceInfo, number_count),
    offsetof(MeltrinDeviceInfo, field2),
    offsetof(MeltrinDeviceInfo, field1),
};

const char kMeltrinTrayInfoFormat[] = "%l%l%n%n%n%n%n%n%n%0@n%0@0s%0@0s%n%n%0s%0s";
// Sixteen items; all three lists point back to the one list_count.
const trpc_table_entry kMeltrinTrayInfoTable[] = {
    sizeof(MeltrinTrayInfo),
    offsetof(MeltrinTrayInfo, field16),
    offsetof(MeltrinTrayInfo, field15),
    offsetof(MeltrinTrayInfo, field14),
    offsetof(MeltrinTrayInfo, field13),
    offsetof(MeltrinTrayInfo, field12),
    offsetof(MeltrinTrayInfo, field11),
    offsetof(MeltrinTrayInfo, field10),
    offsetof(MeltrinTrayInfo, field9),
    offsetof(MeltrinTrayInfo, list_count),
    offsetof(MeltrinTrayInfo, numbers), 1, offsetof(MeltrinTrayInfo, list_count),
    offsetof(MeltrinTrayInfo, media_names), 1, offsetof(MeltrinTrayInfo, list_count),
    offsetof(MeltrinTrayInfo, texts), 1, offsetof(MeltrinTrayInfo, list_count),
    offsetof(MeltrinTrayInfo, field4),
    offsetof(MeltrinTrayInfo, field3),
    offsetof(MeltrinTrayInfo, text2),
    offsetof(MeltrinTrayInfo, text1),
};

const char kMeltrinServerInfoFormat[] = "%l%l%n%n%n%n%0s%0s%0s%0s%0s";
// No lists here: eleven items, eleven single offsets.
const trpc_table_entry kMeltrinServerInfoTable[] = {
    sizeof(MeltrinServerInfo),
    offsetof(MeltrinServerInfo, field11),
    offsetof(MeltrinServerInfo, field10),
    offsetof(MeltrinServerInfo, field9),
    offsetof(MeltrinServerInfo, field8),
    offsetof(MeltrinServerInfo, field7),
    offsetof(MeltrinServerInfo, field6),
    offsetof(MeltrinServerInfo, text5),
    offsetof(MeltrinServerInfo, text4),
    offsetof(MeltrinServerInfo, text3),
    offsetof(MeltrinServerInfo, text2),
    offsetof(MeltrinServerInfo, text1),
};
