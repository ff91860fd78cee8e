// "Trigger": a sphere that sends the game event GE_TRIGGER_HIT with its id to the entity whose collision
// query enters it, as many times as its count allows. The script name is kept for the track's scripts; the
// trigger never runs it.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"
#include "SlSystem.h"

#include <cstdint>

enum TriggerShape
{
    TRIGGER_SHAPE_SPHERE = 0,
    // Not drawn; tested as a sphere all the same.
    TRIGGER_SHAPE_HIDDEN = 1,
};

class Trigger : public EntClassOf<Trigger, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Trigger";
    static constexpr int kPropertyCount = 10;

    ~Trigger() override;

    static void DeclareProperties(VarDb* db);
    static Trigger* FromNode(Ent* e);

    int OnCreate(Ent* node) override;
    int Start() override;
    int Render() override;
    // With the markers shown: the sphere of the radius (spherical triggers).
    int DebugRender() override;
    int UpdateTransform() override;
    // 0 once spent (a count of 0 or less). 1 otherwise; a query from another entity whose first point lies
    // inside the radius uses one firing and sends that entity the event. A query without a sender fires
    // nothing.
    int Collide(EntQuery* q) override;

    int32_t mId = 0;
    int32_t mShape = TRIGGER_SHAPE_SPHERE;
    float mRadius = 0;
    float mYaw = 0;
    int32_t mCount = 0;
    char mScript[SL_PATH_SIZE] = {};
};
