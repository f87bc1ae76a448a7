// A red-black tree of items (the localised-string cache). One shared
// sentinel stands for every missing child and for the root's parent; an
// empty tree's root is the sentinel (null is accepted too). Not locked: its
// user holds the lock that guards it. Nodes are freed one by one.
#pragma once

enum { RBT_RED = 1, RBT_BLACK = 2 };

// Compares the key (first) with a stored item (second): <0, 0, >0.
typedef int (*rbt_compare_fn)(const void* key, const void* stored);

struct rbt_node {
  void* item;
  rbt_node* parent;
  rbt_node* left;
  rbt_node* right;
  int colour;
};

// Inserts item: returns it when inserted. When an equal item is there: with
// replace the new item takes its place and the old one is returned; without,
// null is returned and nothing changes. Null also when no node can be made.
void* rbt_insert(rbt_node** root, void* item, rbt_compare_fn compare, bool replace);
// The stored item equal to key, or null.
void* rbt_find(rbt_node* root, const void* key, rbt_compare_fn compare);
// Frees one node (not its item); the sentinel is ignored.
void rbt_freenode(rbt_node* node);
rbt_node* rbt_get_NIL();
