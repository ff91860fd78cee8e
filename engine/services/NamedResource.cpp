/*
 * Keeps named, reference-counted objects on intrusive lists whose heads belong to the callers.
 * Names are folded to upper case and cut both when stored and when looked up, so the two sides
 * compare alike. An object starts with one reference, and the last Release deletes it, so it must
 * live on the heap.
 */
#include "NamedResource.h"

#include <cctype>
#include <cstring>

namespace
{
void UpperKey(const char* name, char* key)
{
    int i = 0;
    for (; name && name[i] && i < kResourceNameSize - 1; ++i)
        key[i] = (char)toupper((unsigned char)name[i]);
    key[i] = 0;
}
} // namespace

NamedResource* NamedResource::Find(const char* name, NamedResource* const* head)
{
    char key[kResourceNameSize];
    UpperKey(name, key);
    for (NamedResource* r = head ? *head : nullptr; r; r = r->next)
        if (r->valid && strcmp(r->name, key) == 0)
            return r;
    return nullptr;
}

NamedResource* NamedResource::FindAddRef(const char* name, NamedResource* const* head)
{
    NamedResource* r = Find(name, head);
    if (r)
        ++r->refCount;
    return r;
}

void NamedResource::SetName(const char* text)
{
    UpperKey(text, name);
}

void NamedResource::Link(NamedResource** head)
{
    // An entry has a single next pointer, so it must leave its old list before joining another.
    Unlink();
    next = *head;
    *head = this;
    list = head;
}

void NamedResource::Unlink()
{
    if (!list)
        return;
    for (NamedResource** at = list; *at; at = &(*at)->next)
        if (*at == this)
        {
            *at = next;
            break;
        }
    list = nullptr;
    next = nullptr;
}

int NamedResource::Release()
{
    // The count is copied because the object may be deleted before the return.
    int left = --refCount;
    if (left <= 0)
    {
        Unlink();
        delete this;
    }
    return left;
}
