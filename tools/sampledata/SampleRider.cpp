#include "SampleRider.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The rider sits with the seat at the origin, up +z and facing +y, as the mower turns it.
struct RiderBone
{
    const char* name;
    int parent;
    float at[3]; // relative to the parent
};

enum RiderBoneId
{
    BONE_PELVIS = 0,
    BONE_SPINE = 1,
    BONE_HEAD = 2,
    BONE_ARM_L = 3,
    BONE_ARM_R = 4,
    BONE_LEGS = 5,
    BONE_COUNT = 6,
};

const RiderBone kBones[BONE_COUNT] = {
    {"pelvis", -1, {0, 0, 0}},
    {"spine", BONE_PELVIS, {0, 0, 0.1f}},
    {"headx", BONE_SPINE, {0, 0, 0.55f}},
    {"armL", BONE_SPINE, {0.2f, 0, 0.4f}},
    {"armR", BONE_SPINE, {-0.2f, 0, 0.4f}},
    {"legs", BONE_PELVIS, {0, 0, 0}},
};

struct RiderBox
{
    int bone;
    float centre[3];
    float half[3];
};

const RiderBox kBoxes[] = {
    {BONE_SPINE, {0, 0, 0.35f}, {0.18f, 0.11f, 0.25f}},       // torso
    {BONE_HEAD, {0, 0.02f, 0.78f}, {0.1f, 0.11f, 0.12f}},     // head
    {BONE_ARM_L, {0.22f, 0.18f, 0.3f}, {0.05f, 0.2f, 0.15f}}, // arms reach down for the wheel
    {BONE_ARM_R, {-0.22f, 0.18f, 0.3f}, {0.05f, 0.2f, 0.15f}},
    {BONE_ARM_L, {0.22f, 0.42f, 0.12f}, {0.05f, 0.05f, 0.05f}}, // hands
    {BONE_ARM_R, {-0.22f, 0.42f, 0.12f}, {0.05f, 0.05f, 0.05f}},
    {BONE_LEGS, {0.1f, 0.22f, 0.0f}, {0.07f, 0.22f, 0.07f}}, // thighs
    {BONE_LEGS, {-0.1f, 0.22f, 0.0f}, {0.07f, 0.22f, 0.07f}},
    {BONE_LEGS, {0.1f, 0.42f, -0.22f}, {0.06f, 0.06f, 0.22f}}, // shins
    {BONE_LEGS, {-0.1f, 0.42f, -0.22f}, {0.06f, 0.06f, 0.22f}},
    {BONE_LEGS, {0.1f, 0.5f, -0.42f}, {0.06f, 0.1f, 0.04f}}, // feet
    {BONE_LEGS, {-0.1f, 0.5f, -0.42f}, {0.06f, 0.1f, 0.04f}},
};
constexpr int kBoxCount = sizeof(kBoxes) / sizeof(kBoxes[0]);

// One bone turned about an axis through keyframes of (time, angle).
struct RiderTurn
{
    int bone;
    float axis[3];
    float keys[3][2];
};

struct RiderAnimation
{
    float duration;
    RiderTurn turns[2];
    int numTurns;
};

