// What a screen steers a spring camera by: its eye, its look-at point and its field of view, each gliding
// toward its target. The camera class lives with the world's cameras; the front end reaches it through
// this, found by entity name.
#pragma once

class SpringSmoother;
class Vec3Spring;

class SpringCameraTargets
{
  public:
    virtual ~SpringCameraTargets() = default;
    virtual Vec3Spring* EyeSpring() = 0;
    virtual Vec3Spring* LookAtSpring() = 0;
    virtual SpringSmoother* FovSpring() = 0;
};
