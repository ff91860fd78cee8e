// The pattern every entity class follows, written once:
//
//   class EntNull : public EntClassOf<EntNull, Ent3Base>
//   {
//     public:
//       static constexpr char kClassName[] = "EntNull";
//       // optional: static constexpr uint32_t kClassFlags = ...;
//       // optional, a property table: static constexpr int kPropertyCount = 4;
//       //           static void DeclareProperties(VarDb* db);   (with EntFieldOffset(&EntNull::mPos))
//       // optional: static int ClsInit(const char* dataFolder, int count); static int ClsReset();
//       //           static void ClsShutdown(); static int Create(Ent*, intptr_t, void*, void*);
//       ... overrides ...
//   };
//   EntNull::Register(dataFolder.Path());
//
// Class hooks a class declares itself hide the defaults here; a class's ClsInit and ClsShutdown call the
// defaults (EntClassOf::ClsInit) so that the data folder, the table and the initialised flag stay right.
#pragma once

#include "DataPath.h"
#include "EntClass.h"
#include "EntMsg.h"
#include "Obj3Base.h"
#include "VarDb.h"

#include <cstring>
#include <new>

// The byte offset of a field in its class, for property tables. Entity classes have virtual functions, so
// offsetof is not portable for them; the member pointer gives the same number without an object.
template <class C, class M> intptr_t EntFieldOffset(M C::*field)
{
    alignas(C) static unsigned char storage[sizeof(C)];
    const C* object = reinterpret_cast<const C*>(storage);
    return reinterpret_cast<const unsigned char*>(&(object->*field)) - storage;
}

template <class T, class Base> class EntClassOf : public Base
{
  public:
    static EntClassInfo& Info()
    {
        static EntClassInfo info{T::kClassName, 1, InitialClassFlags(), 0};
        return info;
    }

    static const char* ClassName() { return T::kClassName; }

    static void CopyClassName(char* out)
    {
        if (!out)
            return;
        size_t len = strnlen(T::kClassName, kEntClassNameSize - 1);
        memcpy(out, T::kClassName, len);
        out[len] = '\0';
    }

    static int Register(const char* dataFolder, intptr_t count = 0)
    {
        return EntCreateClass(&T::Proc, dataFolder, count);
    }

    // The class's data folder, set by ClsInit.
    static DataPath& DataFolder()
    {
        static DataPath folder;
        return folder;
    }

    // The class's property table, or NULL for a class without one.
    static VarDb* Properties() { return PropertyTable(); }

    static int ClsInit(const char* dataFolder, int)
    {
        DataFolder().SetDir(dataFolder);
        if constexpr (requires(VarDb * db) {
                          T::kPropertyCount;
                          T::DeclareProperties(db);
                      })
        {
            VarDbFree(PropertyTable());
            PropertyTable() = VarDbCreate(T::kPropertyCount);
            if (PropertyTable())
                T::DeclareProperties(PropertyTable());
        }
        Info().initialised = 1;
        return 0;
    }

    static int ClsReset() { return 0; }

    static void ClsShutdown()
    {
        VarDbFree(PropertyTable());
        PropertyTable() = nullptr;
        Info().initialised = 0;
    }

    static int Create(Ent* node, intptr_t, void*, void*)
    {
        if (!node)
            return -1;
        T* object = new (std::nothrow) T();
        if (!object)
            return -1;
        object->mNode = node;
        node->object = object;
        if constexpr (requires { object->mProperties; })
            object->mProperties = T::Properties();
        object->OnCreate(node);
        return 0;
    }

    static int Proc(Ent* node, unsigned msg, intptr_t a, void* p, void* q)
    {
        switch (msg)
        {
        case EntMsg::ClsInit:
            return T::ClsInit(static_cast<const char*>(p), EntArgToInt(q));
        case EntMsg::ClsReset:
            return T::ClsReset();
        case EntMsg::ClsShutdown:
            T::ClsShutdown();
            return 0;
        case EntMsg::GetClassName:
            CopyClassName(static_cast<char*>(p));
            return 0;
        case EntMsg::Create:
            return T::Create(node, a, p, q);
        }
        if (!node || !node->object)
            return 0;
        return static_cast<T*>(node->object)->HandleMsg(msg, a, p, q);
    }

    uint32_t GetClassFlags() override { return Info().flags; }
    void SetClassFlags(uint32_t flags) override { Info().flags = flags; }

  private:
    static VarDb*& PropertyTable()
    {
        static VarDb* table = nullptr;
        return table;
    }

    static constexpr uint32_t InitialClassFlags()
    {
        if constexpr (requires { T::kClassFlags; })
            return T::kClassFlags;
        else
            return ENT_CLASS_FLAGS_DEFAULT;
    }
};
