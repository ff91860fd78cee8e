// A tiny Cal3D set in Cal3D's XML forms: a root bone and a "headx" bone one unit above it, one mesh of two
// submeshes (a quad on the root at z 0.5 facing +z, a triangle on the head), cycles that turn the head
// either way, and a material whose map names a texture that does not exist.
#pragma once

#include <cmath>
#include <sstream>
#include <string>

namespace modeltest
{
inline constexpr float kHalfTurn = 3.14159265f;

inline std::string Vertex(int id, float x, float y, float z, int bone)
{
    std::ostringstream s;
    s << "<VERTEX ID=\"" << id << "\" NUMINFLUENCES=\"1\"><POS>" << x << " " << y << " " << z
      << "</POS><NORM>0 0 1</NORM><TEXCOORD>0 0</TEXCOORD><INFLUENCE ID=\"" << bone
      << "\">1</INFLUENCE></VERTEX>";
    return s.str();
}

// A track that holds the head turned by angle about x for the whole second.
inline std::string HeadTurn(float angle)
{
    std::ostringstream s;
    float sn = std::sin(angle / 2), c = std::cos(angle / 2);
    s << "<ANIMATION VERSION=\"1100\" DURATION=\"1\" NUMTRACKS=\"1\"><TRACK BONEID=\"1\" NUMKEYFRAMES=\"2\">";
    for (int t = 0; t < 2; ++t)
        s << "<KEYFRAME TIME=\"" << t << "\"><TRANSLATION>0 0 1</TRANSLATION><ROTATION>" << sn << " 0 0 " << c
          << "</ROTATION></KEYFRAME>";
    s << "</TRACK></ANIMATION>";
    return s.str();
}

inline const char kSkeleton[] =
    "<SKELETON VERSION=\"1100\" NUMBONES=\"2\">"
    "<BONE ID=\"0\" NAME=\"root\" NUMCHILDS=\"1\"><TRANSLATION>0 0 0</TRANSLATION><ROTATION>0 0 0 "
    "1</ROTATION>"
    "<LOCALTRANSLATION>0 0 0</LOCALTRANSLATION><LOCALROTATION>0 0 0 1</LOCALROTATION><PARENTID>-1</PARENTID>"
    "<CHILDID>1</CHILDID></BONE>"
    "<BONE ID=\"1\" NAME=\"headx\" NUMCHILDS=\"0\"><TRANSLATION>0 0 1</TRANSLATION><ROTATION>0 0 0 "
    "1</ROTATION>"
    "<LOCALTRANSLATION>0 0 -1</LOCALTRANSLATION><LOCALROTATION>0 0 0 1</LOCALROTATION>"
    "<PARENTID>0</PARENTID></BONE></SKELETON>";

inline const char kMaterial[] = "<MATERIAL VERSION=\"1100\" NUMMAPS=\"1\"><AMBIENT>255 255 255 255</AMBIENT>"
                                "<DIFFUSE>200 100 50 255</DIFFUSE><SPECULAR>0 0 0 255</SPECULAR>"
                                "<SHININESS>0</SHININESS><MAP>Missing.tga</MAP></MATERIAL>";

inline std::string Mesh()
{
    std::string m = "<MESH VERSION=\"1100\" NUMSUBMESH=\"2\">";
    m += "<SUBMESH NUMVERTICES=\"4\" NUMFACES=\"2\" MATERIAL=\"0\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
         "NUMTEXCOORDS=\"1\">";
    m += Vertex(0, 1, 1, 0.5f, 0) + Vertex(1, 2, 1, 0.5f, 0) + Vertex(2, 2, 2, 0.5f, 0) +
         Vertex(3, 1, 2, 0.5f, 0);
    m += "<FACE VERTEXID=\"0 1 2\" /><FACE VERTEXID=\"0 2 3\" /></SUBMESH>";
    m += "<SUBMESH NUMVERTICES=\"3\" NUMFACES=\"1\" MATERIAL=\"0\" NUMLODSTEPS=\"0\" NUMSPRINGS=\"0\" "
         "NUMTEXCOORDS=\"1\">";
    m += Vertex(0, 1, 1, 2, 1) + Vertex(1, 2, 1, 2, 1) + Vertex(2, 1, 3, 2, 1);
    m += "<FACE VERTEXID=\"0 1 2\" /></SUBMESH></MESH>";
    return m;
}

inline std::string SetIni(const std::string& skeleton)
{
    return "[General]\nscale=2.5\nfarCullAnim=50\nskeleton=" + skeleton +
           "\nnumMeshes=1\nmesh00=Head.xmf\nnumAnimations=3\nanimation00=Up.xaf\nanimation01=Down.xaf\n"
           "animation02=Missing.xaf\nnumMaterials=1\nmaterial00=Head.xrf\n";
}

} // namespace modeltest
