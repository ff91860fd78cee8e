// Shared pieces of the racing tests: a scratch folder with the debug log in it, and a physics world
// acquired for the test.
#pragma once

#include "PhysConstants.h"
#include "PhysObject.h"
#include "PhysWorld.h"
#include "SlLog.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace racingtest
{
// One second of simulation is 180 of these steps, so Run(60) covers a third of a second.
constexpr float kStep = 1.0f / 180.0f;

// Logs to Debug.txt in a fresh folder for the test's length.
class LogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char dir[] = "/tmp/racingXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        mDir = dir;
        mLog = mDir + "/Debug.txt";
        SlLogSetFile(mLog.c_str());
        SlLogSetMask(-1);
        SlLogSetOutputs(SL_LOG_TO_FILE);
    }

    void TearDown() override
    {
        // Logging is switched off first, so that no later message writes to the file about to be
        // removed.
        SlLogSetMask(0);
        for (const std::string& file : mFiles)
            remove(file.c_str());
        remove(mLog.c_str());
        // rmdir removes only an empty folder, so files a test creates must go through WriteFile,
        // which lists them for removal.
        rmdir(mDir.c_str());
    }

    std::string LogText() const
    {
        // Reads the file anew on each call; a log that does not exist yet gives an empty string.
        std::ifstream in(mLog, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string WriteFile(const std::string& name, const std::string& text)
    {
        std::string path = mDir + "/" + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed to a loader.
        std::ofstream(path, std::ios::binary) << text;
        mFiles.push_back(path);
        return path;
    }

    std::string mDir;
    std::string mLog;
    std::vector<std::string> mFiles;
};

// A world for the test; objects made through Make are deleted before it is released.
class WorldTest : public LogTest
{
  protected:
    void SetUp() override
    {
        // The log is opened before the world is acquired and closed after it is released, so
        // messages from both ends of the world's life reach it.
        LogTest::SetUp();
        mWorld = PhysWorld::Acquire();
    }

    void TearDown() override
    {
        for (PhysObject* o : mObjects)
            delete o;
        mObjects.clear();
        PhysWorld::Release();
        LogTest::TearDown();
    }

    PhysObject* Make(int flags, uint32_t category = PHYS_CAT_ALL, uint32_t collide = PHYS_CAT_ALL)
    {
        PhysObject* o = mWorld->CreateObject(flags);
        o->mCategoryBits = category;
        o->mCollideBits = collide;
        // The fixture owns the object from here on. A test that deleted it would cause a second
        // delete in TearDown.
        mObjects.push_back(o);
        return o;
    }

    PhysObject* Ground(float top = 0.0f)
    {
        PhysObject* ground = Make(kPhysStatic, PHYS_CAT_TERRAIN);
        Vec3 size = {100, 2, 100};
        // The box is 2 high, so its centre sits 1 below the wanted top: with top 0 it spans -2 to
        // 0, and -50 to 50 in x and z.
        Vec3 at = {0, top - 1, 0};
        ground->AddBoxAt(&size, &at);
        return ground;
    }

    PhysObject* Sphere(float radius, float mass, Vec3 at, uint32_t category = PHYS_CAT_ALL,
                       uint32_t collide = PHYS_CAT_ALL)
    {
        PhysObject* o = Make(kPhysDynamic, category, collide);
        o->SetSphereMass(mass, radius);
        o->AddSphere(radius);
        o->SetPosition(&at);
        return o;
    }

    PhysObject* Box(Vec3 size, float mass, Vec3 at, uint32_t category = PHYS_CAT_ALL,
                    uint32_t collide = PHYS_CAT_ALL)
    {
        PhysObject* o = Make(kPhysDynamic, category, collide);
        o->SetBoxMassV(mass, &size);
        o->AddBox(&size);
        o->SetPosition(&at);
        return o;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            // Collide comes first because it makes the contacts that the following Step solves.
            // Without it bodies would sink through each other.
            mWorld->Collide();
            mWorld->Step(kStep);
        }
    }

    PhysWorld* mWorld = nullptr;
    std::vector<PhysObject*> mObjects;
};
} // namespace racingtest
