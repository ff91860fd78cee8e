// The developer's functions of the Game: Editor Mode through the editor's facade.
#include "Game.h"

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "GameEditor.h"
#include "ProgramFolderLock.h"
#include "SlLog.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
class ViewProbe : public EntClassOf<ViewProbe, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "ViewProbe";
    void SetController(int controller) override { mController = controller; }
    int mController = -2;
};

class FakeEditor : public GameEditor
{
  public:
    void SetRootEntity(Ent* root) override
    {
        mRoot = root;
        mCalls.push_back("root");
    }
    void EnterEditMode(HWND window) override
    {
        mWindow = window;
        mCalls.push_back("enter");
    }
    void LeaveEditMode() override { mCalls.push_back("leave"); }
    void ShowMaximized() override { mCalls.push_back("maximize"); }

    std::vector<std::string> mCalls;
    Ent* mRoot = nullptr;
    HWND mWindow = nullptr;
};

class DevFunctionsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(mLock.Acquire(), 0);
        mLock.StartClean();
        mkdir((mLock.Folder() + "Saves").c_str(), 0755);
        SlLogSetMask(0);
        mGame = Game::Get();
        ASSERT_EQ(mGame->Init(0, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(ViewProbe::Register(nullptr), 0);
        Ent* node = EntCreate("ViewProbe", mGame->mWorldNode, 0, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        mObserver = static_cast<ViewProbe*>(node->object);
        mGame->mWorld.mObserver = node;
    }
    void TearDown() override
    {
        if (mShutDown)
        {
            Game::Release();
            mLock.Release();
            return;
        }
        mGame->mEditor = nullptr;
        mGame->mWorld.SetPlayerEntity(0, nullptr);
        mGame->mWorld.mObserver = nullptr;
        mGame->Shutdown();
        Game::Release();
        SlLogSetMask(0);
        mLock.Release();
    }

    ProgramFolderLock mLock;
    Game* mGame = nullptr;
    ViewProbe* mObserver = nullptr;
    bool mShutDown = false;
};

TEST_F(DevFunctionsTest, WithoutAnEditorEditorModeChangesNothing)
{
    mGame->ToggleEditorMode();
    EXPECT_EQ(mGame->mEditMode, 0);
    EXPECT_EQ(mGame->mMenuMouse, 0);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], nullptr);
}

TEST_F(DevFunctionsTest, EditorModeHandsTheTreeToTheEditorAndFliesTheObserver)
{
    FakeEditor editor;
    mGame->mEditor = &editor;
    HWND window = reinterpret_cast<HWND>(0x1234);
    mGame->mHwnd = window;

    mGame->ToggleEditorMode();
    EXPECT_EQ(mGame->mEditMode, 1);
    EXPECT_EQ(editor.mCalls, (std::vector<std::string>{"root", "enter", "maximize"}));
    EXPECT_EQ(editor.mRoot, mGame->mRoot) << "the whole tree, not only the world";
    EXPECT_EQ(editor.mWindow, window);
    EXPECT_EQ(mGame->mWorld.mPlayers[0], mObserver);
    EXPECT_EQ(mObserver->mController, 0);
    EXPECT_EQ(mGame->mMenuMouse, 1) << "the editor works with the mouse";

    editor.mCalls.clear();
    mGame->ToggleEditorMode();
    EXPECT_EQ(mGame->mEditMode, 0);
    EXPECT_EQ(editor.mCalls, (std::vector<std::string>{"leave"}));
    EXPECT_EQ(mGame->mMenuMouse, 0);
    mGame->mHwnd = nullptr;
}

TEST_F(DevFunctionsTest, ADevelopersObserverPlaceIsKeptInTheConfiguration)
{
    mGame->mDeveloper = 1;
    const Vec3 at = {12.5f, 80.25f, 400};
    mObserver->SetPos(&at);
    mGame->Shutdown();
    mShutDown = true;
    EXPECT_FLOAT_EQ(mGame->observer.x, 12.5f);
    EXPECT_FLOAT_EQ(mGame->observer.y, 80.25f);
    EXPECT_FLOAT_EQ(mGame->observer.z, 400.0f);
}
} // namespace
