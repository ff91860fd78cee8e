/*
 * Keeps keys in a singly linked list sorted by time and finds a position by walking it from the
 * head. InsertKey() maintains the order that every search relies on, and GetPosition() picks the
 * linear or the spline walk by mMode.
 */
#include "KeyPath.h"

KeyPath::KeyPath() : mHead(nullptr), mMode(kKeyPathLinear) {}

KeyPath::~KeyPath()
{
    Clear();
}

void KeyPath::Clear()
{
    while (mHead)
    {
        PathKey* next = mHead->next;
        delete mHead;
        mHead = next;
    }
}

void KeyPath::InsertKey(PathKey* key)
{
    if (!key)
        return;
    // Points at the link to change rather than at a key, so inserting before the head needs no
    // special case.
    PathKey** link = &mHead;
    while (*link && (*link)->time <= key->time)
        link = &(*link)->next;
    key->next = *link;
    *link = key;
}

float KeyPath::GetEndTime() const
{
    const PathKey* key = mHead;
    if (!key)
        return 0;
    while (key->next)
        key = key->next;
    return key->time;
}

PathKey* KeyPath::FindKeyBefore(float t) const
{
    if (!mHead || t < mHead->time)
        return nullptr;
    PathKey* key = mHead;
    while (key->next && key->next->time <= t)
        key = key->next;
    return key->next ? key : nullptr;
}

int KeyPath::GetPosition(float t, Vec3* out) const
{
    if (!mHead)
    {
        Vec3Set(out, 0, 0, 0);
        return -1;
    }
    if (mMode == kKeyPathSpline)
        GetSpline(t, out);
    else
        GetLinear(t, out);
    return 0;
}

void KeyPath::GetLinear(float t, Vec3* out) const
{
    const PathKey* before = nullptr;
    const PathKey* key = mHead;
    while (key && key->time <= t)
    {
        before = key;
        key = key->next;
    }
    if (!key || !before)
    {
        *out = mHead->position;
        return;
    }
    // The walk ended with before->time <= t < key->time, so the divisor is above zero. Keys at 2
    // and 6 with t = 3 give f = 0.25.
    float f = (t - before->time) / (key->time - before->time);
    Vec3Lerp(&before->position, &key->position, f, out);
}

void KeyPath::GetSpline(float t, Vec3* out) const
{
    const PathKey* k0 = nullptr;
    const PathKey* k1 = nullptr;
    const PathKey* k2 = mHead;
    while (k2 && k2->time <= t)
    {
        k0 = k1;
        k1 = k2;
        k2 = k2->next;
    }
    if (!k1 || !k2)
    {
        *out = mHead->position;
        return;
    }
    // The curve needs four keys; at either end of the path the missing outer neighbour is replaced
    // by the end key itself.
    if (!k0)
        k0 = k1;
    const PathKey* k3 = k2->next ? k2->next : k2;
    float f = (t - k1->time) / (k2->time - k1->time);
    Vec3CatmullRom(out, &k0->position, &k1->position, &k2->position, &k3->position, f);
}
