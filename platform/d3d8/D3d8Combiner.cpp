/*
 * Translates the colour and alpha operations of one Direct3D texture stage into OpenGL combiner
 * settings. D3d8CombineBuild runs BuildChannel once for colour and once for alpha, then turns the
 * argument flags into operands and fills a plain D3d8CombineGl. That value can be compared with
 * D3d8CombineEqual and sent to the active texture unit with D3d8CombineApply. Building and
 * comparing make no GL calls; applying needs a current context.
 */
#include "D3d8Combiner.h"

#include <cstring>

namespace
{
GLint Source(DWORD arg, int stage)
{
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_CURRENT:
        // Stage 0 has no earlier result, so the current colour there is the interpolated vertex
        // colour.
        return stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default: // diffuse; specular has no combiner source and reads as the diffuse colour
        return GL_PRIMARY_COLOR;
    }
}

GLint ColourOperand(DWORD arg)
{
    // The two modifier bits are independent, which gives four operands: colour or replicated
    // alpha, plain or one minus it.
    int complement = (arg & D3DTA_COMPLEMENT) != 0, alpha = (arg & D3DTA_ALPHAREPLICATE) != 0;
    if (alpha)
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

GLint AlphaOperand(DWORD arg)
{
    return (arg & D3DTA_COMPLEMENT) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
}

// One half of a stage before operands are chosen. args keeps the Direct3D flags beside each
// source, because the complement and replicate bits are needed later.
struct Channel
{
    GLint mode;
    GLint source[3];
    DWORD args[3];
    GLfloat scale;
};

// The blend factor of the BLEND*ALPHA operations as a third argument.
DWORD BlendArg(DWORD op, GLint* source, int stage)
{
    switch (op)
    {
    case D3DTOP_BLENDDIFFUSEALPHA:
        *source = GL_PRIMARY_COLOR;
        break;
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM:
        *source = GL_TEXTURE;
        break;
    case D3DTOP_BLENDFACTORALPHA:
        *source = GL_CONSTANT;
        break;
    default:
        *source = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
        break;
    }
    return D3DTA_ALPHAREPLICATE;
}

Channel BuildChannel(DWORD op, DWORD arg1, DWORD arg2, int stage, int alpha)
{
    // Starts as a plain product of the two arguments, which is why MODULATE has no case below. The
    // third source matters to GL_INTERPOLATE alone.
    Channel c = {GL_MODULATE, {Source(arg1, stage), Source(arg2, stage), GL_CONSTANT}, {arg1, arg2, 0}, 1.0f};
    switch (op)
    {
    case D3DTOP_DISABLE:
        c.mode = GL_REPLACE;
        // A disabled channel replaces its result with the incoming one, so the value passes
        // through unchanged.
        c.source[0] = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
        c.args[0] = 0;
        break;
    case D3DTOP_SELECTARG1:
        c.mode = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        c.mode = GL_REPLACE;
        // GL_REPLACE reads source 0, so argument 2 moves there together with its flags.
        c.source[0] = c.source[1];
        c.args[0] = c.args[1];
        break;
    case D3DTOP_MODULATE2X:
        // The product is formed first and scaled after: 0.5 * 0.5 * 2 gives 0.5.
        c.scale = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        c.scale = 4.0f;
        break;
    case D3DTOP_ADD:
    case D3DTOP_ADDSMOOTH:
        c.mode = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        c.mode = GL_ADD_SIGNED;
        break;
    case D3DTOP_ADDSIGNED2X:
        c.mode = GL_ADD_SIGNED;
        c.scale = 2.0f;
        break;
    case D3DTOP_SUBTRACT:
        c.mode = GL_SUBTRACT;
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM:
    case D3DTOP_BLENDCURRENTALPHA:
        // GL computes arg0 * arg2 + arg1 * (1 - arg2), so a factor of 1 selects argument 1 and a
        // factor of 0 argument 2.
        c.mode = GL_INTERPOLATE;
        c.args[2] = BlendArg(op, &c.source[2], stage);
        break;
    case D3DTOP_DOTPRODUCT3:
        // The colour result goes to all four channels; the alpha combiner has no dot product.
        c.mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
        break;
    default:
        break;
    }
    return c;
}
} // namespace

void D3d8CombineBuild(const DWORD* ss, int stage, D3d8CombineGl* out)
{
    // Zeroing first gives every byte a known value, which the memcmp in D3d8CombineEqual relies
    // on.
    memset(out, 0, sizeof(*out));
    Channel rgb = BuildChannel(ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2], stage, 0);
    Channel alpha = BuildChannel(ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2], stage, 1);
    out->rgbMode = rgb.mode;
    out->alphaMode = alpha.mode;
    out->rgbScale = rgb.scale;
    out->alphaScale = alpha.scale;
    for (int i = 0; i < 3; ++i)
    {
        out->rgbSource[i] = rgb.source[i];
        // The blend factor is read from the alpha of its source, even in the colour channel.
        out->rgbOperand[i] = i == 2 && rgb.mode == GL_INTERPOLATE ? GL_SRC_ALPHA : ColourOperand(rgb.args[i]);
        out->alphaSource[i] = alpha.source[i];
        out->alphaOperand[i] = AlphaOperand(alpha.args[i]);
    }
}

int D3d8CombineEqual(const D3d8CombineGl& a, const D3d8CombineGl& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

void D3d8CombineApply(const D3d8CombineGl& c)
{
    static const GLenum kRgbSource[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static const GLenum kRgbOperand[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum kAlphaSource[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static const GLenum kAlphaOperand[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, c.rgbMode);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, c.alphaMode);
    // All three slots are written even when the mode reads fewer, so nothing from an earlier
    // environment remains in the unit.
    for (int i = 0; i < 3; ++i)
    {
        glTexEnvi(GL_TEXTURE_ENV, kRgbSource[i], c.rgbSource[i]);
        glTexEnvi(GL_TEXTURE_ENV, kRgbOperand[i], c.rgbOperand[i]);
        glTexEnvi(GL_TEXTURE_ENV, kAlphaSource[i], c.alphaSource[i]);
        glTexEnvi(GL_TEXTURE_ENV, kAlphaOperand[i], c.alphaOperand[i]);
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, c.rgbScale);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, c.alphaScale);
}
