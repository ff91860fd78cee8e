/*
 * Gives entity objects their default behaviour and turns numbered messages into virtual calls.
 * HandleMsg offers a message to three dispatchers in turn, and the first that knows it calls the
 * matching method and supplies the answer. Most methods here are neutral defaults that a subclass
 * overrides. The tree functions send a message to a node and then its children, or to the children
 * first for shutdown, and fall back to a direct call when the object has no node. Destroy deletes
 * the object, so a caller must not use it afterwards.
 */
#include "Obj3Base.h"

#include "EntMsg.h"
#include "EntQuery.h"
#include "EntSearch.h"
#include "SlLog.h"
#include "VarDb.h"

#include <cstring>

namespace
{
using NameBuffer = char[kEntNameSize];

// Walks over child objects: dead children hold no object and are left out with their subtrees.
int PassTreeAt(Ent* e, unsigned msg, void* p)
{
    EntWalkFrame frame(e);
    // The parent is asked before its children, and an answer of 0 cuts off its subtree. The
    // children's own answers are dropped, so a 0 from one child does not stop its siblings.
    int answer = EntSend(e, msg, 0, p, nullptr);
    if (!answer)
        return 0;
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
    {
        if (!child->dead)
            PassTreeAt(child, msg, p);
    }
    return answer;
}

void ShutdownTreeAt(Ent* e)
{
    // Children go before their parent, so a parent can still be relied on while they shut down:
    // for A holding B holding C the order is C, B, A.
    EntWalkFrame frame(e);
    frame.BeginChildren();
    while (Ent* child = frame.NextChild())
    {
        if (!child->dead)
            ShutdownTreeAt(child);
    }
    // Shutting down the children may have removed this node; with no node left in the frame there
    // is nobody to send to.
    if (!frame.Node())
        return;
    // Zeroed first and terminated after the call, so the log gets a valid string even when the
    // object leaves the buffer alone or fills it to the end.
    NameBuffer name = {};
    EntSend(e, EntMsg::GetName, 0, name, nullptr);
    name[kEntNameSize - 1] = '\0';
    SlLog(SL_LOG_GENERAL, "Shutting down %s\n", name);
    EntSend(e, EntMsg::Shutdown);
}

// Writes exactly sizeof(T) bytes, so T must be the type the sender has behind p. A null p stores
// nothing and still answers 1.
template <class T> int StoreThrough(void* p, T value)
{
    if (p)
        memcpy(p, &value, sizeof value);
    return 1;
}
} // namespace

int Obj3Base::HandleMsg(unsigned msg, intptr_t a, void* p, void* q)
{
    // Whether a message was known and what it answered are kept apart: a handler that answers 0
    // still ends the search. An unknown message also gives 0, so the sender cannot tell the two
    // cases apart.
    int answer = 0;
    if (DispatchPass(msg, p, q, &answer))
        return answer;
    if (DispatchState(msg, a, p, q, &answer))
        return answer;
    if (DispatchQuery(msg, p, q, &answer))
        return answer;
    return 0;
}

// Destroy deletes this object: nothing here may touch a member after it.
int Obj3Base::DispatchPass(unsigned msg, void* p, void* q, int* answer)
{
    switch (msg)
    {
    case EntMsg::Start:
        *answer = Start();
        return 1;
    case EntMsg::Shutdown:
        *answer = Shutdown();
        return 1;
    case EntMsg::Destroy:
        *answer = Destroy();
        return 1;
    // In this case p and q are decoded as a float and an int, while OnInput casts p to an event
    // pointer. The sender must pack its arguments the way the case reads them.
    case EntMsg::Update:
        *answer = Update(EntArgToFloat(p), EntArgToInt(q));
        return 1;
    case EntMsg::FixedStep:
        *answer = FixedStep(EntArgToFloat(p));
        return 1;
    case EntMsg::PostUpdate:
        *answer = PostUpdate(EntArgToFloat(p), EntArgToInt(q));
        return 1;
    case EntMsg::Render:
        *answer = Render();
        return 1;
    case EntMsg::DebugRender:
        *answer = DebugRender();
        return 1;
    case EntMsg::RenderOverlay:
        *answer = RenderOverlay();
        return 1;
    case EntMsg::RenderShadow:
        *answer = RenderShadow();
        return 1;
    case EntMsg::DrawWorldBox:
        *answer = DrawWorldBox(EntArgToU32(p));
        return 1;
    case EntMsg::DrawLocalBox:
        *answer = DrawLocalBox(EntArgToU32(p));
        return 1;
    case EntMsg::UpdateTransform:
        *answer = UpdateTransform();
        return 1;
    case EntMsg::OnInput:
        *answer = OnInput(static_cast<SlInputEvent*>(p));
        return 1;
    }
    return 0;
}

