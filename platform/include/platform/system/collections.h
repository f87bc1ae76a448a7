// Collection Manager: a set of byte items keyed by (tag, id), and its
// flattened form.
//
// Flattened form (all numbers big-endian):
//   u32 count
//   count times: u32 tag, s32 id, u32 size, then size bytes
// The items come in the order they were first added to the collection (an
// item whose bytes were replaced keeps its place); unflattening adds them in
// the block's order. The block holds exactly these bytes; anything else is
// malformed.
#pragma once

#include "platform/types.h"

extern "C" {

typedef struct OpaqueCollection* Collection;
typedef FourCharCode CollectionTag;

enum {
  collectionItemNotFoundErr = -5751,
  // A flattened block that is truncated, inflated or otherwise malformed.
  collectionVersionErr = -5753,
};

// A new empty collection, or null; the caller disposes of it.
Collection NewCollection(void);
void DisposeCollection(Collection c);

// Stores itemSize bytes under (tag, id), replacing the bytes of an item of the
// same key in its place; a new item goes after the others.
OSErr AddCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32 itemSize,
                        const void* itemData);
// With itemData null, *itemSize receives the item's size. Otherwise *itemSize
// is on entry the room at itemData; at most that many bytes are copied, and
// *itemSize receives the item's full size. collectionItemNotFoundErr when
// there is no such item.
OSErr GetCollectionItem(Collection c, CollectionTag tag, SInt32 id, SInt32* itemSize,
                        void* itemData);
// This stand-in's own call, without counterpart on the original platform:
// the item's bytes where the collection keeps them, read without a copy.
// They stay valid until the collection next changes (an item added, a block
// unflattened into it, or its disposal). collectionItemNotFoundErr when there
// is no such item.
OSErr StandInGetCollectionItemBytes(Collection c, CollectionTag tag, SInt32 id, const void** itemData,
                                    SInt32* itemSize);
// This stand-in's own call too: for each of count tags, the bytes of the
// item (tags[i], id) as StandInGetCollectionItemBytes gives them, or null
// and size -1 when there is no such item. One call for the several records
// a reader takes of one id.
OSErr StandInGetCollectionItemsBytes(Collection c, SInt32 id, SInt32 count, const CollectionTag* tags,
                                     const void** itemData, SInt32* itemSizes);
SInt32 CountCollectionItems(Collection c);

// Replaces the handle's contents with the flattened collection.
OSErr FlattenCollectionToHdl(Collection c, Handle flattened);
// Adds the items of a flattened block to the collection (replacing items of
// the same key). A malformed block adds nothing and gives collectionVersionErr.
OSErr UnflattenCollectionFromHdl(Collection c, Handle flattened);
// This stand-in's own call, without counterpart on the original platform:
// UnflattenCollectionFromHdl, but a collection still empty may take the
// handle's bytes instead of copying them (the handle is then left empty).
OSErr StandInUnflattenCollectionTakingHdl(Collection c, Handle flattened);

}  // extern "C"
