#include "Movie.h"

#include "MenuDataPath.h"
#include "SlLog.h"
#include "VarDb.h"

#include <cstddef>

namespace
{
constexpr int kFlags = 3;

// The video player's calls, all in one place. Without a player nothing is open: the movie counts as
// finished and draws nothing.
int PlayerOpen(VideoPlayer*, const char*, float* height)
{
    *height = 0.0f;
    return -1;
}

void PlayerClose(VideoPlayer*) {}
void PlayerSetFlag(VideoPlayer*, int) {}
void PlayerSetRect(VideoPlayer*, float, float, float, float) {}
void PlayerSetVolume(VideoPlayer*, float) {}
void PlayerUpdate(VideoPlayer*) {}
void PlayerDraw(VideoPlayer*) {}
void PlayerRestart(VideoPlayer*) {}
void PlayerPause(VideoPlayer*) {}
void PlayerResume(VideoPlayer*) {}

int PlayerIsFinished(const VideoPlayer* player)
{
    return player ? 0 : 1;
}
} // namespace

void Movie::DeclareProperties(VarDb* db)
{
    const intptr_t pos = EntFieldOffset(&Movie::mPos);
    VarDbAddString(db, "name", EntFieldOffset(&Movie::mName), kEntNameSize, "Unnamed", kFlags);
    VarDbAddFloat(db, "x", pos + offsetof(Vec3, x), 0, -320, 960, kFlags);
    VarDbAddFloat(db, "y", pos + offsetof(Vec3, y), 0, -240, 720, kFlags);
    VarDbAddFloat(db, "z", pos + offsetof(Vec3, z), 0, -2, 2, kFlags);
    VarDbAddFloat(db, "height", EntFieldOffset(&Movie::height), 0.1f, 0.01f, 3, kFlags);
    VarDbAddFloat(db, "width", EntFieldOffset(&Movie::width), 0.1f, 0.01f, 3, kFlags);
    VarDbAddFloat(db, "uvLeft", EntFieldOffset(&Movie::uvLeft), 0, 0, 1, kFlags);
    VarDbAddFloat(db, "uvRight", EntFieldOffset(&Movie::uvRight), 1, 0, 1, kFlags);
    VarDbAddFloat(db, "uvTop", EntFieldOffset(&Movie::uvTop), 0, 0, 1, kFlags);
    VarDbAddFloat(db, "uvBottom", EntFieldOffset(&Movie::uvBottom), 1, 0, 1, kFlags);
}

int Movie::Start()
{
    char path[SL_PATH_SIZE];
    mVideoHeight = 0.0f;
    if (MenuDataPath(path, sizeof(path), DataFolder().Path(), mFile) != 0 ||
        PlayerOpen(mPlayer, path, &mVideoHeight) != 0)
    {
        SlLog(SL_LOG_WARNING, "Movie: cannot play \"%.200s\"\n", mFile);
        mVideoHeight = 0.0f;
        return 0;
    }
    PlayerSetFlag(mPlayer, mFlag);
    float left, top, right, bottom;
    GetRect(&left, &top, &right, &bottom);
    PlayerSetRect(mPlayer, left, top, right, bottom);
    PlayerSetVolume(mPlayer, mVolume);
    return 0;
}

int Movie::Destroy()
{
    PlayerClose(mPlayer);
    mPlayer = nullptr;
    return Ctl3Base::Destroy();
}

int Movie::Update(float, int)
{
    PlayerUpdate(mPlayer);
    return 1;
}

int Movie::Render()
{
    PlayerDraw(mPlayer);
    return 1;
}

void Movie::Resume()
{
    PlayerResume(mPlayer);
}

int Movie::IsFinished() const
{
    return PlayerIsFinished(mPlayer);
}

void Movie::Restart()
{
    PlayerRestart(mPlayer);
}

void Movie::Pause()
{
    PlayerPause(mPlayer);
}

void Movie::SetVolume(float volume)
{
    mVolume = volume;
    PlayerSetVolume(mPlayer, volume);
}

void Movie::GetRect(float* left, float* top, float* right, float* bottom) const
{
    *left = 0.0f;
    *right = kMovieWidth;
    *top = kMovieCentreY - mVideoHeight * 0.5f;
    *bottom = kMovieCentreY + mVideoHeight * 0.5f;
}