int Obj3Base::DispatchState(unsigned msg, intptr_t a, void* p, void* q, int* answer)
{
    switch (msg)
    {
    // Methods that return nothing get a fixed answer of 1, which says that the message was handled
    // and not that anything changed.
    case EntMsg::SetPos:
        SetPos(static_cast<const Vec3*>(p));
        *answer = 1;
        return 1;
    case EntMsg::GetPos:
        GetPos(static_cast<Vec3*>(p));
        *answer = 1;
        return 1;
    case EntMsg::SetName:
        SetName(static_cast<const char*>(p));
        *answer = 1;
        return 1;
    // The buffer behind p must hold kEntNameSize bytes, because GetName copies the whole array
    // whatever the name's length.
    case EntMsg::GetName:
        *answer = p ? GetName(*static_cast<NameBuffer*>(p)) : 0;
        return 1;
    case EntMsg::SetModified:
        SetModified();
        *answer = 1;
        return 1;
    case EntMsg::ClearModified:
        ClearModified();
        *answer = 1;
        return 1;
    // IsModified returns one byte, but the sender's variable is an int; naming the type makes the
    // store fill all of it.
    case EntMsg::IsModified:
        *answer = StoreThrough<int>(p, IsModified());
        return 1;
    case EntMsg::SetHeading:
        SetHeading(p);
        *answer = 1;
        return 1;
    case EntMsg::GetHeading:
        *answer = GetHeading(p);
        return 1;
    case EntMsg::SetYaw:
        SetYaw(p);
        *answer = 1;
        return 1;
    case EntMsg::GetYaw:
        *answer = StoreThrough<float>(p, GetYaw());
        return 1;
    case EntMsg::SetMatrix:
        *answer = SetMatrix(static_cast<const Mat4*>(p));
        return 1;
    case EntMsg::GetMatrix:
        *answer = GetMatrix(static_cast<Mat4*>(p));
        return 1;
    case EntMsg::SetVelocity:
        SetVelocity(static_cast<const Vec3*>(p));
        *answer = 1;
        return 1;
    case EntMsg::GetVelocity:
        GetVelocity(static_cast<Vec3*>(p));
        *answer = 1;
        return 1;
    case EntMsg::GetOrientation:
        *answer = GetOrientation(p);
        return 1;
    case EntMsg::GetWorldBounds:
        *answer = GetWorldBounds(static_cast<float*>(p));
        return 1;
    case EntMsg::SetWorldBounds:
        *answer = SetWorldBounds(static_cast<const float*>(p));
        return 1;
    case EntMsg::GetVolume:
        *answer = GetVolume(p);
        return 1;
    case EntMsg::SetVolume:
        *answer = SetVolume(p);
        return 1;
    case EntMsg::GetWorldMatrix:
        *answer = GetWorldMatrix(static_cast<Mat4*>(p));
        return 1;
    case EntMsg::SetAttributes:
        *answer = SetAttributes(EntArgToInt(p));
        return 1;
    case EntMsg::GetAttributes:
        *answer = GetAttributes(static_cast<int*>(p));
        return 1;
    case EntMsg::SetVisible:
        *answer = SetVisible(EntArgToInt(p));
        return 1;
    case EntMsg::GetVisible:
        *answer = GetVisible(static_cast<int*>(p));
        return 1;
    case EntMsg::SetModel:
        *answer = SetModel(p);
        return 1;
    case EntMsg::GetModel:
        *answer = GetModel(p);
        return 1;
    case EntMsg::SetImpulse:
        SetImpulse(p);
        *answer = 1;
        return 1;
    case EntMsg::GetCameraOffset:
        *answer = GetCameraOffset(p);
        return 1;
    case EntMsg::GetCameraFactor:
        *answer = GetCameraFactor(p);
        return 1;
    // This case and Reserved82 are the only ones here that read the integer argument a; a value
    // sent in p would be ignored.
    case EntMsg::SetHidden:
        *answer = SetHidden(static_cast<int>(a));
        return 1;
    case EntMsg::Reserved63:
        *answer = Reserved63(p);
        return 1;
    case EntMsg::Reserved64:
        *answer = Reserved64(p);
        return 1;
    case EntMsg::Reserved82:
        *answer = Reserved82(static_cast<int>(a));
        return 1;
    case EntMsg::SetSourceFile:
        SetSourceFile(EntArgToInt(p));
        *answer = 1;
        return 1;
    case EntMsg::GetSourceFile:
        *answer = StoreThrough<int>(p, GetSourceFile());
        return 1;
    case EntMsg::ScalePosition:
        ScalePosition(static_cast<const Vec3*>(p));
        *answer = 1;
        return 1;
    case EntMsg::SetController:
        SetController(EntArgToInt(p));
        *answer = 1;
        return 1;
    }
    (void)q;
    return 0;
}

