// A window with the kernel's device on it for the tests that draw; skipped without a display.
#pragma once

#include "D3dState.h"
#include "Dx8Kernel.h"
#include "TestRequire.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

constexpr int kKernelTestWidth = 64;
constexpr int kKernelTestHeight = 48;

// Device creation happens in SetUp, and a skip or failed assertion there returns from that
// function only. A derived SetUp must therefore check for both before it uses the device.
class D3dDeviceFixture : public ::testing::Test
{
  protected:
    HWND mHwnd = nullptr;
    std::string mDir;

    void SetUp() override
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        TB_REQUIRE(Win32HasDisplay(), "no display");
        mHwnd = testwindow::Open("D3dKernelTest", "kernel test", kKernelTestWidth, kKernelTestHeight);
        ASSERT_NE(mHwnd, nullptr);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char dir[] = "/tmp/d3dkernelXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
        ASSERT_EQ(D3dInit(), 0);
        ASSERT_EQ(D3dCreateDevice(0, mHwnd, 1, kKernelTestWidth, kKernelTestHeight, D3DFMT_X8R8G8B8,
                                  D3D_DEVICE_LOCKABLE_BACKBUFFER),
                  0);
    }

    void TearDown() override
    {
        // TearDown runs even after SetUp stopped early, hence the checks on the window and
        // directory below. The device goes before the window it was created on.
        D3dShutdown();
        D3dSetClearColor(0.0f, 0.0f, 0.0f);
        D3dSetClearZ(1.0f);
        D3dSetClearStencil(0);
        if (mHwnd)
            DestroyWindow(mHwnd);
        if (!mDir.empty())
            system(("rm -rf " + mDir).c_str());
    }

    std::string Temp(const char* name) const { return mDir + "/" + name; }
    IDirect3DDevice8* Device() const { return D3dScreen.device; }
};
