/*
 * Translates Direct3D 8 lights, material and vertex-colour sources into OpenGL's fixed-function
 * state. The send functions write straight to the current context and keep nothing, so a change
 * takes effect only when the structure is sent again. D3d8ColorMaterialMode merely works out a
 * mode and leaves setting it to the caller.
 */
#include "D3d8Lighting.h"

#include <cmath>
#include <numbers>

namespace
{
// The largest shininess and spot exponent OpenGL accepts; a larger value raises an error and
// leaves the old setting in force.
constexpr float kMaxShininess = 128.0f;
constexpr float kMaxSpotExponent = 128.0f;

void Colour(GLenum light, GLenum name, const D3DCOLORVALUE& c)
{
    float v[4] = {c.r, c.g, c.b, c.a};
    glLightfv(light, name, v);
}

// OpenGL's spot light has one cone with an exponent; the exponent is chosen so that the light is at half
// strength halfway between Direct3D's inner and outer cones.
float SpotExponent(const D3DLIGHT8& l)
{
    // Theta and Phi are full cone angles, so a quarter of their sum is the half-angle midway
    // between the cones. With Theta 0.5 and Phi 1.0 it is 0.375, the cosine is about 0.9305, and
    // the exponent becomes ln 0.5 / ln 0.9305, about 9.6.
    float mid = (l.Theta + l.Phi) * 0.25f;
    float c = cosf(mid);
    // A cosine near 1 would make the logarithm almost 0 and the quotient explode, and one of 0 or
    // less has no usable logarithm. Exponent 0 gives even light across the cone.
    if (c >= 0.9999f || c <= 0.0f || l.Falloff <= 0.0f)
        return 0.0f;
    float e = logf(0.5f) / logf(c);
    return e < kMaxSpotExponent ? e : kMaxSpotExponent;
}

// The order is the priority when several terms want the vertex colour: with diffuse and specular
// both set, only diffuse follows it.
GLenum SourceMode(DWORD ambient, DWORD diffuse, DWORD specular, DWORD emissive)
{
    if (diffuse && ambient)
        return GL_AMBIENT_AND_DIFFUSE;
    if (diffuse)
        return GL_DIFFUSE;
    if (ambient)
        return GL_AMBIENT;
    if (emissive)
        return GL_EMISSION;
    if (specular)
        return GL_SPECULAR;
    return 0;
}
} // namespace

// Unpacks 0xAARRGGBB into red, green, blue, alpha: 0x80FF0000 gives 1, 0, 0 and about 0.502.
void D3d8ColorToFloats(D3DCOLOR c, float out[4])
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

void D3d8LightSend(int index, const D3DLIGHT8& l)
{
    GLenum light = GL_LIGHT0 + index;
    Colour(light, GL_AMBIENT, l.Ambient);
    Colour(light, GL_DIFFUSE, l.Diffuse);
    Colour(light, GL_SPECULAR, l.Specular);
    if (l.Type == D3DLIGHT_DIRECTIONAL)
    {
        // Direct3D stores the way the light travels, OpenGL the way towards the light, hence the
        // minus signs. The fourth component 0 marks it as directional.
        float dir[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
        glLightfv(light, GL_POSITION, dir);
        // A cutoff of 180 means no cone. It is set here, with the attenuation, because the slot
        // may still hold values from an earlier spot or point light.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        return;
    }
    float pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
    glLightfv(light, GL_POSITION, pos);
    // With all three factors 0 OpenGL would divide by zero; a constant of 1 leaves the light at
    // full strength.
    int noAttenuation = l.Attenuation0 == 0.0f && l.Attenuation1 == 0.0f && l.Attenuation2 == 0.0f;
    glLightf(light, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.Attenuation0);
    glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
    glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
    if (l.Type != D3DLIGHT_SPOT)
    {
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        return;
    }
    float dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
    float cutoff = l.Phi * 0.5f * 180.0f / std::numbers::pi_v<float>;
    glLightfv(light, GL_SPOT_DIRECTION, dir);
    // OpenGL takes a half-angle in degrees, 0 to 90 (or the special 180). Phi 1.0 gives about
    // 28.6.
    glLightf(light, GL_SPOT_CUTOFF, cutoff < 90.0f ? (cutoff > 0.0f ? cutoff : 0.0f) : 90.0f);
    glLightf(light, GL_SPOT_EXPONENT, SpotExponent(l));
}

void D3d8MaterialSend(const D3DMATERIAL8& m, int specularOn)
{
    float ambient[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
    float diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
    // Black specular switches the highlight off without touching other state.
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (specularOn)
        specular[0] = m.Specular.r, specular[1] = m.Specular.g, specular[2] = m.Specular.b;
    float emissive[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
    float power = m.Power < 0.0f ? 0.0f : (m.Power > kMaxShininess ? kMaxShininess : m.Power);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, power);
}

GLenum D3d8ColorMaterialMode(const DWORD* rs, const D3d8VertexLayout& layout)
{
    if (!rs[D3DRS_COLORVERTEX] || layout.diffuse < 0)
        return 0;
    auto fromDiffuse = [&](DWORD source) { return rs[source] == D3DMCS_COLOR1 ? 1u : 0u; };
    // Specular counts only while it is enabled; otherwise the vertex colour would replace the
    // black that D3d8MaterialSend sends.
    DWORD specular = fromDiffuse(D3DRS_SPECULARMATERIALSOURCE) && rs[D3DRS_SPECULARENABLE];
    return SourceMode(fromDiffuse(D3DRS_AMBIENTMATERIALSOURCE), fromDiffuse(D3DRS_DIFFUSEMATERIALSOURCE),
                      specular, fromDiffuse(D3DRS_EMISSIVEMATERIALSOURCE));
}