int Obj3Base::DispatchQuery(unsigned msg, void* p, void* q, int* answer)
{
    switch (msg)
    {
    case EntMsg::IntersectSegment:
        *answer = IntersectSegment(static_cast<EntQuery*>(p));
        return 1;
    case EntMsg::Collide:
        *answer = Collide(static_cast<EntQuery*>(p));
        return 1;
    case EntMsg::OnHit:
        *answer = OnHit(static_cast<EntQuery*>(p));
        return 1;
    case EntMsg::Pick:
        *answer = Pick(static_cast<PickQuery*>(p));
        return 1;
    case EntMsg::ApplyForce:
        *answer = ApplyForce(static_cast<ForceField*>(p));
        return 1;
    case EntMsg::ApplyRadialEffect:
        *answer = ApplyRadialEffect(p);
        return 1;
    // Uses both pointers as outputs: p receives the table and q the record it describes.
    case EntMsg::GetPropertyTable:
        *answer = GetPropertyTable(static_cast<VarDb**>(p), static_cast<void**>(q));
        return 1;
    // Here p is the path and q the load info, in the same order as the method's parameters.
    case EntMsg::LoadProperties:
        *answer = LoadProperties(static_cast<const char*>(p), static_cast<EntLoadInfo*>(q));
        return 1;
    case EntMsg::SaveProperties:
        *answer = SaveProperties(static_cast<const char*>(p));
        return 1;
    case EntMsg::GameEvent:
        *answer = GameEvent(EntArgToInt(p), EntArgToInt(q));
        return 1;
    case EntMsg::GetView:
        *answer = GetView(static_cast<View*>(p));
        return 1;
    }
    return 0;
}

int Obj3Base::OnCreate(Ent*)
{
    return 1;
}
// Like the other lifecycle defaults, does nothing and answers 1, so a subclass overrides only what
// it needs.
int Obj3Base::Start()
{
    return 1;
}
int Obj3Base::Shutdown()
{
    return 1;
}

int Obj3Base::Destroy()
{
    // Copied to a local because the node outlives the object. It is marked dead and its object
    // pointer cleared before the delete, so later walks do not reach freed memory. The comparison
    // leaves the pointer alone if the node already holds another object. Only an object made with
    // new may come here.
    Ent* node = mNode;
    EntMarkDead(node);
    if (node && node->object == this)
        node->object = nullptr;
    delete this;
    return 0;
}

int Obj3Base::Update(float, int)
{
    return 1;
}
int Obj3Base::FixedStep(float)
{
    return 1;
}
int Obj3Base::PostUpdate(float, int)
{
    return 1;
}
int Obj3Base::Render()
{
    return 1;
}
int Obj3Base::DebugRender()
{
    return 1;
}
void Obj3Base::ForceDebugRender() {}
// The answer 1 matters: RenderOverlayTree goes down to the children only when it is not 0.
int Obj3Base::RenderOverlay()
{
    return 1;
}
int Obj3Base::RenderShadow()
{
    return 1;
}
int Obj3Base::DrawWorldBox(uint32_t)
{
    return 1;
}
int Obj3Base::DrawLocalBox(uint32_t)
{
    return 1;
}
int Obj3Base::UpdateTransform()
{
    return 1;
}
// Answers 1 so that InputTree passes the event on to the children; an override that returns 0
// keeps it from its subtree.
int Obj3Base::OnInput(SlInputEvent*)
{
    return 1;
}
void Obj3Base::SetPos(const Vec3*) {}
// Leaves the vector untouched although the message answers 1, so a sender should set it to a known
// value first.
void Obj3Base::GetPos(Vec3*) {}

void Obj3Base::SetName(const char* name)
{
    // Keeps at most kEntNameSize - 1 characters and cuts the rest without notice; a null name
    // becomes the empty one. strnlen stops at the limit, so a long source is not read to its end.
    size_t len = name ? strnlen(name, kEntNameSize - 1) : 0;
    memcpy(mName, name ? name : "", len);
    mName[len] = '\0';
}

int Obj3Base::GetName(char (&out)[kEntNameSize])
{
    // Copies the full array with its terminator, which SetName always writes, so no length is
    // needed.
    memcpy(out, mName, kEntNameSize);
    return 1;
}

