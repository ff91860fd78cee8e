// The base class of every screen: where "continue" and "back" lead, the enabled flag, the fade-out after
// shutdown, the automatic switch, and the input rule that a screen sees an event before its controls.
#pragma once

#include "EntClassOf.h"

#include <cstdint>

class Ctl3Base;

constexpr int kMenuClassNameSize = 64;

class Menu3Base : public Obj3Base
{
  public:
    Menu3Base();

    int Shutdown() override;
    // Destroys the controls and frees the node at once; while one of this screen's handlers runs, the
    // destruction waits until that handler returns.
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int Render() override;
    int UpdateTransform() override;
    // HandleEvent while enabled, else 0.
    int OnInput(SlInputEvent* e) override;
    void SetPos(const Vec3* pos) override;
    int GetPropertyTable(VarDb** table, void** record) override;

    // 1 passes the event on to the controls.
    virtual int HandleEvent(SlInputEvent* e);
    virtual void SetSavedFocus(int id);
    virtual int GetSavedFocus();

    Ctl3Base* FindControl(int id);
    void SetInitialFocus(Ctl3Base* fallback);
    void SaveFocus();
    void Enable() { mEnabled = 1; }
    void Disable() { mEnabled = 0; }

    // A screen that replaces OnInput with this handles events also while disabled (under the developer
    // overlay, say): HandleEvent with the screen kept alive until it returns.
    int OnInputAlways(SlInputEvent* e);

    // For a control that hands an event straight to its screen: OnInput with the screen kept alive. 1 when
    // the screen, with all its controls, was destroyed meanwhile: the caller must return at once.
    int DeliverDirect(SlInputEvent* e);

    // The class procedures of screens: a screen class registers here when its class initialises.
    static void AddScreenClass(EntClassProc proc);
    static void RemoveScreenClass(EntClassProc proc);
    static int IsScreenClass(const char* className);

    VarDb* mProperties = nullptr;
    char mNextMenu[kMenuClassNameSize] = {};
    char mBackMenu[kMenuClassNameSize] = {};
    uint8_t mEnabled = 1;
    float mFadeTime = 0.0f;
    float mFadeLeft = 0.0f;
    float mAlpha = 1.0f;
    float mAutoTime = 0.0f;
    const char* mAutoMenu = nullptr;

  private:
    // Ends one guarded call: 1 when it destroyed the screen.
    int EndGuard();

    int mHandlerDepth = 0;
    uint8_t mDestroyPending = 0;
};

// The pattern of a screen class: EntClassOf over Menu3Base, a property table of two free entries, and the
// class marked as a screen class (only those SetMenu creates) with a reference to the menu manager.
template <class T> class MenuClassOf : public EntClassOf<T, Menu3Base>
{
  public:
    static constexpr int kPropertyCount = 2;
    static void DeclareProperties(VarDb*) {}

    static int ClsInit(const char* dataFolder, int count)
    {
        EntClassOf<T, Menu3Base>::ClsInit(dataFolder, count);
        Menu3Base::AddScreenClass(&T::Proc);
        return 0;
    }

    static void ClsShutdown()
    {
        Menu3Base::RemoveScreenClass(&T::Proc);
        EntClassOf<T, Menu3Base>::ClsShutdown();
    }
};
