/*
 * Checks the controls that show pictures, models, movies and frames, plus the rule that turns a
 * menu name into a path under the data folder. Time is fed in by hand through Update, so
 * animations can be checked at exact moments. The model test swaps the loader for stubs that write
 * to one shared log, from which the order of loads and releases is read.
 */
#include "FrontEndFixture.h"

#include "Ctl3Model.h"
#include "Frame.h"
#include "I3dModel.h"
#include "MenuDataPath.h"
#include "Movie.h"
#include "StaticGraphic.h"
#include "TextButton.h"

#include <string>

namespace
{
using GraphicControlsTest = FrontEndTest;

// A stand-in for the model registry: models are made on the spot and every load and release is logged.
std::vector<std::string>& ModelLog()
{
    static std::vector<std::string> log;
    return log;
}

MDL3* StubLoad(const char* path)
{
    MDL3* model = I3dModelCreate(1, 0, 0, 0);
    if (model)
        snprintf(model->name, sizeof(model->name), "%s", path);
    ModelLog().push_back(std::string("load ") + path);
    return model;
}

// Logs before freeing, since the name lives inside the model, where StubLoad put it.
void StubRelease(MDL3* model)
{
    ModelLog().push_back(std::string("release ") + model->name);
    I3dModelFree(model);
}
} // namespace

TEST_F(GraphicControlsTest, ABumpSwellsAFifthAndSettlesInAQuarterSecond)
{
    StaticGraphic* picture = Make<StaticGraphic>(mRoot);
    EXPECT_FLOAT_EQ(picture->BumpScale(), 1.0f);
    picture->Bump();
    struct Step
    {
        float dt, scale;
    };
    // The steps add up: the scale peaks at 0.125 s, is back to 1 at 0.25 s and stays there at 0.35
    // s.
    const Step steps[] = {{0.125f, 1.2f}, {0.125f, 1.0f}, {0.1f, 1.0f}};
    for (const Step& s : steps)
    {
        picture->Update(s.dt, 0);
        EXPECT_NEAR(picture->BumpScale(), s.scale, 1e-5) << s.dt;
    }
    picture->Destroy();
}

TEST_F(GraphicControlsTest, ModelChangesLoadIntoTheHiddenSlotAndFadeOver)
{
    Ctl3Model::SetModelLoader(StubLoad, StubRelease);
    ModelLog().clear();
    Ctl3Model* view = Make<Ctl3Model>(mRoot);
    view->SetModel("First.md3");
    // No update has run yet, so First is still in the hidden slot and gives way to Second without
    // ever becoming current.
    view->SetModel("Second.md3");
    EXPECT_EQ(ModelLog(),
              (std::vector<std::string>{"load First.md3", "release First.md3", "load Second.md3"}));
    EXPECT_EQ(view->CurrentModel(), nullptr);
    view->Update(0.5f, 0);
    ASSERT_NE(view->CurrentModel(), nullptr);
    EXPECT_STREQ(view->CurrentModel()->name, "Second.md3");
    view->Update(0.125f, 0);
    EXPECT_FLOAT_EQ(view->mAlpha, 0.25f);
    view->SetModel("Third.md3");
    view->Update(0.0f, 0);
    EXPECT_FLOAT_EQ(view->mAlpha, 0.25f) << "a change during the fade-in turns round at the same alpha";
    // The refused name still empties the hidden slot: Third is released, while Second stays loaded
    // until Destroy.
    view->SetModel("..\\Outside.md3");
    EXPECT_EQ(ModelLog().back(), "release Third.md3") << "a name leaving the data folder loads nothing";
    view->Destroy();
    EXPECT_EQ(ModelLog().back(), "release Second.md3");
    // The loader is static and outlives the test. It is reset only after Destroy, which still
    // releases through StubRelease.
    Ctl3Model::SetModelLoader(nullptr, nullptr);
}

TEST_F(GraphicControlsTest, AMovieWithoutAVideoIsFinishedAndTakesNoHeight)
{
    Movie* movie = Make<Movie>(mRoot);
    snprintf(movie->mFile, sizeof(movie->mFile), "%s", "Movies\\Missing.bik");
    movie->Start();
    EXPECT_TRUE(movie->IsFinished());
    float left, top, right, bottom;
    movie->GetRect(&left, &top, &right, &bottom);
    // The full width of 640, but top and bottom both at 240.
    EXPECT_EQ(std::vector<float>({left, top, right, bottom}), (std::vector<float>{0, 240, 640, 240}));
    movie->Destroy();
}

TEST_F(GraphicControlsTest, AFocusedFrameMovesTheFocusButLeavesTheEventToTheOthers)
{
    Menu3Base* screen = mManager->SetMenu("TestScreenA");
    Frame* frame = Make<Frame>(screen->mNode);
    TextButton* below = Make<TextButton>(screen->mNode);
    frame->SetLinks(nullptr, below, nullptr, nullptr);
    SetFocusedControl(frame);
    SlInputEvent down = {SL_MENUDOWN, 0, 0, 0};
    EXPECT_EQ(frame->OnInput(&down), 1);
    EXPECT_EQ(down.type, SL_MENUDOWN);
    EXPECT_EQ(GetFocusedControl(), below);
    SlInputEvent up = {SL_MENUUP, 0, 0, 0};
    EXPECT_EQ(frame->OnInput(&up), 0) << "without the focus it answers 0";
}

TEST(MenuDataPathTest, NamesStayInsideTheDataFolder)
{
    struct Case
    {
        const char* name;
        int result;
        const char* path;
    };
    // Must outlive the table, which keeps only a pointer to its characters.
    const std::string longName(300, 'x');
    // A leading backslash is dropped, ".." is refused only as a whole path part, and a drive
    // prefix or a name too long for the 260-byte buffer fails. A failure leaves an empty path.
    const Case cases[] = {
        {"Menu\\MenuMainLeft", 0, "/data/Menu\\MenuMainLeft"},
        {"\\Menu\\LockedIcon", 0, "/data/Menu\\LockedIcon"},
        {"Menu\\..\\..\\etc\\passwd", -1, ""},
        {"..", -1, ""},
        {"C:\\ShadowMap.tga", -1, ""},
        {"a..b\\c", 0, "/data/a..b\\c"},
        {longName.c_str(), -1, ""},
    };
    for (const Case& c : cases)
    {
        char out[260];
        EXPECT_EQ(MenuDataPath(out, sizeof(out), "/data/", c.name), c.result) << c.name;
        EXPECT_STREQ(out, c.path) << c.name;
    }
}