char* Obj3Base::GetNameAddress()
{
    // Gives direct access to the stored name; whoever writes through it must keep to kEntNameSize
    // and leave a terminator.
    return mName;
}
void Obj3Base::SetModified()
{
    // The modified mark is one bit of mFlags, shared with SetFlags and ClearFlags, so a mask
    // passed to those can change it too.
    mFlags |= OBJ_FLAG_MODIFIED;
}
void Obj3Base::ClearModified()
{
    mFlags &= ~OBJ_FLAG_MODIFIED;
}
uint8_t Obj3Base::IsModified()
{
    // Reduced to 0 or 1, so the result does not depend on where the bit sits in the mask.
    return (mFlags & OBJ_FLAG_MODIFIED) ? 1 : 0;
}
void Obj3Base::SetHeading(void*) {}
int Obj3Base::GetHeading(void*)
{
    return 1;
}
void Obj3Base::SetYaw(void*) {}
float Obj3Base::GetYaw()
{
    return 0.0f;
}
int Obj3Base::GetMatrix(Mat4*)
{
    return 1;
}
int Obj3Base::SetMatrix(const Mat4*)
{
    return 1;
}
void Obj3Base::GetVelocity(Vec3*) {}
void Obj3Base::SetVelocity(const Vec3*) {}
int Obj3Base::GetOrientation(void*)
{
    return 1;
}
int Obj3Base::GetWorldBounds(float*)
{
    // Answers 0 because no bounds were written; GetMatrix and GetOrientation above answer 1
    // without writing either, so their answer proves less.
    return 0;
}
float* Obj3Base::GetWorldBoundsAddress()
{
    return nullptr;
}
int Obj3Base::SetWorldBounds(const float*)
{
    return 0;
}
int Obj3Base::GetVolume(void*)
{
    return 0;
}
int Obj3Base::SetVolume(void*)
{
    return 0;
}
int Obj3Base::GetWorldMatrix(Mat4* m)
{
    // Forwards to the virtual GetOrientation, so a subclass that overrides that one answers both
    // messages. Its override must then accept a Mat4 as the target.
    return GetOrientation(m);
}
int Obj3Base::SetAttributes(int)
{
    return 1;
}
int Obj3Base::GetAttributes(int*)
{
    return 1;
}
void Obj3Base::SetFlags(uint32_t bits)
{
    mFlags |= bits;
}
void Obj3Base::ClearFlags(uint32_t bits)
{
    mFlags &= ~bits;
}
int Obj3Base::TestFlags(uint32_t bits)
{
    // True when at least one of the bits is set, not all of them: flags 0x4 tested with 0x6 give
    // 1.
    return (mFlags & bits) ? 1 : 0;
}
int Obj3Base::SetVisible(int)
{
    return 1;
}
int Obj3Base::GetVisible(int*)
{
    return 1;
}
int Obj3Base::SetModel(void*)
{
    return 1;
}
int Obj3Base::GetModel(void*)
{
    return 1;
}
// HandleMsg has no case for this one or for SetColor; they are reached by direct calls.
int Obj3Base::SetRadius(void*)
{
    return 1;
}
int Obj3Base::SetColor(void*)
{
    return 1;
}
void Obj3Base::SetImpulse(void*) {}
int Obj3Base::GetCameraOffset(void*)
{
    return 1;
}
int Obj3Base::GetCameraFactor(void*)
{
    return 1;
}
int Obj3Base::IntersectSegment(EntQuery*)
{
    return 1;
}
int Obj3Base::Collide(EntQuery*)
{
    return 1;
}
int Obj3Base::OnHit(EntQuery*)
{
    return 1;
}
int Obj3Base::Pick(PickQuery*)
{
    return 1;
}
int Obj3Base::ApplyForce(ForceField*)
{
    return 1;
}
int Obj3Base::ApplyRadialEffect(void*)
{
    return 1;
}
int Obj3Base::Reserved63(void*)
{
    return 1;
}
int Obj3Base::Reserved64(void*)
{
    return 1;
}
int Obj3Base::SetHidden(int)
{
    return 1;
}
int Obj3Base::GetHidden(void*)
{
    return 1;
}
int Obj3Base::GetPropertyTable(VarDb**, void**)
{
    // Leaves both outputs unset. A subclass with properties can answer through AnswerPropertyTable
    // instead.
    return 1;
}
int Obj3Base::LoadProperties(const char*, EntLoadInfo*)
{
    return 1;
}
int Obj3Base::SaveProperties(const char*)
{
    return 1;
}
int Obj3Base::AnswerPropertyTable(VarDb* props, VarDb** table, void** record)
{
    // Either output may be null when the caller wants just the other one. The record is this
    // object, the same address that the load and save helpers hand to the table.
    if (table)
        *table = props;
    if (record)
        *record = this;
    return 1;
}

