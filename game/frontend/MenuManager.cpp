/*
 * Keeps one counted manager and swaps the screens under the menu root. CreateScreen checks,
 * creates and attaches a screen, while SetMenu and SetOverlayMenu decide which pointer holds it
 * and when the one before is shut down. A pointer is always moved on before the old screen's
 * shutdown, so the report to ScreenDestroyed cannot clear the new one.
 */
#include "MenuManager.h"

#include "Ctl3Base.h"
#include "Ent.h"
#include "Menu3Base.h"
#include "Obj3Base.h"
#include "SlInput.h"
#include "SlLog.h"

#include <new>

namespace
{
MenuManager* gManager = nullptr;
int gReferences = 0;
} // namespace

MenuManager* MenuManager::Get()
{
    if (!gManager)
        gManager = new (std::nothrow) MenuManager();
    // A failed allocation is not counted, so only a call that returned a manager needs a Release.
    if (gManager)
        ++gReferences;
    return gManager;
}

void MenuManager::Release()
{
    // A Release without a matching Get does nothing; after two Gets the second Release deletes the
    // manager.
    if (gReferences <= 0 || --gReferences > 0)
        return;
    delete gManager;
    gManager = nullptr;
}

MenuManager* MenuManager::Instance()
{
    return gManager;
}

void MenuManager::ScreenDestroyed(Menu3Base* screen)
{
    if (!gManager)
        return;
    if (gManager->mCurrent == screen)
        gManager->mCurrent = nullptr;
    if (gManager->mOverlay == screen)
        gManager->mOverlay = nullptr;
}

Menu3Base* MenuManager::CreateScreen(const char* className, int first)
{
    // This check must come first, because the static_cast below is valid only for an object that
    // really is a Menu3Base.
    if (!Menu3Base::IsScreenClass(className))
    {
        SlLog(SL_LOG_GENERAL, "MenuManager: \"%.63s\" is not a screen class\n", className);
        return nullptr;
    }
    Menu3Base* screen = static_cast<Menu3Base*>(EntCreateObject(className, nullptr));
    if (!screen)
    {
        SlLog(SL_LOG_GENERAL, "MenuManager: the screen \"%.63s\" could not be created\n", className);
        return nullptr;
    }
    Ent* root = mMenuRoot ? mMenuRoot->mNode : nullptr;
    if (root && screen->mNode)
    {
        if (first)
            EntInsertChild(screen->mNode, root);
        else
            EntAppendChild(screen->mNode, root);
    }
    return screen;
}

Menu3Base* MenuManager::SetMenu(const char* className)
{
    // Events still queued were meant for the old screen and must not reach the new one.
    SlEventFlush();
    Menu3Base* old = mCurrent;
    if (old)
        old->SaveFocus();
    mCurrent = className ? CreateScreen(className, 1) : nullptr;
    if (mCurrent)
    {
        Menu3Base* screen = mCurrent;
        screen->Start();
        // Start can itself lead to another change of screen, so the screen is disabled only if it
        // is still the current one.
        if (mOverlay && mCurrent == screen)
            screen->Disable();
    }
    if (old)
        old->Shutdown();
    return mCurrent;
}

Menu3Base* MenuManager::SetOverlayMenu(const char* className)
{
    if (!className)
    {
        Menu3Base* overlay = mOverlay;
        mOverlay = nullptr;
        if (overlay)
            overlay->Shutdown();
        if (mCurrent)
            mCurrent->Enable();
        return mCurrent;
    }
    Menu3Base* screen = CreateScreen(className, 0);
    // Failure is found before anything changes, so an open overlay stays as it was.
    if (!screen)
        return mCurrent;
    Menu3Base* previous = mOverlay;
    mOverlay = screen;
    if (previous)
        previous->Shutdown();
    if (mCurrent)
        mCurrent->Disable();
    return mCurrent;
}

int MenuManager::OnInputEvent(SlInputEvent* e)
{
    Ent* root = mMenuRoot ? mMenuRoot->mNode : nullptr;
    if (!e || !root || !root->firstChild)
        return 0;
    mMenuRoot->InputTree(e);
    return 1;
}

Ctl3Base* MenuManager::FindControl(int id)
{
    // Searches the current screen only, not an open overlay.
    return mCurrent ? mCurrent->FindControl(id) : nullptr;
}
