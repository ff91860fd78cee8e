/*
 * Starts the game with its front end and checks that the menus run over the game's own menu root,
 * that Lua scripts and Game::SetMenu switch screens, and that one update delivers queued input to
 * the current screen. Set-up and tear-down mirror each other: the lock encloses the game's life,
 * and the front end is installed before the game is created and removed after it is released.
 */
#include "FrontEndFixture.h"

#include "Game.h"
#include "GameMenus.h"
#include "LuaScript.h"
#include "ProgramFolderLock.h"
#include "ScriptHost.h"
#include "SlLog.h"

#include <string>

namespace
{
class GameMenusTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(mLock.Acquire(), 0);
        SlLogSetMask(0);
        GameInstallFrontEnd();
        mGame = Game::Get();
        ASSERT_EQ(mGame->Init(0, nullptr, nullptr, nullptr), 0);
    }

    void TearDown() override
    {
        mGame->Shutdown();
        Game::Release();
        GameRemoveFrontEnd();
        mLock.Release();
    }

    int Run(const char* lua)
    {
        LuaScript* script = mGame->mScriptHost->CreateScript();
        return script ? script->ExecuteString(lua) : -1;
    }

    // Empty when no screen is open; otherwise the node itself writes its class name into the
    // buffer.
    std::string FirstScreen() const
    {
        Ent* e = mGame->mMenuRoot->firstChild;
        if (!e)
            return "";
        char name[kEntClassNameSize] = {};
        e->proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
        return name;
    }

    ProgramFolderLock mLock;
    Game* mGame = nullptr;
};
} // namespace

TEST_F(GameMenusTest, TheGameStartsTheMenusOverItsMenuRootAndScriptsSwitchThem)
{
    ASSERT_NE(mGame->mMenuManager, nullptr);
    EXPECT_EQ(MenuManager::Instance()->mMenuRoot, mGame->mMenuRoot->object);
    for (const char* cls : {"StaticText", "StaticGraphic", "Frame", "Movie", "MenuMovie", "MenuKx",
                            "MenuWarning", "MenuLoadingGame", "MenuSplashStart"})
        EXPECT_NE(EntFindClassRecord(cls), nullptr) << cls;
    EXPECT_EQ(FirstScreen(), "MenuKx") << "the game opens on the logos";

    TestScreenA::Register("");
    EXPECT_EQ(Run("Game.MenuSet('TestScreenA')"), 0);
    EXPECT_EQ(FirstScreen(), "TestScreenA");
    // The script call still returns 0, though the old screen goes and no new one comes.
    EXPECT_EQ(Run("Game.MenuSet('StaticText')"), 0);
    EXPECT_EQ(FirstScreen(), "") << "a control is not a screen";
    EXPECT_EQ(Run("Game.MenuMaskEnable(5)"), 0);
    EXPECT_EQ(mGame->mMenuMask, 5);

    EXPECT_EQ(mGame->SetMenu("TestScreenA"), 0);
    // Clears the log after the switch, so that it holds just what the single update below
    // delivers.
    TestScreenLog() = ScreenLog();
    SlEventPost(SL_KEYDOWN, 28, 0);
    mGame->Update(0);
    std::vector<std::string>& seen = TestScreenLog().seen;
    std::erase(seen, "TestScreenA:109"); // the pads' states, every frame
    EXPECT_EQ(seen, (std::vector<std::string>{"TestScreenA:2", "TestScreenA:47"}))
        << "the pump hands the key and its menu event to the screen";
}
