// The pattern every entity class follows, written once:
//
//   class EntNull : public EntClassOf<EntNull, Ent3Base>
//   {
//     public:
//       static constexpr char kClassName[] = "EntNull";
//       // optional: static constexpr uint32_t kClassFlags = ...;
//       // optional: static int ClsInit(const char* dataFolder, int count); static int ClsReset();
//       //           static void ClsShutdown(); static int Create(Ent*, intptr_t, void*, void*);
//       ... overrides ...
//   };
//   EntCreateClass(EntNull::Proc, folder, 0);
//
// Class hooks a class declares itself hide the defaults here; a class's ClsInit and ClsShutdown call the
// defaults (EntClassOf::ClsInit) so that the initialised flag stays right.
#pragma once

#include "EntClass.h"
#include "EntMsg.h"
#include "Obj3Base.h"

#include <cstring>
#include <new>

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

    static int ClsInit(const char*, int)
    {
        Info().initialised = 1;
        return 0;
    }

    static int ClsReset() { return 0; }

    static void ClsShutdown() { Info().initialised = 0; }

    static int Create(Ent* node, intptr_t, void*, void*)
    {
        if (!node)
            return -1;
        T* object = new (std::nothrow) T();
        if (!object)
            return -1;
        object->mNode = node;
        node->object = object;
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
    static constexpr uint32_t InitialClassFlags()
    {
        if constexpr (requires { T::kClassFlags; })
            return T::kClassFlags;
        else
            return ENT_CLASS_FLAGS_DEFAULT;
    }
};
