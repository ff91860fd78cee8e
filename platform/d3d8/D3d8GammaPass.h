// The gamma ramp drawn by the device itself: in a window, and where the display refuses a ramp, Present
// copies the back buffer into the window through a 256-entry lookup of the ramp, so that the picture
// changes as it would on a display that takes the ramp.
#pragma once

#include "D3d8.h"

#include <epoxy/gl.h>

class D3d8GammaPass
{
  public:
    // With the context current. -1 (logged) when the shaders do not build; the pass then stays off.
    int Init();
    void Shutdown();

    // The ramp for the next Draw; an identity ramp turns the pass off.
    void SetRamp(const D3DGAMMARAMP& ramp);
    int Active() const { return mReady && !mIdentity; }

    // Draws rectangle src of the picture texture (pictureWidth x pictureHeight, row 0 at the top) into
    // rectangle dst of the bound draw framebuffer (windowWidth x windowHeight, y down), filtered when the
    // sizes differ. Every OpenGL state it touches is restored.
    void Draw(GLuint picture, int pictureWidth, int pictureHeight, const RECT& src, const RECT& dst,
              int windowWidth, int windowHeight);

  private:
    void Upload();

    GLuint mProgram = 0;
    GLuint mLookup = 0;
    GLint mPictureUniform = -1;
    GLint mLookupUniform = -1;
    int mReady = 0;
    int mIdentity = 1;
    int mUploaded = 0;
    D3DGAMMARAMP mRamp = {};
};

// 1 when every channel of the ramp is i x 65535 / 255 (truncated) at entry i.
int D3d8GammaRampIsIdentity(const D3DGAMMARAMP& ramp);