// Numbered as the mower and the profile screen ask for them: 0 idle, 1 and 2 lean right and left, 3 and
// 4 lean forward and back, 5 and 6 impacts, 9 and 10 the profile screen's idles, 12 the developer's wave.
const RiderAnimation kAnimations[kSampleRiderAnimations] = {
    {2, {{BONE_SPINE, {0, 1, 0}, {{0, 0.03f}, {1, -0.03f}, {2, 0.03f}}}}, 1},
    {1, {{BONE_SPINE, {0, 1, 0}, {{0, 0.45f}, {0.5f, 0.45f}, {1, 0.45f}}}}, 1},
    {1, {{BONE_SPINE, {0, 1, 0}, {{0, -0.45f}, {0.5f, -0.45f}, {1, -0.45f}}}}, 1},
    {1, {{BONE_SPINE, {1, 0, 0}, {{0, 0.4f}, {0.5f, 0.4f}, {1, 0.4f}}}}, 1},
    {1, {{BONE_SPINE, {1, 0, 0}, {{0, -0.3f}, {0.5f, -0.3f}, {1, -0.3f}}}}, 1},
    {0.6f,
     {{BONE_SPINE, {0, 1, 0}, {{0, 0}, {0.2f, 0.5f}, {0.6f, 0}}},
      {BONE_HEAD, {1, 0, 0}, {{0, 0}, {0.15f, 0.4f}, {0.6f, 0}}}},
     2},
    {0.6f,
     {{BONE_SPINE, {0, 1, 0}, {{0, 0}, {0.2f, -0.5f}, {0.6f, 0}}},
      {BONE_HEAD, {1, 0, 0}, {{0, 0}, {0.15f, -0.4f}, {0.6f, 0}}}},
     2},
    {2, {{BONE_HEAD, {0, 0, 1}, {{0, 0}, {1, 0.2f}, {2, 0}}}}, 1},
    {2, {{BONE_HEAD, {0, 0, 1}, {{0, 0}, {1, -0.2f}, {2, 0}}}}, 1},
    {3, {{BONE_HEAD, {0, 0, 1}, {{0, -0.4f}, {1.5f, 0.4f}, {3, -0.4f}}}}, 1},
    {2,
     {{BONE_ARM_L, {1, 0, 0}, {{0, 0}, {1, -1.2f}, {2, 0}}},
      {BONE_SPINE, {0, 1, 0}, {{0, 0}, {1, 0.1f}, {2, 0}}}},
     2},
    {2, {{BONE_SPINE, {1, 0, 0}, {{0, 0}, {1, 0.1f}, {2, 0}}}}, 1},
    {1,
     {{BONE_ARM_L, {1, 0, 0}, {{0, 0}, {0.5f, -2.0f}, {1, 0}}},
      {BONE_ARM_R, {1, 0, 0}, {{0, -2.0f}, {0.5f, 0}, {1, -2.0f}}}},
     2},
};

void Absolute(int bone, float out[3])
{
    out[0] = out[1] = out[2] = 0;
    for (int b = bone; b >= 0; b = kBones[b].parent)
        for (int i = 0; i < 3; ++i)
            out[i] += kBones[b].at[i];
}

std::string Skeleton()
{
    std::ostringstream s;
    s << "<SKELETON VERSION=\"1100\" NUMBONES=\"" << BONE_COUNT << "\">\n";
    for (int b = 0; b < BONE_COUNT; ++b)
    {
        std::vector<int> children;
        for (int c = 0; c < BONE_COUNT; ++c)
            if (kBones[c].parent == b)
                children.push_back(c);
        float abs[3];
        Absolute(b, abs);
        const float* t = kBones[b].at;
        s << "  <BONE ID=\"" << b << "\" NAME=\"" << kBones[b].name << "\" NUMCHILDS=\"" << children.size()
          << "\">\n    <TRANSLATION>" << t[0] << " " << t[1] << " " << t[2]
          << "</TRANSLATION>\n    <ROTATION>0 0 0 1</ROTATION>\n    <LOCALTRANSLATION>" << -abs[0] << " "
          << -abs[1] << " " << -abs[2] << "</LOCALTRANSLATION>\n    <LOCALROTATION>0 0 0 1</LOCALROTATION>\n"
          << "    <PARENTID>" << kBones[b].parent << "</PARENTID>\n";
        for (int c : children)
            s << "    <CHILDID>" << c << "</CHILDID>\n";
        s << "  </BONE>\n";
    }
    s << "</SKELETON>\n";
    return s.str();
}

// Four corners of each face of the box, with the face's normal and uv 0..1.
void WriteBox(std::ostringstream& s, const RiderBox& box, int* vertex, std::ostringstream& faces)
{
    static const int kAxes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
    for (int f = 0; f < 6; ++f)
    {
        const int n = kAxes[f][2], u = kAxes[f][0], v = kAxes[f][1];
        const float sign = (f % 2) ? -1.0f : 1.0f;
        static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int c = 0; c < 4; ++c)
        {
            float p[3], normal[3] = {0, 0, 0};
            p[n] = box.centre[n] + sign * box.half[n];
            p[u] = box.centre[u] + kCorners[c][0] * box.half[u] * sign;
            p[v] = box.centre[v] + kCorners[c][1] * box.half[v];
            normal[n] = sign;
            s << "    <VERTEX ID=\"" << *vertex + c << "\" NUMINFLUENCES=\"1\">\n      <POS>" << p[0] << " "
              << p[1] << " " << p[2] << "</POS>\n      <NORM>" << normal[0] << " " << normal[1] << " "
              << normal[2] << "</NORM>\n      <TEXCOORD>" << (kCorners[c][0] + 1) / 2 << " "
              << (1 - kCorners[c][1]) / 2 << "</TEXCOORD>\n      <INFLUENCE ID=\"" << box.bone
              << "\">1</INFLUENCE>\n    </VERTEX>\n";
        }
        // Clockwise seen from outside (left-handed), as the device's front faces are.
        faces << "    <FACE VERTEXID=\"" << *vertex << " " << *vertex + 1 << " " << *vertex + 2 << "\" />\n"
              << "    <FACE VERTEXID=\"" << *vertex << " " << *vertex + 2 << " " << *vertex + 3 << "\" />\n";
        *vertex += 4;
    }
}

