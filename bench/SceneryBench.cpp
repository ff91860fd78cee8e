// Frames a second of each sample track with its scenery, one 1024 x 768 viewport through the world
// manager, from a camera over the lap line looking along the course. A plain program that prints its
// figures; run it under xvfb-run for Mesa's software renderer.
#include "D3dState.h"
#include "D3dViewport.h"
#include "EntQuery.h"
#include "Mat4View.h"
#include "SceneryScene.h"
#include "SlLog.h"
#include "SlTime.h"
#include "WorldManager.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
// Loads each track into its own WorldManager, draws it through a fixed camera and divides the
// frame count by the wall-clock time. TrackFrameRate sets up the world and calls DrawFrame for the
// warm-up and the measured frames, while main owns the device and the entity classes, which must
// exist before a track is loaded. The exit code is 0 when both tracks reach 60 frames a second, 2
// when one does not and 1 when the set-up fails.
constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kWarmFrames = 10;
constexpr int kFrames = 200;

class BenchCamera : public Obj3Base
{
  public:
    Vec3 eye = {0, 0, 0}, target = {0, 0, 1};
    int GetView(View* view) override
    {
        Vec3 up = {0, 1, 0};
        view->fov = 1.0f;
        view->perspective = 1;
        Mat4LookAt(&view->view, &eye, &target, &up);
        view->position = eye;
        return 1;
    }
};

// Present is part of the frame, so its cost is in the measured time.
void DrawFrame(WorldManager* world, int timeMs)
{
    world->Update(timeMs, 1.0f / 60.0f);
    D3dBeginScene();
    D3dSetViewportRel(0, 0, 1, 1);
    D3dClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    world->Render();
    D3dEndScene();
    D3dScreen.device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Frames a second, or -1 when the track does not load.
double TrackFrameRate(const char* name, const Vec3& eye, const Vec3& target)
{
    Ent* node = EntCreate("EntNull", nullptr, 0, nullptr, nullptr);
    WorldManager world;
    std::string file = std::string(TB_BUILT_DATA) + "/Maps/" + name + "/" + name + ".ini";
    if (world.BuildSkeleton(node) != 0 || world.LoadEntityFile(file.c_str(), node) <= 0)
        return -1;
    world.FindEnvironmentEntities();
    world.Unpause();
    // With the physics off, the figure is about updating and drawing the scenery.
    world.mRunPhysics = 0;
    world.Enable();
    BenchCamera camera;
    camera.eye = eye;
    camera.target = target;
    world.SetWindowEntity(0, &camera);
    int timeMs = 0;
    // The world's clock moves 16 ms a frame however long drawing takes, so each run shows the same
    // moments.
    for (int i = 0; i < kWarmFrames; ++i)
        DrawFrame(&world, timeMs += 16);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i)
        DrawFrame(&world, timeMs += 16);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The camera is a local object, so the world must drop its pointer before this function
    // returns.
    world.SetWindowEntity(0, nullptr);
    world.Unload();
    EntFreeNode(node);
    return kFrames / seconds;
}
} // namespace

int main()
{
    SlLogSetMask(0);
    HWND hwnd = scenery::OpenDevice(kW, kH);
    if (!hwnd || !D3dScreen.device || EntClassListCreate() != 0)
    {
        fprintf(stderr, "scenery bench: no device (run under xvfb-run)\n");
        return 1;
    }
    const std::string data = std::string(TB_BUILT_DATA) + "/";
    if (scenery::RegisterClasses(data.c_str()) != 0)
        return 1;
    struct View
    {
        const char* track;
        Vec3 eye, target;
    };
    const View views[] = {{"Yard", {150, 12, 210}, {300, 6, 230}}, {"Ditch", {135, 20, 256}, {70, 7, 256}}};
    int slow = 0;
    for (const View& v : views)
    {
        double fps = TrackFrameRate(v.track, v.eye, v.target);
        printf("%-6s %4d x %d: %7.1f frames a second\n", v.track, kW, kH, fps);
        // A track that did not load returns -1, so it counts as slow too.
        slow |= fps < 60.0;
    }
    EntClassListDestroy();
    scenery::CloseDevice(hwnd);
    return slow ? 2 : 0;
}
