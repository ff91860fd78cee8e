// The bookkeeping that every object a device creates shares: the device deletes their OpenGL objects when
// it goes before them, and counts those of the default pool before a Reset.
#pragma once

#include "D3d8.h"

class D3d8Device;

class D3d8Resource
{
  public:
    // A null device makes an untracked part of another resource (a texture level).
    D3d8Resource(D3d8Device* device, D3DPOOL pool, int implicit);
    virtual ~D3d8Resource();
    D3d8Resource(const D3d8Resource&) = delete;
    D3d8Resource& operator=(const D3d8Resource&) = delete;

    // The device is being destroyed with its context current: delete the OpenGL objects.
    virtual void DropGl() = 0;

    D3d8Device* TrackingDevice() const { return mTracker; }
    D3DPOOL Pool() const { return mPool; }
    int Implicit() const { return mImplicit; }
    void Orphan() { mTracker = nullptr; }

  private:
    D3d8Device* mTracker;
    D3DPOOL mPool;
    int mImplicit; // created by the device itself (back buffer, automatic depth buffer)
};
