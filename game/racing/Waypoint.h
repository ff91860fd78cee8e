// "Waypoint": a node of the graph the computer driver follows. Up to four links name the following
// waypoints; they are resolved by name when the waypoint starts, and a link whose name finds no waypoint
// stays empty. The start waypoints "WptStart0" .. "WptStart7" give the grid slots and their headings.
#pragma once

#include "Ent3Base.h"
#include "EntClassOf.h"

#include <cstdint>

constexpr int kWaypointLinks = 4;
constexpr int kWaypointColours = 5;

class Waypoint : public EntClassOf<Waypoint, Ent3Base>
{
  public:
    static constexpr char kClassName[] = "Waypoint";
    static constexpr int kPropertyCount = 15;

    ~Waypoint() override;

    static void DeclareProperties(VarDb* db);
    // The waypoint of a live "Waypoint" node, or NULL for any other node.
    static Waypoint* FromNode(Ent* e);

    int OnCreate(Ent* node) override;
    // Resolves the links from the tree root, then UpdateTransform.
    int Start() override;
    // Links of other waypoints that lead here are emptied first.
    int Destroy() override;
    // The world box: the position +- size on every axis.
    int UpdateTransform() override;
    // With the markers shown (not for a "null" waypoint): a box of its size in its colour and a line to
    // each linked waypoint, its size above the ground.
    int DebugRender() override;

    virtual void SetLink0(Waypoint* w);
    // 0, or -1 for an index outside 0..3.
    virtual int SetLink(int index, Waypoint* w);
    // NULL for an empty link or an index outside 0..3.
    Waypoint* GetLink(int index) const;

    float mSize = 0;
    int32_t mColorIdx = 0;
    float mHeading = 0;
    char mLinkNames[kWaypointLinks][kEntNameSize] = {};
    // Draws no marker.
    int32_t mNull = 0;
    Waypoint* mLinks[kWaypointLinks] = {};

  private:
    void ForgetLinksTo(Ent* e);
};
