// The device and the entity classes the scenery frames need, shared by the scenery draw tests and the
// scenery frame benchmark: a window of the frame's size with the engine's device on it, and the classes
// of the sample tracks' world registered with one data folder.
#pragma once

#include "CloudDome.h"
#include "CullNode2d.h"
#include "D3dBufferBinding.h"
#include "D3dVertexFormat.h"
#include "Dx8Kernel.h"
#include "EntClass.h"
#include "EntNull.h"
#include "Environment.h"
#include "GrassPatch.h"
#include "I3dLight.h"
#include "I3dTexFormat.h"
#include "I3dTexTable.h"
#include "KernelDevice.h"
#include "LocalRain.h"
#include "Particles.h"
#include "SkyBox.h"
#include "SkyDome.h"
#include "Sun.h"
#include "SwitchNode.h"
#include "Terrain2.h"
#include "TestWindow.h"
#include "Tree.h"
#include "Water.h"

namespace scenery
{
// A shown window of a w x h client area with the device, the texture table, the shared buffers and the
// lights on it; NULL when any of them fails.
inline HWND OpenDevice(int w, int h)
{
    HWND hwnd = testwindow::Open("SceneryFrame", "scenery", w, h);
    if (hwnd && kerneldevice::Open(hwnd, w, h) == 0)
        I3dLightCreateTable(I3D_NUM_LIGHTS);
    return hwnd;
}

inline void CloseDevice(HWND hwnd)
{
    kerneldevice::Close(hwnd);
}

// 0, or -1 when a class does not register.
inline int RegisterClasses(const char* folder)
{
    int (*const registers[])(const char*, intptr_t) = {
        EntNull::Register,   SwitchNode::Register,  Particles::Register,  CullNode2d::Register,
        Terrain2::Register,  Environment::Register, SkyDome::Register,    SkyBox::Register,
        CloudDome::Register, LensFlare::Register,   Sun::Register,        Water::Register,
        Tree::Register,      GrassMesh::Register,   GrassPatch::Register, LocalRain::Register,
    };
    for (auto reg : registers)
        if (reg(folder, 0) != 0)
            return -1;
    return 0;
}
} // namespace scenery
