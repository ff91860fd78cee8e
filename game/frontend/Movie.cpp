/*
 * Wraps a VideoPlayer in a menu control. OnCreate allocates the player, Start opens the file and
 * passes on rectangle and volume, Update and Render forward to it, Destroy closes it and the
 * destructor frees it. The player is null until OnCreate, so the methods that forward to it test
 * it first.
 */
#include "Movie.h"

#include "MenuDataPath.h"
#include "SlLog.h"
#include "VarDb.h"
#include "VideoPlayer.h"

#include <cstddef>

namespace
{
constexpr int kFlags = 3;

float ScreenHeight(const VideoPlayer* player)
{
    return (float)player->height;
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

Movie::~Movie()
{
    delete mPlayer;
}

int Movie::OnCreate(Ent* node)
{
    int r = Ctl3Base::OnCreate(node);
    // An existing player is kept if OnCreate runs again, so it is not leaked.
    if (!mPlayer)
        mPlayer = new VideoPlayer();
    return r;
}

int Movie::Start()
{
    char path[SL_PATH_SIZE];
    // Cleared before the open, so a failure leaves GetRect an empty band at y 240 instead of the
    // previous video's height.
    mVideoHeight = 0.0f;
    if (!mPlayer || MenuDataPath(path, sizeof(path), DataFolder().Path(), mFile) != 0 ||
        mPlayer->Open(path) != 0)
    {
        SlLog(SL_LOG_WARNING, "Movie: cannot play \"%.200s\"\n", mFile);
        // Failure returns 0 just as success does; the log line is the only report made here.
        return 0;
    }
    mVideoHeight = ScreenHeight(mPlayer);
    mPlayer->flag = mFlag;
    // GetRect reads mVideoHeight, so the height must be stored first. A video 360 high gives y 60
    // to 420.
    GetRect(&mPlayer->x0, &mPlayer->y0, &mPlayer->x1, &mPlayer->y1);
    mPlayer->SetVolume(mVolume);
    return 0;
}

int Movie::Destroy()
{
    if (mPlayer)
        mPlayer->Close();
    return Ctl3Base::Destroy();
}

int Movie::Update(float, int)
{
    if (mPlayer)
        mPlayer->UpdateFrame();
    return 1;
}

int Movie::Render()
{
    if (mPlayer)
        mPlayer->Draw();
    return 1;
}

void Movie::Resume()
{
    if (mPlayer)
        mPlayer->Resume();
}

int Movie::IsFinished() const
{
    return !mPlayer || !mPlayer->IsOpen() || mPlayer->IsFinished();
}

void Movie::Restart()
{
    if (mPlayer)
        mPlayer->Restart();
}

void Movie::Pause()
{
    if (mPlayer)
        mPlayer->Pause();
}

void Movie::SetVolume(float volume)
{
    // Stored as well as forwarded, so that a volume chosen before Start is applied once the video
    // opens.
    mVolume = volume;
    if (mPlayer)
        mPlayer->SetVolume(volume);
}

void Movie::GetRect(float* left, float* top, float* right, float* bottom) const
{
    *left = 0.0f;
    *right = kMovieWidth;
    *top = kMovieCentreY - mVideoHeight * 0.5f;
    *bottom = kMovieCentreY + mVideoHeight * 0.5f;
}
