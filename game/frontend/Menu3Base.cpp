/*
 * Runs the life of a screen: its input, its timed switch to another menu, its fade-out and its
 * destruction. Shutdown either destroys the screen or starts a fade that Update finishes. Input
 * handlers run under a depth count, and a Destroy during one is only noted, then carried out when
 * the outermost guard ends. A table shared by all screens counts the registered screen classes,
 * each registration holding a reference to the menu manager.
 */
#include "Menu3Base.h"

#include "Ctl3Base.h"
#include "D3dTransform.h"
#include "EntClass.h"
#include "EntWalk.h"
#include "Mat4View.h"
#include "MenuFocus.h"
#include "MenuManager.h"

namespace
{
constexpr int kScreenClassCapacity = 96;
constexpr int kMenuWidth = 640;
constexpr int kMenuHeight = 480;

struct ScreenClass
{
    EntClassProc proc;
    int references;
};

ScreenClass gScreenClasses[kScreenClassCapacity];

ScreenClass* FindScreenClass(EntClassProc proc)
{
    // The count must be tested too, because a released slot keeps its old procedure.
    for (ScreenClass& c : gScreenClasses)
        if (c.proc == proc && c.references > 0)
            return &c;
    return nullptr;
}
} // namespace

void Menu3Base::AddScreenClass(EntClassProc proc)
{
    // Taken even if the class is in the table already, since RemoveScreenClass releases one
    // reference for each call that finds the class.
    MenuManager::Get();
    if (ScreenClass* c = FindScreenClass(proc))
    {
        ++c->references;
        return;
    }
    for (ScreenClass& c : gScreenClasses)
        if (c.references == 0)
        {
            c = {proc, 1};
            return;
        }
}

void Menu3Base::RemoveScreenClass(EntClassProc proc)
{
    if (ScreenClass* c = FindScreenClass(proc))
    {
        --c->references;
        MenuManager::Release();
    }
}

int Menu3Base::IsScreenClass(const char* className)
{
    const EntClass* record = className ? EntFindClassRecord(className) : nullptr;
    return record && FindScreenClass(record->proc) ? 1 : 0;
}

Menu3Base::Menu3Base()
{
    Obj3Base::SetName("Menu3Base");
}

int Menu3Base::Shutdown()
{
    // Also stops the automatic switch, so it cannot fire during the fade.
    mEnabled = 0;
    if (mFadeTime != 0.0f)
        mFadeLeft = mFadeTime;
    else
        Destroy();
    return 0;
}

int Menu3Base::Destroy()
{
    if (mHandlerDepth > 0)
    {
        mDestroyPending = 1;
        mEnabled = 0;
        return 0;
    }
    // The manager is told while the screen and its controls still exist.
    MenuManager::ScreenDestroyed(this);
    Ent* node = mNode;
    CtlDestroyChildren(node);
    if (node)
    {
        node->object = nullptr;
        EntFreeNode(node);
    }
    // The screen must come from new, and callers must not touch it after this.
    delete this;
    return 0;
}

int Menu3Base::Update(float dt, int)
{
    if (mEnabled && mAutoTime != 0.0f)
    {
        mAutoTime -= dt;
        if (mAutoTime <= 0.0f)
        {
            // Zero means no timer, so the switch happens once.
            mAutoTime = 0.0f;
            MenuManager* manager = MenuManager::Instance();
            if (manager)
                manager->SetMenu(mAutoMenu);
            return 0;
        }
    }
    if (mFadeLeft > 0.0f)
    {
        mFadeLeft -= dt;
        // With a fade time of 0.5 and a step of 0.1, 0.4 is left and the alpha is 0.8. Shutdown
        // starts a fade only for a nonzero time, which keeps this division valid.
        mAlpha = mFadeLeft / mFadeTime;
        if (mFadeLeft <= 0.0f)
        {
            Destroy();
            return 0;
        }
    }
    return 1;
}

int Menu3Base::Render()
{
    Mat4 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Mat4 ortho;
    D3dSetWorldMatrix(&identity);
    D3dSetViewMatrix(&identity);
    D3dSetProjMatrix(Mat4OrthoPixels(&ortho, kMenuWidth, kMenuHeight));
    return 1;
}

int Menu3Base::UpdateTransform()
{
    return 0;
}

int Menu3Base::OnInput(SlInputEvent* e)
{
    if (!mEnabled)
        return 0;
    return OnInputAlways(e);
}

int Menu3Base::OnInputAlways(SlInputEvent* e)
{
    ++mHandlerDepth;
    int answer = HandleEvent(e);
    // If the guard destroyed the screen the answer becomes 0, so the event is not passed on to
    // controls that are gone.
    return EndGuard() ? 0 : answer;
}

void Menu3Base::SetPos(const Vec3*) {}

int Menu3Base::GetPropertyTable(VarDb** table, void** record)
{
    if (table)
        *table = mProperties;
    if (record)
        *record = this;
    return mProperties ? 1 : 0;
}

int Menu3Base::HandleEvent(SlInputEvent*)
{
    return 1;
}

void Menu3Base::SetSavedFocus(int) {}

int Menu3Base::GetSavedFocus()
{
    return -1;
}

// Searches direct children only and gives the first match; empty nodes and objects that are not
// controls are passed over.
Ctl3Base* Menu3Base::FindControl(int id)
{
    if (!mNode)
        return nullptr;
    for (Ent* child = mNode->firstChild; child; child = child->next)
    {
        Ctl3Base* control =
            child->object ? dynamic_cast<Ctl3Base*>(static_cast<Obj3Base*>(child->object)) : nullptr;
        if (control && control->mId == id)
            return control;
    }
    return nullptr;
}

void Menu3Base::SetInitialFocus(Ctl3Base* fallback)
{
    int id = GetSavedFocus();
    // A negative id means nothing was saved; an id that no control has any more also ends in the
    // fallback.
    Ctl3Base* saved = id >= 0 ? FindControl(id) : nullptr;
    SetFocusedControl(saved ? saved : fallback);
}

void Menu3Base::SaveFocus()
{
    Ctl3Base* focused = GetFocusedControl();
    SetSavedFocus(focused ? focused->mId : -1);
}

int Menu3Base::DeliverDirect(SlInputEvent* e)
{
    // Guards OnInput as well, for screens whose own OnInput does not count. Through the base
    // OnInput the depth reaches 2: a Destroy there is noted, the inner EndGuard leaves 1 and
    // returns 0, and this one reaches 0 and destroys the screen.
    ++mHandlerDepth;
    OnInput(e);
    return EndGuard();
}

int Menu3Base::EndGuard()
{
    if (--mHandlerDepth > 0 || !mDestroyPending)
        return 0;
    // The depth is 0 by now, so this Destroy goes through instead of being put off again.
    mDestroyPending = 0;
    Destroy();
    return 1;
}
