/*
 * Creates, links, messages and frees the nodes of the entity tree. A new node takes memory from
 * the spare list or the heap, gets a serial, is linked under its parent and is then sent Create.
 * EntMarkDead only counts a node as pending, and a later EntPurge frees it; EntFreeNode frees at
 * once. Both go through FreeSubtree, which sends Destroy before the node is unlinked and
 * forgotten. Handlers may change the tree during a walk, so walks that free nodes stand on an
 * EntWalkFrame. The frames, counts and tables are plain globals without a lock.
 */
#include "Ent.h"

#include "Camera.h"
#include "EntClass.h"
#include "EntMsg.h"

#include <new>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TB_ASAN 1
#endif
#endif
#ifdef TB_ASAN
#include <sanitizer/asan_interface.h>
#define TB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TB_POISON(p, n) ((void)(p), (void)(n))
#define TB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
int gPendingCount = 0;
uint64_t gFreedCount = 0;
// The innermost live frame; mOuter leads from it to the older ones.
EntWalkFrame* gTopFrame = nullptr;
uint64_t gLastSerial = 0;

struct FreeWatch
{
    EntFreeWatcher watcher;
    void* user;
};
constexpr int kMaxFreeWatchers = 16;
FreeWatch gFreeWatchers[kMaxFreeWatchers] = {};

void TellFreeWatchers(const Ent* e)
{
    for (const FreeWatch& w : gFreeWatchers)
        if (w.watcher)
            w.watcher(e, w.user);
}

// Nodes can still be freed by other statics' destructors at exit, so the tables are never destroyed; what
// they hold stays reachable from them.
std::unordered_map<uint64_t, Ent*>& LiveNodes()
{
    static auto* nodes = new std::unordered_map<uint64_t, Ent*>;
    return *nodes;
}

// Freed nodes are kept and handed out again, the last freed first, in every build: a holder that takes a
// node's address for its identity then fails in the sanitizer build as it does in the others. A kept
// node is poisoned there, so reading it before it is reused is still reported.
std::vector<void*>& SpareNodes()
{
    static auto* spare = new std::vector<void*>;
    return *spare;
}

Ent* NewNode(EntClass* cls)
{
    void* block = nullptr;
    if (!SpareNodes().empty())
    {
        block = SpareNodes().back();
        SpareNodes().pop_back();
        // This has to come before the placement new below, which writes into the block.
        TB_UNPOISON(block, sizeof(Ent));
    }
    else
        block = ::operator new(sizeof(Ent), std::nothrow);
    if (!block)
        return nullptr;
    Ent* e = new (block) Ent{cls, 0, cls->proc, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    // Counting up first makes 1 the first serial, so 0 belongs to no node.
    e->serial = ++gLastSerial;
    LiveNodes().emplace(e->serial, e);
    return e;
}

void DeleteNode(Ent* e)
{
    // The serial is read here, before the node is destroyed and its memory poisoned.
    LiveNodes().erase(e->serial);
    e->~Ent();
    SpareNodes().push_back(e);
    TB_POISON(e, sizeof(Ent));
}

void FreeSubtree(Ent* e);

void FreeChildren(Ent* e, const EntWalkFrame& frame)
{
    // Each FreeSubtree unlinks the child it frees, so firstChild is read afresh every round. The
    // frame is tested first because a child's Destroy handler may have freed e itself.
    while (frame.Node() && e->firstChild)
        FreeSubtree(e->firstChild);
}

void FreeOne(Ent* e)
{
    // Unlinking comes first: it moves waiting frames on through e->next, which OnFree does not do.
    // The watchers run while e can still be read, and DeleteNode comes last.
    EntUnlink(e);
    EntWalkFrame::OnFree(e);
    Camera::ForgetNode(e);
    TellFreeWatchers(e);
    if (e->dead > 0)
        --gPendingCount;
    ++gFreedCount;
    DeleteNode(e);
}

// Children first; an object still held is destroyed before its node goes. A Destroy handler may
// itself free nodes (this one included), so every step checks the frame.
void FreeSubtree(Ent* e)
{
    EntWalkFrame frame(e);
    FreeChildren(e, frame);
    if (frame.Node() && e->object)
        EntSend(e, EntMsg::Destroy);
    // A second pass takes the children that the Destroy handler may have added.
    FreeChildren(e, frame);
    if (frame.Node())
        FreeOne(e);
}

void PurgeSubtree(Ent* e)
{
    EntWalkFrame frame(e);
    // A dead node takes its whole subtree with it, so its children need no walk of their own and e
    // is not touched again.
    if (e->dead)
    {
        FreeSubtree(e);
        return;
    }
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
        PurgeSubtree(child);
}

int IsInSubtree(const Ent* node, const Ent* top)
{
    for (; node; node = node->parent)
    {
        if (node == top)
            return 1;
    }
    return 0;
}

int CanAdopt(Ent* child, Ent* parent)
{
    // The search starts at parent itself, so this also refuses to make a node its own child.
    return child && parent && !IsInSubtree(parent, child);
}
} // namespace

Ent* EntCreate(const char* className, Ent* parent, intptr_t a, void* p, void* q)
{
    EntClass* cls = EntFindClassRecord(className);
    if (!cls)
        return nullptr;
    Ent* e = NewNode(cls);
    if (!e)
        return nullptr;
    if (parent)
        EntAppendChild(e, parent);
    // The node is already linked, so the Create handler can see its parent. Any answer other than
    // -1 counts as success.
    if (EntSend(e, EntMsg::Create, a, p, q) != -1)
        return e;
    EntMarkDead(e);
    if (!e->parent)
        FreeSubtree(e);
    return nullptr;
}

