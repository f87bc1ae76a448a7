/*
 * Keeps items ordered by the caller's compare function in a red-black tree with one allocated node
 * per item; one static black sentinel stands in for missing children and for the root's parent.
 * Insertion walks down like a binary search, links a red node, then fixAfterInsert recolours and
 * rotates up the tree; lookups only walk down.
 */
#include "client/api/rbtree.h"

#include "client/api/heap.h"

// The sentinel is only read: insertion never writes to it.
static rbt_node gNil = {nullptr, &gNil, &gNil, &gNil, RBT_BLACK};

rbt_node* rbt_get_NIL() { return &gNil; }

static void rotateLeft(rbt_node** root, rbt_node* x) {
  rbt_node* y = x->right;
  x->right = y->left;
  if (y->left != &gNil) y->left->parent = x;
  y->parent = x->parent;
  if (x->parent == &gNil) {
    *root = y;
  } else if (x == x->parent->left) {
    x->parent->left = y;
  } else {
    x->parent->right = y;
  }
  y->left = x;
  x->parent = y;
}

static void rotateRight(rbt_node** root, rbt_node* x) {
  rbt_node* y = x->left;
  x->left = y->right;
  if (y->right != &gNil) y->right->parent = x;
  y->parent = x->parent;
  if (x->parent == &gNil) {
    *root = y;
  } else if (x == x->parent->right) {
    x->parent->right = y;
  } else {
    x->parent->left = y;
  }
  y->right = x;
  x->parent = y;
}

static void fixAfterInsert(rbt_node** root, rbt_node* z) {
  // The loop ends at the root at the latest, since the root's parent is the black sentinel.
  while (z->parent->colour == RBT_RED) {
    rbt_node* grand = z->parent->parent;
    bool parentIsLeft = z->parent == grand->left;
    rbt_node* uncle = parentIsLeft ? grand->right : grand->left;
    // A red uncle means recolouring and moving two levels up; a black uncle means at most two
    // rotations, which end the loop.
    if (uncle->colour == RBT_RED) {
      z->parent->colour = RBT_BLACK;
      uncle->colour = RBT_BLACK;
      grand->colour = RBT_RED;
      z = grand;
      continue;
    }
    if (parentIsLeft) {
      if (z == z->parent->right) {
        z = z->parent;
        rotateLeft(root, z);
      }
      z->parent->colour = RBT_BLACK;
      z->parent->parent->colour = RBT_RED;
      rotateRight(root, z->parent->parent);
    } else {
      if (z == z->parent->left) {
        z = z->parent;
        rotateRight(root, z);
      }
      z->parent->colour = RBT_BLACK;
      z->parent->parent->colour = RBT_RED;
      rotateLeft(root, z->parent->parent);
    }
  }
  (*root)->colour = RBT_BLACK;
}

void* rbt_insert(rbt_node** root, void* item, rbt_compare_fn compare, bool replace) {
  if (*root == nullptr) *root = &gNil;
  rbt_node* parent = &gNil;
  rbt_node* x = *root;
  int c = 0;
  while (x != &gNil) {
    // The sign of the last comparison is kept to choose which side of parent the new node goes on.
    c = compare(item, x->item);
    if (c == 0) {
      if (!replace) return nullptr;
      void* old = x->item;
      x->item = item;
      return old;
    }
    parent = x;
    x = c < 0 ? x->left : x->right;
  }
  auto* z = static_cast<rbt_node*>(meltrin_core_malloc(sizeof(rbt_node)));
  // When allocation fails the tree is left unchanged.
  if (z == nullptr) return nullptr;
  *z = {item, parent, &gNil, &gNil, RBT_RED};
  if (parent == &gNil) {
    *root = z;
  } else if (c < 0) {
    parent->left = z;
  } else {
    parent->right = z;
  }
  fixAfterInsert(root, z);
  return item;
}

void* rbt_find(rbt_node* root, const void* key, rbt_compare_fn compare) {
  rbt_node* x = root == nullptr ? &gNil : root;
  while (x != &gNil) {
    int c = compare(key, x->item);
    if (c == 0) return x->item;
    x = c < 0 ? x->left : x->right;
  }
  return nullptr;
}

void rbt_freenode(rbt_node* node) {
  // Only the memory is freed; the tree's links to the node are not touched.
  if (node == nullptr || node == &gNil) return;
  meltrin_core_free(node);
}
