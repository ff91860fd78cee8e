// Ready-made geometry for markers, debug views and the sky: the basic shapes the game builds at start-up and
// the round shapes the application builds with its window. Each lives in static buffers of the shared
// format (white vertices) and draws with whatever states and world matrix are current.
#pragma once

struct D3dVertexBuffer;
struct D3dIndexBuffer;

enum I3dShapeId
{
    I3D_SHAPE_SPHERE,
    I3D_SHAPE_CONE,
    I3D_SHAPE_CYLINDER,
    I3D_SHAPE_ARROW,
    I3D_SHAPE_CUBE,
    I3D_SHAPE_WIRE_CUBE,
    I3D_SHAPE_BASIC_COUNT,
    I3D_SHAPE_DOME = I3D_SHAPE_BASIC_COUNT,
    I3D_SHAPE_SPHERE_FINE,
    I3D_SHAPE_COUNT,
};

struct I3dShape
{
    D3dVertexBuffer* vb;
    D3dIndexBuffer* ib; // NULL for the cone, which draws as a fan
    int vertexCount;
    int indexCount;
    int primType; // Direct3D primitive type
    int primCount;
};

constexpr int I3D_SPHERE_STACKS = 8;
constexpr int I3D_SPHERE_SLICES = 16;
constexpr int I3D_SHAPE_SEGMENTS = 32; // cone, disc and cylinder
constexpr int I3D_DOME_RINGS = 6;
constexpr int I3D_DOME_SLICES = 24;
constexpr int I3D_FINE_SPHERE_STACKS = 12;
constexpr int I3D_FINE_SPHERE_SLICES = 24;

// Builds the basic shapes when they do not exist (the reference count becomes 1); a second call changes
// nothing. 0, or -1 when a buffer could not be made (nothing is left built).
int I3dShapesCreate();
// Count - 1; at 0 the basic shapes and the disc ring are freed. 0.
int I3dShapesRelease();

// 0, or -1 when they exist already or a buffer could not be made.
int I3dRoundShapesCreate();
// 0, or -1 when they do not exist.
int I3dRoundShapesRelease();

// The shape's buffers and counts, or NULL while it is not built.
const I3dShape* I3dGetShape(int id);

// Each 0, or -1 when the shape is not built or the draw fails.
int I3dDrawSphere();
// The upper half of the sphere: its first half of the triangles.
int I3dDrawHemisphere();
int I3dDrawCone();
int I3dDrawCylinder();
int I3dDrawArrow();
int I3dDrawCube();
int I3dDrawWireCube();
int I3dDrawDome();
int I3dDrawSphereFine();
// A flat unit disc in the x-z plane through the shared dynamic buffer: the centre in one packed ARGB
// colour, the rim in the other, as a fan.
int I3dDrawDisc(unsigned centreArgb, unsigned rimArgb);
