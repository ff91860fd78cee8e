/*
 * Draws a picture into the window through a gamma ramp, with a shader that looks each colour
 * channel up in a 256 x 1 texture. Init builds the program and needs a current OpenGL context;
 * SetRamp only stores a ramp, and Draw uploads it when it next runs. mUploaded links them: Init
 * and SetRamp clear it and Upload sets it, so an unchanged ramp is sent just once.
 */
#include "D3d8GammaPass.h"

#include "D3d8Log.h"

#include <cstdint>

namespace
{
constexpr int kRampEntries = 256;

// Positions arrive in normalised device coordinates, so the current matrices play no part and need
// not be saved.
const char* const kVertexShader = "#version 120\n"
                                  "varying vec2 uv;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    uv = gl_MultiTexCoord0.xy;\n"
                                  "    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);\n"
                                  "}\n";

// Each channel's 8-bit level picks the ramp entry of that level, as the display's lookup would.
const char* const kFragmentShader = "#version 120\n"
                                    "uniform sampler2D picture;\n"
                                    "uniform sampler2D lookup;\n"
                                    "varying vec2 uv;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    vec3 level = floor(texture2D(picture, uv).rgb * 255.0 + 0.5);\n"
                                    "    vec3 at = (level + 0.5) / 256.0;\n"
                                    "    gl_FragColor = vec4(texture2D(lookup, vec2(at.r, 0.5)).r,\n"
                                    "                        texture2D(lookup, vec2(at.g, 0.5)).g,\n"
                                    "                        texture2D(lookup, vec2(at.b, 0.5)).b, 1.0);\n"
                                    "}\n";

// Returns 0 after logging the compiler's message and deleting the shader, so a failure leaves the
// caller nothing to free.
GLuint CompileShader(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    // Zero-filled and passed one byte short, so the text is terminated whatever the driver writes.
    char info[512] = {};
    glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
    D3d8Log("d3d8: the gamma pass shader does not compile: %s\n", info);
    glDeleteShader(shader);
    return 0;
}

// Takes over both shaders, whether or not linking succeeds, so the caller must not delete them
// again.
GLuint LinkProgram(GLuint vertex, GLuint fragment)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; OpenGL frees them along with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    D3d8Log("d3d8: the gamma pass shaders do not link\n");
    glDeleteProgram(program);
    return 0;
}

// Maps window pixels to -1..1: at width 640, x = 160 gives 320 / 640 - 1 = -0.5. The width must
// not be 0, which Draw ensures.
float NdcX(LONG x, int width)
{
    return 2.0f * (float)x / (float)width - 1.0f;
}

// Flipped, because window rows count downwards: y = 0 gives 1 and y = height gives -1.
float NdcY(LONG y, int height)
{
    return 1.0f - 2.0f * (float)y / (float)height;
}
} // namespace

int D3d8GammaRampIsIdentity(const D3DGAMMARAMP& ramp)
{
    for (int i = 0; i < kRampEntries; ++i)
    {
        // 65535 / 255 is exactly 257, so level 128 must hold 32896 and level 255 must hold 65535.
        // A single entry that differs makes the ramp count as a real one.
        WORD v = (WORD)(i * 65535 / 255);
        if (ramp.red[i] != v || ramp.green[i] != v || ramp.blue[i] != v)
            return 0;
    }
    return 1;
}

