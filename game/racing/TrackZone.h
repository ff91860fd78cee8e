// "TrackZone": a box of the lap chain. The zones under "Track0Zones" follow one another round the lap
// (id 0 is the lap line); a mower is in a zone when its ground position lies in the zone's footprint, and a
// mower that leaves the track is put back at the zone's reset point.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

#include <cstdint>

class TrackZone : public EntClassOf<TrackZone, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "TrackZone";
    static constexpr int kPropertyCount = 15;

    ~TrackZone() override;

    static void DeclareProperties(VarDb* db);
    // The zone of a live "TrackZone" node, or NULL for any other node.
    static TrackZone* FromNode(Ent* e);

    int OnCreate(Ent* node) override;
    int Start() override;
    // The node's children first.
    int Destroy() override;
    int UpdateTransform() override;
    // With the markers shown: the reset point and the zone's box.
    int DebugRender() override;
    float GetYaw() override;
    // No hit while the class's flag word is 0.
    int Pick(PickQuery* q) override;

    // 1 when (x, z) lies in the zone's footprint, edges included; height is ignored. A zone without width
    // or length contains nothing.
    int ContainsXZ(float x, float z) const;
    // The centre moved by the reset offset (not turned by the yaw).
    void GetResetPoint(Vec3* out) const;

    float mLength = 0;
    float mWidth = 0;
    float mHeight = 0;
    float mYaw = 0;
    float mResetX = 0;
    float mResetZ = 0;
    // Non-zero: a respawn takes the terrain height at the reset point.
    int32_t mAgl = 0;
    int32_t mId = 0;

    // Scale by width, height and length, turn by the yaw, move to the position.
    Mat4 mWorldMatrix;
    // Back from the world into the unit box.
    Mat4 mInvMatrix;
    int32_t mHasArea = 0;
};
