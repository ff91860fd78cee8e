// Shared pieces of the front-end tests: a font whose every glyph is 10 units wide with a line advance of
// 16, a registry with the controls and three test screens, and the events the controls posted.
#pragma once

#include "Ctl3Base.h"
#include "Ent.h"
#include "EntClass.h"
#include "EntNull.h"
#include "EntWalk.h"
#include "FrontEndLibrary.h"
#include "Menu3Base.h"
#include "MenuFocus.h"
#include "MenuManager.h"
#include "SlInput.h"
#include "TextFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class FakeFont
{
  public:
    FakeFont()
    {
        mGlyph.lead = 0;
        mGlyph.width = 10;
        mGlyph.rest = 10;
        font.glyphs = &mGlyph;
        font.glyphCount = 1;
        font.map = mMap;
        font.lastCode = 0;
        font.cellHeight = 16;
        font.lineAdvance = 16;
    }
    ~FakeFont()
    {
        font.glyphs = nullptr;
        font.glyphCount = 0;
        font.map = nullptr;
    }

    TextFont font;

  private:
    TextGlyph mGlyph = {};
    unsigned char mMap[4] = {};
};

struct Posted
{
    int type;
    intptr_t a, b;
    bool operator==(const Posted& o) const { return type == o.type && a == o.a && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Posted& p)
{
    return out << "{" << p.type << ", " << p.a << ", " << p.b << "}";
}

// Everything waiting in the input queue, in order; the queue is left empty.
inline std::vector<Posted> DrainEvents()
{
    std::vector<Posted> events;
    SlInputEvent e;
    while (SlEventGet(&e) == 0)
        events.push_back({e.type, e.a, e.b});
    return events;
}

// A screen that records what its HandleEvent sees and can act on it.
struct ScreenLog
{
    std::vector<std::string> seen;
    std::function<int(Menu3Base*, SlInputEvent*)> action;
};

inline ScreenLog& TestScreenLog()
{
    static ScreenLog log;
    return log;
}

template <class T> class TestScreenOf : public MenuClassOf<T>
{
  public:
    static float& FadeTime()
    {
        static float seconds = 0.0f;
        return seconds;
    }

    int OnCreate(Ent*) override
    {
        this->mFadeTime = FadeTime();
        return 0;
    }

    int HandleEvent(SlInputEvent* e) override
    {
        TestScreenLog().seen.push_back(std::string(T::kClassName) + ":" + std::to_string(e->type));
        if (TestScreenLog().action)
            return TestScreenLog().action(this, e);
        return 1;
    }
};

class TestScreenA : public TestScreenOf<TestScreenA>
{
  public:
    static constexpr char kClassName[] = "TestScreenA";
};

class TestScreenB : public TestScreenOf<TestScreenB>
{
  public:
    static constexpr char kClassName[] = "TestScreenB";
};

class TestScreenC : public TestScreenOf<TestScreenC>
{
  public:
    static constexpr char kClassName[] = "TestScreenC";
};

// The registry with EntNull, the controls and the test screens, a "Menu Root" and the manager over it.
class FrontEndTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(EntClassListCreate(), 0);
        EntNull::Register("");
        FrontEndRegisterControls("");
        TestScreenA::FadeTime() = TestScreenB::FadeTime() = TestScreenC::FadeTime() = 0.0f;
        TestScreenA::Register("");
        TestScreenB::Register("");
        TestScreenC::Register("");
        TestScreenLog() = ScreenLog();
        mRoot = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mRoot, nullptr);
        mManager = MenuManager::Get();
        mManager->mMenuRoot = static_cast<Obj3Base*>(mRoot->object);
        SlEventFlush();
    }

    void TearDown() override
    {
        SetFocusedControl(nullptr);
        mManager->mMenuRoot = nullptr;
        EntFreeNode(mRoot);
        MenuManager::Release();
        EntClassListDestroy();
        EXPECT_EQ(MenuManager::Instance(), nullptr) << "a reference was left";
        SlEventFlush();
    }

    // Names of the screens under "Menu Root", in child order.
    std::vector<std::string> Screens() const
    {
        std::vector<std::string> names;
        for (Ent* e = mRoot->firstChild; e; e = e->next)
        {
            char name[kEntClassNameSize] = {};
            e->proc(nullptr, EntMsg::GetClassName, 0, name, nullptr);
            names.push_back(name);
        }
        return names;
    }

    void Tick(float dt) { EntSendTreeUntil(mRoot, EntMsg::Update, 0, EntArgFromFloat(dt), EntArgFromInt(0)); }

    int Offer(int type, intptr_t a = 0, intptr_t b = 0)
    {
        SlInputEvent e = {type, a, b, 0};
        int answer = mManager->OnInputEvent(&e);
        mLastType = e.type;
        return answer;
    }

    template <class T> T* Make(Ent* parent)
    {
        return static_cast<T*>(EntCreateObject(T::kClassName, parent));
    }

    Ent* mRoot = nullptr;
    MenuManager* mManager = nullptr;
    int mLastType = 0;
};