// Returns 0 when ready and -1 on failure, with no shader or program left behind. It overwrites the
// handles, so Shutdown has to come before a second call.
int D3d8GammaPass::Init()
{
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = vertex ? CompileShader(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    if (!fragment)
    {
        if (vertex)
            glDeleteShader(vertex);
        return -1;
    }
    mProgram = LinkProgram(vertex, fragment);
    if (!mProgram)
        return -1;
    // Locations belong to one linked program, so they are fetched again whenever it is rebuilt.
    mPictureUniform = glGetUniformLocation(mProgram, "picture");
    mLookupUniform = glGetUniformLocation(mProgram, "lookup");
    glGenTextures(1, &mLookup);
    mReady = 1;
    // The new texture has no contents yet, even if a ramp was set earlier.
    mUploaded = 0;
    return 0;
}

void D3d8GammaPass::Shutdown()
{
    if (mProgram)
        glDeleteProgram(mProgram);
    if (mLookup)
        glDeleteTextures(1, &mLookup);
    // Cleared handles make a repeated call harmless. The stored ramp stays, and a later Init has
    // it uploaded again.
    mProgram = mLookup = 0;
    mReady = 0;
}

// Makes no OpenGL call, so a ramp can be set before Init or with no context current. The identity
// test runs here, once per ramp, instead of on each draw.
void D3d8GammaPass::SetRamp(const D3DGAMMARAMP& ramp)
{
    mRamp = ramp;
    mIdentity = D3d8GammaRampIsIdentity(ramp);
    mUploaded = 0;
}

// Works on the active texture unit and changes unpack settings; Draw selects the unit beforehand
// and restores the settings afterwards.
void D3d8GammaPass::Upload()
{
    uint16_t texels[kRampEntries * 3];
    for (int i = 0; i < kRampEntries; ++i)
    {
        texels[i * 3 + 0] = mRamp.red[i];
        texels[i * 3 + 1] = mRamp.green[i];
        texels[i * 3 + 2] = mRamp.blue[i];
    }
    glBindTexture(GL_TEXTURE_2D, mLookup);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Sixteen bits per channel are requested because ramp entries are 16-bit; 8 would merge
    // neighbouring values.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, kRampEntries, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, texels);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete. Nearest also keeps neighbouring entries from blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    mUploaded = 1;
}

void D3d8GammaPass::Draw(GLuint picture, int pictureWidth, int pictureHeight, const RECT& src,
                         const RECT& dst, int windowWidth, int windowHeight)
{
    // The sizes are divisors further down, so zero has to be turned away here.
    if (!Active() || pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return;
    // glPushAttrib covers neither the current program nor the unpack settings, so these are saved
    // by hand.
    GLint program = 0, unpackAlignment = 4, unpackRowLength = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
    // Texture bindings and the active unit, enables, viewport, scissor, blending, masks, polygon mode.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Unit 1 is selected before Upload so that the ramp is bound there; unit 0 comes last because
    // the filter calls below must reach the picture.
    glActiveTexture(GL_TEXTURE1);
    if (!mUploaded)
        Upload();
    glBindTexture(GL_TEXTURE_2D, mLookup);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    // Equal sizes copy pixel for pixel with nearest filtering; a stretched picture is smoothed,
    // and the shader then rounds the blend to a level.
    int same = src.right - src.left == dst.right - dst.left && src.bottom - src.top == dst.bottom - dst.top;
    GLint filter = same ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Any of these, if left on by the caller's drawing, could discard or recolour parts of the
    // picture.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, windowWidth, windowHeight);
    glUseProgram(mProgram);
    // Samplers take unit numbers, not texture names, and glUniform1i acts on the current program,
    // so glUseProgram has to come first.
    glUniform1i(mPictureUniform, 0);
    glUniform1i(mLookupUniform, 1);
    float u0 = (float)src.left / (float)pictureWidth, u1 = (float)src.right / (float)pictureWidth;
    // No flip here: the texture's first row is taken as the picture's top and is paired with y0,
    // the upper edge.
    float v0 = (float)src.top / (float)pictureHeight, v1 = (float)src.bottom / (float)pictureHeight;
    float x0 = NdcX(dst.left, windowWidth), x1 = NdcX(dst.right, windowWidth);
    float y0 = NdcY(dst.top, windowHeight), y1 = NdcY(dst.bottom, windowHeight);
    // Strip order is top left, bottom left, top right, bottom right, so the two triangles share
    // the diagonal.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(u0, v0);
    glVertex2f(x0, y0);
    glTexCoord2f(u0, v1);
    glVertex2f(x0, y1);
    glTexCoord2f(u1, v0);
    glVertex2f(x1, y0);
    glTexCoord2f(u1, v1);
    glVertex2f(x1, y1);
    glEnd();
    glUseProgram((GLuint)program);
    glPopAttrib();
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
}