std::string Mesh()
{
    std::ostringstream s, faces;
    s << "<MESH VERSION=\"1100\" NUMSUBMESH=\"1\">\n  <SUBMESH NUMVERTICES=\"" << kSampleRiderVertices
      << "\" NUMFACES=\"" << kBoxCount * 12
      << "\" MATERIAL=\"0\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" NUMTEXCOORDS=\"1\">\n";
    int vertex = 0;
    for (const RiderBox& box : kBoxes)
        WriteBox(s, box, &vertex, faces);
    s << faces.str() << "  </SUBMESH>\n</MESH>\n";
    return s.str();
}

std::string Animation(const RiderAnimation& a)
{
    std::ostringstream s;
    s << "<ANIMATION VERSION=\"1100\" DURATION=\"" << a.duration << "\" NUMTRACKS=\"" << a.numTurns
      << "\">\n";
    for (int t = 0; t < a.numTurns; ++t)
    {
        const RiderTurn& turn = a.turns[t];
        const float* at = kBones[turn.bone].at;
        s << "  <TRACK BONEID=\"" << turn.bone << "\" NUMKEYFRAMES=\"3\">\n";
        for (const auto& key : turn.keys)
        {
            float sn = std::sin(key[1] / 2), c = std::cos(key[1] / 2);
            s << "    <KEYFRAME TIME=\"" << key[0] << "\">\n      <TRANSLATION>" << at[0] << " " << at[1]
              << " " << at[2] << "</TRANSLATION>\n      <ROTATION>" << turn.axis[0] * sn << " "
              << turn.axis[1] * sn << " " << turn.axis[2] * sn << " " << c
              << "</ROTATION>\n    </KEYFRAME>\n";
        }
        s << "  </TRACK>\n";
    }
    s << "</ANIMATION>\n";
    return s.str();
}

std::string Material()
{
    return std::string("<MATERIAL VERSION=\"1100\" NUMMAPS=\"1\">\n  <AMBIENT>255 255 255 255</AMBIENT>\n"
                       "  <DIFFUSE>255 255 255 255</DIFFUSE>\n  <SPECULAR>60 60 60 255</SPECULAR>\n"
                       "  <SHININESS>10</SHININESS>\n  <MAP>") +
           kSampleRiderTexture + "</MAP>\n</MATERIAL>\n";
}

std::string AnimationFile(int i)
{
    char name[32];
    snprintf(name, sizeof name, "RiderAnim%02i.xaf", i);
    return name;
}

std::string Ini()
{
    std::ostringstream s;
    s << "[General]\nscale=1.0\nfarCull=140\nfarCullAnim=80\nskeleton=Rider.xsf\nnumMeshes=1\n"
         "mesh00=Rider.xmf\nnumAnimations="
      << kSampleRiderAnimations << "\n";
    for (int i = 0; i < kSampleRiderAnimations; ++i)
    {
        char key[32];
        snprintf(key, sizeof key, "animation%02i", i);
        s << key << "=" << AnimationFile(i) << "\n";
    }
    s << "numMaterials=1\nmaterial00=Rider.xrf\n";
    return s.str();
}

int WriteText(const std::string& path, const std::string& text, std::string* error)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (out)
        return 0;
    *error = "cannot write " + path;
    return -1;
}
} // namespace

int SampleRiderWrite(const std::string& folder, std::string* error)
{
    if (WriteText(folder + "Rider.ini", Ini(), error) != 0 ||
        WriteText(folder + "Rider.xsf", Skeleton(), error) ||
        WriteText(folder + "Rider.xmf", Mesh(), error) != 0 ||
        WriteText(folder + "Rider.xrf", Material(), error))
        return -1;
    for (int i = 0; i < kSampleRiderAnimations; ++i)
        if (WriteText(folder + AnimationFile(i), Animation(kAnimations[i]), error) != 0)
            return -1;
    return 0;
}
