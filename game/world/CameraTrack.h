// "CameraTrack": a key-framed camera path read from the track file, used by the camera's key-frame mode,
// and at the same time a free-flying developer probe steered by the movement functions and the mouse.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "KeyPath.h"

#include <cstdint>

// More keys than any path needs; a larger "numKeys" in a file is cut to it.
constexpr int kCameraTrackMaxKeys = 4096;
constexpr float kCameraTrackPitchLimit = 1.483505f;
constexpr float kCameraTrackMouseTurn = 0.003f;
constexpr float kCameraTrackBrakeFactor = 4.0f;
constexpr float kCameraTrackDeadSpeed = 0.001f;
constexpr uint32_t kCameraTrackKeyColor = 0x300000ff;
constexpr uint32_t kCameraTrackRibbonColor = 0xa0ff0000;
constexpr int kCameraTrackRibbonSteps = 150;
constexpr float kCameraTrackRibbonHeight = 4.0f;
constexpr float kCameraTrackKeyRadius = 1.5f;

enum CameraTrackMove
{
    CAMERA_TRACK_FORWARD,
    CAMERA_TRACK_BACK,
    CAMERA_TRACK_RIGHT,
    CAMERA_TRACK_LEFT,
    CAMERA_TRACK_DOWN,
    CAMERA_TRACK_UP,
    CAMERA_TRACK_MOVES,
};

class CameraTrack : public EntClassOf<CameraTrack, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "CameraTrack";
    static constexpr int kPropertyCount = 9;

    static void DeclareProperties(VarDb* db);
    static CameraTrack* FromNode(Ent* e);
    // The camera's key-path finder: the path of a "CameraTrack" node, else NULL.
    static KeyPath* FindPath(Ent* source);
    // One axis of the probe: the new velocity for input i (-1, 0, 1).
    static float StepVelocity(float v, int input, float dt, float accel, float maxVel);

    ~CameraTrack() override;
    int OnCreate(Ent* node) override;
    int Start() override;
    int Destroy() override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* ev) override;
    int DebugRender() override;
    int LoadProperties(const char* path, EntLoadInfo* info) override;
    int GetOrientation(void* p) override;
    float GetPitch() override { return mPitch; }
    float GetYaw() override { return mYaw; }

    KeyPath* Path() const { return mPath; }

    int32_t mMoves[CAMERA_TRACK_MOVES] = {};
    float mYaw = 0, mPitch = 0;
    Mat4 mOrientation = kMat4Identity;
    Vec3 mWorldVelocity = {0, 0, 0};
    Vec3 mLocalVelocity = {0, 0, 0};
    Vec3 mAxisInput = {0, 0, 0};
    float mTrackSpeed = 0.1f;
    float mAccel = 80.0f;
    float mMaxVel = 500.0f;
    float mDeadSpeed = kCameraTrackDeadSpeed;
    int32_t mNumKeys = 0;
    int32_t mMode = 0;
    KeyPath* mPath = nullptr;

  private:
    void ReadKeys();
};
