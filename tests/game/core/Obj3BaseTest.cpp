/*
 * Sends messages to a test object and checks that they reach the right virtual method with their
 * values intact, and that results and answers come back as callers expect. The fixture creates the
 * class list, registers Probe with it and creates one node that owns a Probe; teardown frees the
 * node before the list. A message sent to the node ends in a method of its object, and Probe
 * stores what it was given so that a test can read it directly. Numbers travel packed into the
 * pointer-sized arguments p and q, or in the integer a, and results are written through p.
 */
#include "Obj3Base.h"
#include "EntClass.h"
#include "EntClassOf.h"
#include "EntMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// An object class that keeps what its operations were given.
class Probe : public EntClassOf<Probe, Obj3Base>
{
  public:
    static constexpr char kClassName[] = "Probe";
    static constexpr uint32_t kClassFlags = 5;

    // Static, so it outlives a single test; SetUp puts it back to 0 before registering.
    static inline int sInits = 0;
    // Static functions are not virtual: this one hides the inherited ClsInit, so it has to pass
    // the call on itself.
    static int ClsInit(const char* folder, int count)
    {
        ++sInits;
        return EntClassOf::ClsInit(folder, count);
    }

    float mDt = 0.0f;
    int mTimeMs = 0;
    float mStep = 0.0f;
    int mKind = 0;
    int mValue = 0;
    int mHidden = 0;
    int mVisible = 0;
    uint32_t mColour = 0;
    int mController = 0;
    float mYaw = 0.0f;
    int mCreated = 0;

    int OnCreate(Ent*) override
    {
        ++mCreated;
        return 1;
    }
    int Update(float dt, int timeMs) override
    {
        mDt = dt;
        mTimeMs = timeMs;
        return 1;
    }
    int FixedStep(float step) override
    {
        mStep = step;
        return 1;
    }
    int GameEvent(int kind, int value) override
    {
        mKind = kind;
        mValue = value;
        return 1;
    }
    int SetHidden(int hidden) override
    {
        mHidden = hidden;
        return 1;
    }
    int SetVisible(int visible) override
    {
        mVisible = visible;
        return 1;
    }
    int DrawWorldBox(uint32_t colour) override
    {
        mColour = colour;
        return 1;
    }
    void SetController(int controller) override { mController = controller; }
    float GetYaw() override { return mYaw; }
};

class Obj3BaseTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Probe::sInits = 0;
        ASSERT_EQ(EntClassListCreate(), 0);
        ASSERT_EQ(Probe::Register("Data\\Probe\\", 3), 0);
        // Created as "probe" although the class is named "Probe": the lookup ignores case.
        mNode = EntCreate("probe", nullptr, 0, nullptr, nullptr);
        ASSERT_NE(mNode, nullptr);
        mProbe = static_cast<Probe*>(mNode->object);
    }

    void TearDown() override
    {
        EntFreeNode(mNode);
        // The Destroy test arrives here with its node still pending, so freeing the node has to
        // take it off this count as well.
        EXPECT_EQ(EntPendingCount(), 0);
        EntClassListDestroy();
    }

    // The order differs from EntSend: p and q come first and a comes last, so that most calls can
    // leave a out.
    int Send(unsigned msg, void* p = nullptr, void* q = nullptr, intptr_t a = 0)
    {
        return EntSend(mNode, msg, a, p, q);
    }

    Ent* mNode = nullptr;
    Probe* mProbe = nullptr;
};
} // namespace

