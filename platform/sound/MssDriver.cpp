// The digital driver is one OpenAL device and context. The engine's coordinates are left-handed (z
// forward), OpenAL's right-handed (z towards the listener), so every z is negated on the way in.
#include "MssInternal.h"

#include <cstdio>

namespace
{
// The engine gives velocity per millisecond and OpenAL works per second here: 0.02 units per
// millisecond becomes 20.
constexpr float kMsPerSecond = 1000.0f;

// The single driver object; its address is the handle, and it means an open driver only while
// gOpen is set.
MssDriver gDriver;
int gOpen;
char gError[256] = "";
char gRedist[260] = "";
} // namespace

// Keeps the first 255 characters. The text stays until the next error, as a successful open does
// not clear it.
void MssSetError(const char* text)
{
    snprintf(gError, sizeof gError, "%s", text);
}

HDIGDRIVER MssCurrentDriver()
{
    return gOpen ? &gDriver : nullptr;
}

int AIL_startup()
{
    return 1;
}

void AIL_shutdown()
{
    if (gOpen)
        AIL_close_digital_driver(&gDriver);
}

char* AIL_set_redist_directory(const char* dir)
{
    snprintf(gRedist, sizeof gRedist, "%s", dir ? dir : "");
    return gRedist;
}

const char* AIL_last_error()
{
    return gError;
}

HDIGDRIVER AIL_open_digital_driver(uint32_t rate, int, int, uint32_t)
{
    // A second open returns the running driver and ignores the new rate. Opens are not counted, so
    // one close ends it for all holders.
    if (gOpen)
        return &gDriver;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
    {
        MssSetError("no sound output device could be opened");
        return nullptr;
    }
    // OpenAL reads name and value pairs up to the closing zero.
    const ALCint attributes[] = {ALC_FREQUENCY, (ALCint)rate, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context))
    {
        // The context may exist and still fail to become current, so it is destroyed before its
        // device is closed.
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        MssSetError("the sound output device has no usable context");
        return nullptr;
    }
    gDriver.device = device;
    gDriver.context = context;
    gOpen = 1;
    // This is state of the current context, so it is set after the context is made current. The
    // distances set on 3-D samples depend on this model.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return &gDriver;
}

void AIL_close_digital_driver(HDIGDRIVER driver)
{
    if (!gOpen || driver != &gDriver)
        return;
    // Streams play through sample handles, so they close first. Sources and buffers are deleted
    // while the context is still current, and the context goes before its device.
    MssStreamsCloseAll();
    MssSamplesReleaseAll();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(gDriver.context);
    alcCloseDevice(gDriver.device);
    gDriver = {};
    gOpen = 0;
}

void AIL_set_digital_master_volume_level(HDIGDRIVER driver, float volume)
{
    // Negative volume becomes silence; values above 1 are passed on.
    if (driver && gOpen)
        alListenerf(AL_GAIN, volume < 0 ? 0 : volume);
}

void AIL_set_3D_doppler_factor(HDIGDRIVER driver, float factor)
{
    if (driver && gOpen)
        alDopplerFactor(factor < 0 ? 0 : factor);
}

void AIL_set_listener_3D_position(HDIGDRIVER driver, float x, float y, float z)
{
    if (driver && gOpen)
        alListener3f(AL_POSITION, x, y, -z);
}

void AIL_set_listener_3D_velocity_vector(HDIGDRIVER driver, float dx, float dy, float dz)
{
    if (driver && gOpen)
        alListener3f(AL_VELOCITY, dx * kMsPerSecond, dy * kMsPerSecond, -dz * kMsPerSecond);
}

void AIL_set_listener_3D_orientation(HDIGDRIVER driver, float faceX, float faceY, float faceZ, float upX,
                                     float upY, float upZ)
{
    if (!driver || !gOpen)
        return;
    // Negating z in both vectors keeps them consistent: an engine face of (0, 0, 1) becomes (0, 0,
    // -1), which is forward in OpenAL.
    const ALfloat orientation[6] = {faceX, faceY, -faceZ, upX, upY, -upZ};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AIL_serve()
{
    if (!gOpen)
        return;
    MssStreamsServe();
    MssSamplesServe();
}
