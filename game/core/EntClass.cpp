/*
 * Keeps the entity classes in a singly linked list, newest first, and counts delivered messages. A
 * class is known by its proc, which is called with a NULL node to give its name, start up, reset
 * and shut down. The registry must be created before classes are registered; without it lookups
 * find nothing and counting does nothing.
 */
#include "EntClass.h"

#include "EntMsg.h"
#include "SlLog.h"

#include <cstring>
#include <new>

namespace
{
struct EntRegistry
{
    EntClass* head = nullptr;
    int messageCount = 0;
};

EntRegistry* gRegistry = nullptr;

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

void AskClassName(EntClassProc proc, char (&name)[kEntClassNameSize])
{
    // Clearing first means a proc that writes nothing leaves an empty name, which EntCreateClass
    // refuses.
    memset(name, 0, sizeof name);
    proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
    name[kEntClassNameSize - 1] = '\0';
}
} // namespace

int EntNameEqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        if (LowerAscii(*a) != LowerAscii(*b))
            return 0;
    }
    // Equal only if both names ended together: "Ent" against "EntNull" stops at the terminator and
    // 'N', giving 0.
    return *a == *b;
}

int EntClassListCreate()
{
    if (gRegistry)
        return 0;
    gRegistry = new (std::nothrow) EntRegistry();
    return gRegistry ? 0 : -1;
}

void EntClassListDestroy()
{
    if (!gRegistry)
        return;
    // The classes go first, since their list hangs from the registry.
    EntDestroyAllClasses();
    delete gRegistry;
    gRegistry = nullptr;
}

int EntCreateClass(EntClassProc proc, const char* dataFolder, intptr_t a)
{
    if (!gRegistry || !proc)
        return -1;
    char name[kEntClassNameSize];
    AskClassName(proc, name);
    if (name[0] == '\0')
    {
        SlLog(SL_LOG_GENERAL, "EntCreateClass: a class has no name.\n");
        return -1;
    }
    if (EntFindClassRecord(name))
    {
        SlLog(SL_LOG_GENERAL, "EntCreateClass(%s)... name already registered.\n", name);
        return -1;
    }
    EntClass* cls = new (std::nothrow) EntClass();
    if (!cls)
        return -1;
    memcpy(cls->name, name, sizeof name);
    cls->proc = proc;
    cls->next = gRegistry->head;
    // Linked before ClsInit is sent, so the handler can already find its own class by name.
    gRegistry->head = cls;
    proc(nullptr, EntMsg::ClsInit, 0, const_cast<char*>(dataFolder), EntArgFromInt(a));
    SlLog(SL_LOG_VERBOSE, "EntCreateClass(%s)... ok.\n", cls->name);
    return 0;
}

int EntDestroyClass(const char* name)
{
    if (!gRegistry || !name)
        return -1;
    // link points at the pointer that leads to the current record, so removing the head needs no
    // special case.
    for (EntClass** link = &gRegistry->head; *link; link = &(*link)->next)
    {
        EntClass* cls = *link;
        if (!EntNameEqualNoCase(cls->name, name))
            continue;
        *link = cls->next;
        // The record is already out of the list, so a lookup made during ClsShutdown no longer
        // finds it.
        cls->proc(nullptr, EntMsg::ClsShutdown, 0, nullptr, nullptr);
        delete cls;
        return 0;
    }
    return -1;
}

void EntDestroyAllClasses()
{
    if (!gRegistry)
        return;
    // The head is read again each round, so a ClsShutdown handler may itself remove other classes.
    // Classes shut down newest first.
    while (EntClass* cls = gRegistry->head)
    {
        gRegistry->head = cls->next;
        cls->proc(nullptr, EntMsg::ClsShutdown, 0, nullptr, nullptr);
        delete cls;
    }
}

void EntResetClasses()
{
    // The next pointer is read after the call, so a ClsReset handler must not destroy its own
    // class.
    for (EntClass* cls = EntFirstClass(); cls; cls = cls->next)
        cls->proc(nullptr, EntMsg::ClsReset, 0, nullptr, nullptr);
}

EntClass* EntFindClassRecord(const char* name)
{
    if (!name)
        return nullptr;
    for (EntClass* cls = EntFirstClass(); cls; cls = cls->next)
    {
        if (EntNameEqualNoCase(cls->name, name))
            return cls;
    }
    return nullptr;
}

EntClass* EntFirstClass()
{
    return gRegistry ? gRegistry->head : nullptr;
}

void EntResetMessageCount()
{
    if (gRegistry)
        gRegistry->messageCount = 0;
}

int EntGetMessageCount()
{
    return gRegistry ? gRegistry->messageCount : 0;
}

void EntCountMessage()
{
    if (gRegistry)
        ++gRegistry->messageCount;
}
