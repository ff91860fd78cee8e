// The part of the sound library the engine calls, on OpenAL Soft: one digital driver, sample handles that
// play in 2-D (volume and pan) or placed in 3-D around the listener, MP3 streams decoded by mpg123, and
// queued PCM buffers for the video player's sound. Files are host paths.
#pragma once

#include <cstdint>

typedef struct MssDriver* HDIGDRIVER;
typedef struct MssSample* HSAMPLE;
typedef struct MssStream* HSTREAM;

// Sample data formats.
#define DIG_F_MONO_8 0
#define DIG_F_MONO_16 1
#define DIG_F_STEREO_8 2
#define DIG_F_STEREO_16 3

// Sample and stream states.
#define SMP_FREE 0x0001
#define SMP_DONE 0x0002
#define SMP_PLAYING 0x0004
#define SMP_STOPPED 0x0008

// Mixing rate of the driver the engine opens.
constexpr int kMssDriverRate = 44100;
// Buffers a sample handle queues for AIL_load_sample_buffer.
constexpr int kMssSampleBuffers = 8;

int AIL_startup();
void AIL_shutdown();
// Kept for the caller's sake; nothing is loaded from it.
char* AIL_set_redist_directory(const char* dir);
// Why the last open failed.
const char* AIL_last_error();

// NULL when no output device opens.
HDIGDRIVER AIL_open_digital_driver(uint32_t rate, int bits, int channels, uint32_t flags);
void AIL_close_digital_driver(HDIGDRIVER driver);
void AIL_set_digital_master_volume_level(HDIGDRIVER driver, float volume);
void AIL_set_3D_doppler_factor(HDIGDRIVER driver, float factor);
// Listener in the engine's left-handed units; velocity in units per millisecond.
void AIL_set_listener_3D_position(HDIGDRIVER driver, float x, float y, float z);
void AIL_set_listener_3D_velocity_vector(HDIGDRIVER driver, float dx, float dy, float dz);
void AIL_set_listener_3D_orientation(HDIGDRIVER driver, float faceX, float faceY, float faceZ, float upX,
                                     float upY, float upZ);
// Keeps every stream and queued sample fed; call it every frame and during long loads.
void AIL_serve();

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE s);
// Ends the sample and makes the handle 2-D with format (DIG_F_*), volume 1, centred, one play.
void AIL_init_sample(HSAMPLE s, int format, uint32_t flags);
// The sample plays a copy of data taken when it starts.
int AIL_set_sample_address(HSAMPLE s, const void* data, uint32_t length);
void AIL_set_sample_playback_rate(HSAMPLE s, int hz);
int AIL_sample_playback_rate(HSAMPLE s);
void AIL_set_sample_3D_distances(HSAMPLE s, float maxDist, float minDist, int autoWet);
// 0 plays endlessly, n plays n times.
void AIL_set_sample_loop_count(HSAMPLE s, int loops);
// volume 0..1, pan 0 (left) .. 1 (right).
void AIL_set_sample_volume_pan(HSAMPLE s, float volume, float pan);
// Places the sample in 3-D until the next AIL_init_sample.
void AIL_set_sample_3D_position(HSAMPLE s, float x, float y, float z);
void AIL_start_sample(HSAMPLE s);
void AIL_stop_sample(HSAMPLE s);
void AIL_resume_sample(HSAMPLE s);
void AIL_end_sample(HSAMPLE s);
int AIL_sample_status(HSAMPLE s);
// Queued PCM in the handle's format at its playback rate: a free buffer index, or -1 while all are queued.
int AIL_sample_buffer_ready(HSAMPLE s);
// Queues length bytes (copied) and plays them after those already queued.
void AIL_load_sample_buffer(HSAMPLE s, int index, const void* data, uint32_t length);

// An MP3 file, not started, playing once. NULL when it cannot be opened or decoded.
HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* file, int memory);
void AIL_close_stream(HSTREAM stream);
void AIL_start_stream(HSTREAM stream);
void AIL_pause_stream(HSTREAM stream, int pause);
// 0 loops endlessly.
void AIL_set_stream_loop_count(HSTREAM stream, int loops);
int AIL_stream_status(HSTREAM stream);
// The handle that plays the stream, for its volume.
HSAMPLE AIL_stream_sample_handle(HSTREAM stream);