TEST_F(Obj3BaseTest, TheClassPatternCreatesAndForwards)
{
    EXPECT_EQ(Probe::sInits, 1);
    EXPECT_EQ(Probe::Info().initialised, 1);
    EXPECT_STREQ(Probe::Info().name, "Probe");
    EXPECT_EQ(mProbe->mNode, mNode);
    EXPECT_EQ(mProbe->mCreated, 1);
    EXPECT_EQ(mProbe->mFlags, 0xF1u);

    char name[kEntClassNameSize];
    // Filled with other characters, so that the terminator must come from the call.
    memset(name, '?', sizeof name);
    // Class messages are answered without a node, hence the null.
    EXPECT_EQ(Probe::Proc(nullptr, EntMsg::GetClassName, 0, name, nullptr), 0);
    EXPECT_STREQ(name, "Probe");
    EXPECT_EQ(Probe::Proc(nullptr, EntMsg::ClsReset, 0, nullptr, nullptr), 0);
    // A message for an object goes nowhere without one.
    EXPECT_EQ(Probe::Proc(nullptr, EntMsg::Render, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Send(EntMsg::Render), 1);
}

TEST_F(Obj3BaseTest, ClassFlagsAreSharedByAllInstances)
{
    Ent* other = EntCreate("Probe", nullptr, 0, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    Probe* second = static_cast<Probe*>(other->object);
    EXPECT_EQ(mProbe->GetClassFlags(), 5u);
    second->SetClassFlags(9);
    EXPECT_EQ(mProbe->GetClassFlags(), 9u);
    // The flags belong to the class and not to one object, so the value is put back for later
    // tests.
    mProbe->SetClassFlags(Probe::kClassFlags);
    // TearDown frees just mNode, so this second node has to be freed here.
    EntFreeNode(other);
}

TEST_F(Obj3BaseTest, DispatcherAnswersFollowTheMessageTable)
{
    struct Case
    {
        unsigned msg;
        int answer;
    };
    // Slots that do nothing or answer otherwise, but whose messages answer 1; then plain slot answers;
    // then numbers that no slot takes.
    const Case cases[] = {
        {16, 1},  {17, 1},  {24, 1},  {25, 1},  {34, 1},  {36, 1},  {39, 1},  {83, 1},  {106, 1}, {163, 1},
        {164, 1}, {171, 1}, {175, 1}, {7, 1},   {8, 1},   {18, 1},  {19, 1},  {33, 1},  {28, 1},  {29, 1},
        {130, 1}, {161, 0}, {162, 0}, {157, 0}, {158, 0}, {176, 0}, {89, 1},  {170, 1}, {149, 1}, {68, 1},
        {148, 0}, {3, 0},   {5, 0},   {50, 0},  {104, 0}, {114, 0}, {147, 0}, {200, 0},
    };
    // A bare base object without a node, so the answers are those of the base class alone. The
    // messages are given as numbers, so renumbering one would show here too.
    Obj3Base plain;
    for (const Case& c : cases)
        EXPECT_EQ(plain.HandleMsg(c.msg, 0, nullptr, nullptr), c.answer) << "message " << c.msg;
}

TEST_F(Obj3BaseTest, ValuesTravelThroughTheMessageArguments)
{
    EXPECT_EQ(Send(EntMsg::Update, EntArgFromFloat(0.016f), EntArgFromInt(1234)), 1);
    EXPECT_FLOAT_EQ(mProbe->mDt, 0.016f);
    EXPECT_EQ(mProbe->mTimeMs, 1234);
    Send(EntMsg::FixedStep, EntArgFromFloat(1.0f / 180.0f));
    EXPECT_FLOAT_EQ(mProbe->mStep, 1.0f / 180.0f);
    // A negative value has to keep its sign on the way through a pointer-sized argument.
    Send(EntMsg::GameEvent, EntArgFromInt(GE_TRIGGER_HIT), EntArgFromInt(-7));
    EXPECT_EQ(mProbe->mKind, 20);
    EXPECT_EQ(mProbe->mValue, -7);
    // SetHidden takes its value from a, while SetVisible takes it from p; a handler reading the
    // wrong one would see 0.
    Send(EntMsg::SetHidden, nullptr, nullptr, 1);
    EXPECT_EQ(mProbe->mHidden, 1);
    Send(EntMsg::SetVisible, EntArgFromInt(3));
    EXPECT_EQ(mProbe->mVisible, 3);
    Send(EntMsg::DrawWorldBox, EntArgFromU32(0xff00ff00u));
    EXPECT_EQ(mProbe->mColour, 0xff00ff00u);
    // SetController returns nothing, so the 1 is the dispatcher's own answer.
    EXPECT_EQ(Send(EntMsg::SetController, EntArgFromInt(-1)), 1);
    EXPECT_EQ(mProbe->mController, -1);
}

TEST_F(Obj3BaseTest, ResultsAreStoredThroughP)
{
    mProbe->mYaw = 1.25f;
    float yaw = 0.0f;
    EXPECT_EQ(Send(EntMsg::GetYaw, &yaw), 1);
    EXPECT_FLOAT_EQ(yaw, 1.25f);

    // Starts at -1, so that a result which is not written shows.
    int modified = -1;
    EXPECT_EQ(Send(EntMsg::IsModified, &modified), 1);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(Send(EntMsg::SetModified), 1);
    EXPECT_EQ(Send(EntMsg::IsModified, &modified), 1);
    EXPECT_EQ(modified, 1);
    // 0xF1 with the modified bit, 0x02, added.
    EXPECT_EQ(mProbe->mFlags, 0xF3u);
    Send(EntMsg::ClearModified);
    EXPECT_EQ(mProbe->IsModified(), 0);

    int source = -1;
    EXPECT_EQ(Send(EntMsg::GetSourceFile, &source), 1);
    EXPECT_EQ(source, 0);
    // With nowhere to store the result the message still answers 1. GetName without a buffer
    // answers 0.
    EXPECT_EQ(Send(EntMsg::GetYaw), 1);
}

TEST_F(Obj3BaseTest, NamesAreCutTo31Characters)
{
    std::string longName(40, 'n');
    EXPECT_EQ(Send(EntMsg::SetName, const_cast<char*>(longName.c_str())), 1);
    char name[kEntNameSize];
    memset(name, '?', sizeof name);
    EXPECT_EQ(Send(EntMsg::GetName, name), 1);
    // Of the 40 letters 31 are kept, followed by the terminator.
    EXPECT_EQ(std::string(name), std::string(31, 'n'));
    EXPECT_EQ(Send(EntMsg::GetName), 0);

    mProbe->SetName(nullptr);
    EXPECT_STREQ(mProbe->GetNameAddress(), "");
}

TEST_F(Obj3BaseTest, FlagWordOperations)
{
    EXPECT_EQ(mProbe->TestFlags(OBJ_FLAG_UPDATE | OBJ_FLAG_MODIFIED), 1);
    mProbe->ClearFlags(OBJ_FLAG_RENDER | OBJ_FLAG_UPDATE);
    EXPECT_EQ(mProbe->TestFlags(OBJ_FLAG_UPDATE), 0);
    // 0xF1 loses 0x30 for the two flags. Setting the update flag again gives 0xE1, so update is
    // 0x20 and render is 0x10.
    EXPECT_EQ(mProbe->mFlags, 0xC1u);
    mProbe->SetFlags(OBJ_FLAG_UPDATE);
    EXPECT_EQ(mProbe->mFlags, 0xE1u);
}

TEST_F(Obj3BaseTest, DestroyMarksTheNodeAndReleasesTheObject)
{
    EXPECT_EQ(Send(EntMsg::Destroy), 0);
    EXPECT_EQ(mNode->dead, 1);
    EXPECT_EQ(mNode->object, nullptr);
    // Destroying releases the object at once, but the node stays, marked dead and counted as
    // pending, until it is freed. Messages to it then answer 0.
    EXPECT_EQ(EntPendingCount(), 1);
    EXPECT_EQ(Send(EntMsg::Render), 0);
}

TEST_F(Obj3BaseTest, AttachAndParentObject)
{
    Ent* child = EntCreate("Probe", nullptr, 0, nullptr, nullptr);
    Ent* first = EntCreate("Probe", nullptr, 0, nullptr, nullptr);
    Probe* childObj = static_cast<Probe*>(child->object);
    Probe* firstObj = static_cast<Probe*>(first->object);
    EXPECT_EQ(childObj->GetParentObject(), nullptr);
    EXPECT_EQ(childObj->AttachLast(mProbe), 0);
    // Attached second but put in front, so the order of the children becomes first, child.
    EXPECT_EQ(firstObj->AttachFirst(mProbe), 0);
    EXPECT_EQ(mNode->firstChild, first);
    EXPECT_EQ(first->next, child);
    EXPECT_EQ(childObj->GetParentObject(), mProbe);
    EXPECT_EQ(childObj->AttachLast(nullptr), -1);

    Obj3Base loose;
    // An object without a node has nothing to link into the tree, so it is refused even with a
    // valid parent.
    EXPECT_EQ(loose.AttachLast(mProbe), -1);
}