int Obj3Base::LoadPropertySection(VarDb* props, const char* path, EntLoadInfo* info)
{
    // The table may hold "name" itself: the section stays the name the entity had before.
    char section[kEntNameSize];
    memcpy(section, mName, sizeof section);
    VarDbLoad(props, path, section, this);
    // Runs after the load, since it has to see the values the file has just put into the fields.
    VarDbHoldToRanges(props, this, section);
    if (info)
        info->status = 0;
    return 1;
}

int Obj3Base::SavePropertySection(VarDb* props, const char* path)
{
    char section[kEntNameSize];
    // Saves under the current name, so an entity renamed since its load is written to a section of
    // the new name.
    memcpy(section, mName, sizeof section);
    // -1 when the file could not be written, so that the editor keeps the entity marked modified.
    return VarDbSave(props, path, section, this) == 0 ? 1 : -1;
}

int Obj3Base::GameEvent(int, int)
{
    return 1;
}
int Obj3Base::GiveEntity(void*)
{
    return 1;
}
void Obj3Base::Suspend() {}
void Obj3Base::Resume() {}
void Obj3Base::SetSourceFile(int) {}
int Obj3Base::GetSourceFile()
{
    return 0;
}
int Obj3Base::Reserved82(int)
{
    return 1;
}
int Obj3Base::AttachToPlatform(void*)
{
    // Refuses by default with -1, unlike the neutral 1 of most methods here; a class that can be
    // attached must override it.
    return -1;
}
int Obj3Base::GetView(View*)
{
    // 0 tells the sender that this object has no view and that the argument was not filled.
    return 0;
}
void Obj3Base::ScalePosition(const Vec3*) {}
void Obj3Base::SetController(int) {}
uint32_t Obj3Base::GetClassFlags()
{
    // A constant, and SetClassFlags stores nothing: a class that needs these flags must override
    // both.
    return ENT_CLASS_FLAGS_NONE;
}
void Obj3Base::SetClassFlags(uint32_t) {}

int Obj3Base::InputTree(SlInputEvent* ev)
{
    // An object outside the tree has no children to visit, so only its own handler runs. Otherwise
    // the walk starts at this object's node, and the result is this object's answer, not that of a
    // child.
    if (!mNode)
        return OnInput(ev);
    return PassTreeAt(mNode, EntMsg::OnInput, ev);
}

int Obj3Base::RenderOverlayTree()
{
    if (!mNode)
        return RenderOverlay();
    return PassTreeAt(mNode, EntMsg::RenderOverlay, nullptr);
}

void Obj3Base::DestroyTree()
{
    // Without a node there is no subtree, and Destroy alone ends the object. Either way the caller
    // should treat its pointer as invalid after the call.
    if (!mNode)
    {
        Destroy();
        return;
    }
    EntFreeNode(mNode);
}

void Obj3Base::ShutdownTree()
{
    if (!mNode)
    {
        // Logs the same line that ShutdownTreeAt writes for objects with a node, so the log reads
        // alike for both.
        SlLog(SL_LOG_GENERAL, "Shutting down %s\n", mName);
        Shutdown();
        return;
    }
    ShutdownTreeAt(mNode);
}

int Obj3Base::AttachLast(Obj3Base* parent)
{
    // Both objects must exist and this one must have a node, since it is nodes that are linked,
    // not objects. Past this check the result is that of the node function.
    if (!mNode || !parent)
        return -1;
    return EntAppendChild(mNode, parent->mNode);
}

int Obj3Base::AttachFirst(Obj3Base* parent)
{
    if (!mNode || !parent)
        return -1;
    return EntInsertChild(mNode, parent->mNode);
}

Obj3Base* Obj3Base::GetParentObject()
{
    // Null for an object without a node and for a root. A parent node whose object was destroyed
    // has a null object pointer, so callers must test the result even when a parent node exists.
    if (!mNode || !mNode->parent)
        return nullptr;
    return static_cast<Obj3Base*>(mNode->parent->object);
}

Obj3Base* EntFindNameObject(Obj3Base* from, const char* name)
{
    if (!from)
        return nullptr;
    Ent* node = EntFindName(from->mNode, name);
    // A node can be found and still hold no object; the result is then null, the same as for a
    // name that is not found.
    return node ? static_cast<Obj3Base*>(node->object) : nullptr;
}
