// The root object class of everything in the entity tree: one virtual operation per entity message
// and the dispatcher that maps a message onto its operation.
#pragma once

#include "Ent.h"

#include <cstdint>

struct Vec3;
struct Mat4;
struct SlInputEvent;
struct VarDb;
struct EntQuery;
struct PickQuery;
struct View;
struct ForceField;
struct EntLoadInfo;

// Obj3Base::mFlags. Only SwitchNode reads the four pass bits; 0x01 is read by nothing.
enum Obj3Flag : uint32_t
{
    OBJ_FLAG_MODIFIED = 0x02,
    OBJ_FLAG_RENDER = 0x10,
    OBJ_FLAG_UPDATE = 0x20,
    OBJ_FLAG_FIXED_STEP = 0x40,
    OBJ_FLAG_POST_UPDATE = 0x80,
    OBJ_FLAGS_INITIAL = 0xF1,
};

// The per-class flag word shared by all instances of a class (the editor changes it).
enum EntClassFlag : uint32_t
{
    ENT_CLASS_PICKABLE = 1,
    ENT_CLASS_RENDER = 2,
    ENT_CLASS_DEBUG = 4,
    ENT_CLASS_UPDATE = 8,
    ENT_CLASS_FLAGS_DEFAULT = 27,
    // Answered by a class that keeps no flag word.
    ENT_CLASS_FLAGS_NONE = 0xEAEAEAEA,
};

// One static record per class.
struct EntClassInfo
{
    const char* name;
    int32_t reserved;
    uint32_t flags;
    int initialised;
};

class Obj3Base
{
  public:
    Obj3Base() = default;
    virtual ~Obj3Base() = default;
    Obj3Base(const Obj3Base&) = delete;
    Obj3Base& operator=(const Obj3Base&) = delete;

    // Messages not in the table answer 0.
    virtual int HandleMsg(unsigned msg, intptr_t a, void* p, void* q);
    virtual int OnCreate(Ent* node);
    virtual int Start();
    virtual int Shutdown();
    // Marks the node dead, clears the node's object and deletes this object.
    virtual int Destroy();
    virtual int Update(float dt, int timeMs);
    virtual int FixedStep(float step);
    virtual int PostUpdate(float dt, int timeMs);
    virtual int Render();
    virtual int DebugRender();
    virtual void ForceDebugRender();
    virtual int RenderOverlay();
    virtual int RenderShadow();
    virtual int DrawWorldBox(uint32_t colour);
    virtual int DrawLocalBox(uint32_t colour);
    virtual int UpdateTransform();
    virtual int OnInput(SlInputEvent* ev);
    virtual void SetPos(const Vec3* pos);
    virtual void GetPos(Vec3* pos);
    // A longer name is cut to kEntNameSize - 1 characters.
    virtual void SetName(const char* name);
    virtual int GetName(char (&out)[kEntNameSize]);
    virtual char* GetNameAddress();
    virtual void SetModified();
    virtual void ClearModified();
    virtual uint8_t IsModified();
    virtual void SetHeading(void* p);
    virtual int GetHeading(void* p);
    virtual void SetYaw(void* p);
    virtual float GetYaw();
    virtual int GetMatrix(Mat4* m);
    virtual int SetMatrix(const Mat4* m);
    virtual void GetVelocity(Vec3* v);
    virtual void SetVelocity(const Vec3* v);
    virtual int GetOrientation(void* p);
    virtual int GetWorldBounds(float* box);
    virtual float* GetWorldBoundsAddress();
    virtual int SetWorldBounds(const float* box);
    virtual int GetVolume(void* p);
    virtual int SetVolume(void* p);
    // GetOrientation with the same argument.
    virtual int GetWorldMatrix(Mat4* m);
    virtual int SetAttributes(int attributes);
    virtual int GetAttributes(int* attributes);
    virtual void SetFlags(uint32_t bits);
    virtual void ClearFlags(uint32_t bits);
    // 1 when any of the bits is set.
    virtual int TestFlags(uint32_t bits);
    virtual int SetVisible(int visible);
    virtual int GetVisible(int* visible);
    virtual int SetModel(void* p);
    virtual int GetModel(void* p);
    virtual int SetRadius(void* p);
    virtual int SetColor(void* p);
    virtual void SetImpulse(void* p);
    virtual int GetCameraOffset(void* p);
    virtual int GetCameraFactor(void* p);
    virtual int IntersectSegment(EntQuery* q);
    virtual int Collide(EntQuery* q);
    virtual int OnHit(EntQuery* q);
    virtual int Pick(PickQuery* q);
    virtual int ApplyForce(ForceField* f);
    virtual int ApplyRadialEffect(void* p);
    virtual int Reserved63(void* p);
    virtual int Reserved64(void* p);
    virtual int SetHidden(int hidden);
    virtual int GetHidden(void* p);
    virtual int GetPropertyTable(VarDb** table, void** record);
    virtual int LoadProperties(const char* path, EntLoadInfo* info);
    virtual int SaveProperties(const char* path);
    virtual int GameEvent(int kind, int value);
    virtual int GiveEntity(void* p);
    virtual void Suspend();
    virtual void Resume();
    virtual void SetSourceFile(int index);
    virtual int GetSourceFile();
    virtual int Reserved82(int value);
    virtual int AttachToPlatform(void* p);
    virtual int GetView(View* view);
    virtual void ScalePosition(const Vec3* scale);
    virtual void SetController(int controller);
    virtual uint32_t GetClassFlags();
    virtual void SetClassFlags(uint32_t flags);

    // OnInput here; when it answers non-zero, InputTree on each child object in order.
    int InputTree(SlInputEvent* ev);
    // RenderOverlay here; when it answers non-zero, RenderOverlayTree on each child object.
    int RenderOverlayTree();
    // Children first, then Destroy, then the node is freed at once. This object is gone afterwards.
    void DestroyTree();
    // Children first, then "Shutting down %s\n" and Shutdown.
    void ShutdownTree();
    int AttachLast(Obj3Base* parent);
    int AttachFirst(Obj3Base* parent);
    Obj3Base* GetParentObject();

    // The property answers over a given table, in the section of the entity's name: the table and this
    // object as its record; load (path NULL: the file already loaded; info's status becomes 0); save (1,
    // or -1 when the file could not be written).
    int AnswerPropertyTable(VarDb* props, VarDb** table, void** record);
    int LoadPropertySection(VarDb* props, const char* path, EntLoadInfo* info);
    int SavePropertySection(VarDb* props, const char* path);

    Ent* mNode = nullptr;
    uint32_t mFlags = OBJ_FLAGS_INITIAL;
    char mName[kEntNameSize] = {};
    uint8_t mActiveView = 0;

  private:
    int DispatchPass(unsigned msg, void* p, void* q, int* answer);
    int DispatchState(unsigned msg, intptr_t a, void* p, void* q, int* answer);
    int DispatchQuery(unsigned msg, void* p, void* q, int* answer);
};

// The object of the first node named exactly name in the subtree of from's node, or NULL.
Obj3Base* EntFindNameObject(Obj3Base* from, const char* name);
