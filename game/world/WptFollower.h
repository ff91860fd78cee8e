// "WptFollower": a model (a blimp, a balloon) flying along a chain of "CameraWaypoint" entities on a
// Catmull-Rom curve through their positions, facing along the same curve through their target points.
#pragma once

#include "CameraWaypoint.h"
#include "StaticObject.h"

constexpr float kFollowerVisDist = 300.0f;
constexpr char kFollowerTextureFolder[] = "models\\";

// The facing matrix: rows x, y, z with z towards target, translation = position. Straight above or below,
// x is taken across +z instead of the vertical.
void FollowerFacing(const Vec3* position, const Vec3* target, Mat4* out);

class WptFollower : public EntClassOf<WptFollower, StaticBase>
{
  public:
    static constexpr char kClassName[] = "WptFollower";
    static constexpr int kPropertyCount = 13;

    static void DeclareProperties(VarDb* db);
    static WptFollower* FromNode(Ent* e);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Update(float dt, int timeMs) override;
    int UpdateTransform() override;
    int Render() override;

    CameraWaypoint* Current() { return CameraWaypoint::FromNode(mCurrent.Get()); }
    CameraWaypoint* NextWaypoint() { return CameraWaypoint::FromNode(mNext.Get()); }

    float mVisDist = kFollowerVisDist;
    char mInitWaypoint[kEntNameSize] = {};
    EntLink mCurrent;
    EntLink mNext;
    int32_t mValid = 0;
    int32_t mStarted = 0;
    float mTravelTime = 0;
    float mSegmentTime = 0;
    float mFraction = 0;
    WaypointSpan mSpan = {};
    Vec3 mPathPos = {0, 0, 0};
    Vec3 mLookPoint = {0, 0, 0};

  protected:
    const DataPath& ModelFolder() override { return DataFolder(); }
    void WorldMatrix(Mat4* out) override;
    DataPath TexturePath(const DataPath& model) override;

  private:
    void Rebuild();
    void Advance();
    void Face(const Vec3* position, const Vec3* look);
};
