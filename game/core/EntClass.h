// The class registry: entity classes by name (names compared without regard to case).
#pragma once

#include "Ent.h"

constexpr int kEntClassNameSize = 64;

struct EntClass
{
    char name[kEntClassNameSize];
    EntClassProc proc;
    EntClass* next;
};

// 0, or -1 when out of memory. A second call keeps the existing registry.
int EntClassListCreate();
void EntClassListDestroy();

// Asks proc for its name (message 4), registers it and sends ClsInit (p = dataFolder text, q = a).
// -1 without a registry, for an empty name, or for a name already registered in any case.
int EntCreateClass(EntClassProc proc, const char* dataFolder, intptr_t a);
// -1 when no class has the name.
int EntDestroyClass(const char* name);
void EntDestroyAllClasses();
// ClsReset to every class.
void EntResetClasses();
EntClass* EntFindClassRecord(const char* name);
EntClass* EntFirstClass();

// Messages delivered since the last reset (the developer overlay shows it once a frame).
void EntResetMessageCount();
int EntGetMessageCount();
void EntCountMessage();

// 1 when the two names are equal without regard to ASCII case.
int EntNameEqualNoCase(const char* a, const char* b);