void* EntCreateObject(const char* className, Ent* parent)
{
    Ent* e = EntCreate(className, parent, 0, nullptr, nullptr);
    // This is also NULL when Create succeeded without giving the node an object.
    return e ? e->object : nullptr;
}

int EntSend(Ent* e, unsigned msg, intptr_t a, void* p, void* q)
{
    if (!e || !e->proc)
        return 0;
    // Counted before the call, so messages the handler sends in turn add to the same total. NULL
    // nodes are not counted.
    EntCountMessage();
    return e->proc(e, msg, a, p, q);
}

int EntMarkDead(Ent* e)
{
    if (!e)
        return -1;
    // Three marks leave dead at 3 but raise the pending count by one; FreeOne takes that one back.
    if (e->dead++ == 0)
        ++gPendingCount;
    return 0;
}

int EntPendingCount()
{
    return gPendingCount;
}

uint64_t EntFreedCount()
{
    return gFreedCount;
}

int EntAddFreeWatcher(EntFreeWatcher watcher, void* user)
{
    // The first empty slot is used and duplicates are not looked for: a pair added twice is called
    // twice, and one removal clears both.
    for (FreeWatch& w : gFreeWatchers)
        if (!w.watcher)
        {
            w = {watcher, user};
            return 0;
        }
    return -1;
}

void EntRemoveFreeWatcher(EntFreeWatcher watcher, void* user)
{
    for (FreeWatch& w : gFreeWatchers)
        if (w.watcher == watcher && w.user == user)
            w = {};
}

Ent* EntFindSerial(uint64_t serial)
{
    auto found = LiveNodes().find(serial);
    return found == LiveNodes().end() ? nullptr : found->second;
}

void EntPurge(Ent* e)
{
    // With nothing pending the walk over the tree is skipped.
    if (!e || gPendingCount == 0)
        return;
    PurgeSubtree(e);
}

void EntFreeNode(Ent* e)
{
    if (e)
        FreeSubtree(e);
}

int EntIsLinked(const Ent* e)
{
    return e && e->parent;
}

void EntUnlink(Ent* e)
{
    if (!EntIsLinked(e))
        return;
    // The frames must move on while e->next still holds the sibling; it is cleared below.
    EntWalkFrame::OnUnlink(e);
    if (e->prev)
        e->prev->next = e->next;
    else
        e->parent->firstChild = e->next;
    if (e->next)
        e->next->prev = e->prev;
    e->parent = nullptr;
    e->prev = nullptr;
    e->next = nullptr;
}

int EntAppendChild(Ent* child, Ent* parent)
{
    // Checked before anything changes, so a refused move leaves the child where it was.
    if (!CanAdopt(child, parent))
        return -1;
    EntUnlink(child);
    child->parent = parent;
    // The search for the last child must follow the unlink. A child that was already last under
    // this parent would otherwise find itself and become its own sibling.
    Ent* last = parent->firstChild;
    while (last && last->next)
        last = last->next;
    if (last)
        last->next = child;
    else
        parent->firstChild = child;
    child->prev = last;
    return 0;
}

int EntInsertChild(Ent* child, Ent* parent)
{
    if (!CanAdopt(child, parent))
        return -1;
    EntUnlink(child);
    child->parent = parent;
    child->next = parent->firstChild;
    if (child->next)
        child->next->prev = child;
    parent->firstChild = child;
    return 0;
}

Ent* EntRoot(Ent* e)
{
    while (e && e->parent)
        e = e->parent;
    return e;
}

int EntCountTree(const Ent* e)
{
    if (!e)
        return 0;
    // The node itself counts as one, and dead nodes not yet freed are counted too.
    int count = 1;
    for (const Ent* child = e->firstChild; child; child = child->next)
        count += EntCountTree(child);
    return count;
}

// Frames form a stack, so they must end in the reverse order of their creation, as local variables
// do.
EntWalkFrame::EntWalkFrame(Ent* node) : mNode(node), mOuter(gTopFrame)
{
    gTopFrame = this;
}

EntWalkFrame::~EntWalkFrame()
{
    gTopFrame = mOuter;
}

void EntWalkFrame::BeginChildren()
{
    mNext = mNode ? mNode->firstChild : nullptr;
}

Ent* EntWalkFrame::NextChild()
{
    // The place moves on before the child is handed out, so the caller may free that child. With
    // children A, B, C, mNext is B while A is visited; if A's handler frees B, OnUnlink moves
    // mNext to C.
    Ent* child = mNext;
    if (child)
        mNext = child->next;
    return child;
}

void EntWalkFrame::OnUnlink(const Ent* e)
{
    // Every frame is checked, since several nested walks can be waiting on the same node.
    for (EntWalkFrame* f = gTopFrame; f; f = f->mOuter)
    {
        if (f->mNext == e)
            f->mNext = e->next;
    }
}

void EntWalkFrame::OnFree(const Ent* e)
{
    for (EntWalkFrame* f = gTopFrame; f; f = f->mOuter)
    {
        if (f->mNode == e)
            f->mNode = nullptr;
    }
}
