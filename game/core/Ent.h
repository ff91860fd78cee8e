// The entity tree: nodes, creation, marking dead, purging and linking.
#pragma once

#include <cstdint>

struct Ent;
struct EntClass;

// Entity names are at most 31 characters; every GetName buffer holds this many bytes.
constexpr int kEntNameSize = 32;

// Messages 0, 1, 2 and 4 come with node NULL; 6 creates the node's object; every other message goes
// to the object.
using EntClassProc = int (*)(Ent* node, unsigned msg, intptr_t a, void* p, void* q);

// A node owns its object. A class's Destroy (message 9) releases the object and sets object to NULL;
// a node freed while it still holds an object is sent Destroy first.
struct Ent
{
    EntClass* cls;
    int32_t dead;
    EntClassProc proc;
    Ent* parent;
    Ent* prev;
    Ent* next;
    Ent* firstChild;
    void* object;
    // Taken when the node is made and never given to another, so a holder can tell this node from one
    // made later at the same address.
    uint64_t serial;
};

// NULL when no class has the name, or when Create fails (the node is then dead: freed at once when it
// has no parent, else left under its parent for the purge).
Ent* EntCreate(const char* className, Ent* parent, intptr_t a, void* p, void* q);
void* EntCreateObject(const char* className, Ent* parent);

// Sends one message; 0 for a NULL node.
int EntSend(Ent* e, unsigned msg, intptr_t a = 0, void* p = nullptr, void* q = nullptr);

// -1 for NULL, else 0.
int EntMarkDead(Ent* e);
// Nodes that are dead and not yet freed (each counted once, however often it was marked).
int EntPendingCount();
// Nodes freed since the program started: a pointer to a node found while the count was n stays valid
// while the count is still n.
uint64_t EntFreedCount();
// The live node made with this serial, else NULL (never made, or freed since).
Ent* EntFindSerial(uint64_t serial);
// Told of every node just before it is freed, so that a holder of node pointers drops it before another
// node can be made at its address. A watcher only forgets: it must not make, free or message entities.
using EntFreeWatcher = void (*)(const Ent* e, void* user);
// -1 when the table of watchers is full.
int EntAddFreeWatcher(EntFreeWatcher watcher, void* user);
void EntRemoveFreeWatcher(EntFreeWatcher watcher, void* user);
// Frees every dead node of the subtree, children before parents. The live descendants of a dead node
// are destroyed with it.
void EntPurge(Ent* e);
// Unlinks and frees e at once, with its whole subtree.
void EntFreeNode(Ent* e);

// Takes e out of its parent's child list and clears its parent (a parent kept by an unlinked node
// could be freed while the node still points at it).
void EntUnlink(Ent* e);
// Move child (unlinked first when linked) to the end / start of parent's children. -1 for NULL nodes
// or when parent lies in child's subtree.
int EntAppendChild(Ent* child, Ent* parent);
int EntInsertChild(Ent* child, Ent* parent);
// 1 when e is in a parent's child list.
int EntIsLinked(const Ent* e);

Ent* EntRoot(Ent* e);
int EntCountTree(const Ent* e);

// A walk's place in the tree. While frames exist, unlinking a node moves every frame that was about to
// visit it on to its next sibling, and freeing a node clears the frames standing on it, so a walk never
// touches a freed node whatever the visited node destroys.
class EntWalkFrame
{
  public:
    explicit EntWalkFrame(Ent* node);
    ~EntWalkFrame();
    EntWalkFrame(const EntWalkFrame&) = delete;
    EntWalkFrame& operator=(const EntWalkFrame&) = delete;

    // NULL once the node was freed.
    Ent* Node() const { return mNode; }
    void BeginChildren();
    Ent* NextChild();

    static void OnUnlink(const Ent* e);
    static void OnFree(const Ent* e);

  private:
    Ent* mNode;
    Ent* mNext = nullptr;
    EntWalkFrame* mOuter;
};
