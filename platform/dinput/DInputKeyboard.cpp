// The system keyboard: an immediate state of 256 scan codes and a buffer of key changes, both fed by the
// event watch. Key repeats are not key changes, so they never reach the buffer.
#include "DInputDevice.h"

#include <cstring>
#include <deque>

namespace
{
constexpr int kKeyCount = 256;
constexpr BYTE kDown = 0x80;
constexpr DWORD kPeek = 0x00000001u;

// Stays in the event watch for its whole life. OnEvent runs with the lock held and fills mState
// and mBuffer, which the reading methods copy out under the same lock.
struct Keyboard : DInputDevice
{
    explicit Keyboard(DInputObject* owner) : DInputDevice(owner, &c_dfDIKeyboard) { DInputWatchAdd(this); }
    // The watch is left before the members are destroyed, so that no event reaches a dead buffer.
    ~Keyboard() override { DInputWatchRemove(this); }

    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    void OnEvent(const SDL_Event& e) override;

  protected:
    HRESULT OnAcquire() override;

  private:
    void Record(int dik, BYTE value, Uint32 time);

    BYTE mState[kKeyCount] = {};
    std::deque<DIDEVICEOBJECTDATA> mBuffer;
    DWORD mBufferSize = 0;
    DWORD mSequence = 0;
    int mOverflow = 0;
};

HRESULT Keyboard::GetCapabilities(DIDEVCAPS* caps)
{
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_KEYBOARD;
    caps->dwButtons = kKeyCount;
    return DI_OK;
}

HRESULT Keyboard::SetProperty(const GUID* property, const DIPROPHEADER* header)
{
    if (property != DIPROP_BUFFERSIZE)
        return DInputDevice::SetProperty(property, header);
    if (!header || header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
        return DIERR_INVALIDPARAM;
    if (mAcquired)
        return DIERR_ACQUIRED;
    mBufferSize = ((const DIPROPDWORD*)header)->dwData;
    DInputLock();
    // Shrinking drops the newest changes: with ten waiting and a new size of four, the oldest four
    // stay.
    while (mBuffer.size() > mBufferSize)
        mBuffer.pop_back();
    DInputUnlock();
    return DI_OK;
}

// Keys held when the keyboard is acquired count as down, as the hardware reports them.
HRESULT Keyboard::OnAcquire()
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    DInputLock();
    // Held keys enter mState but not the buffer, so a key already down shows up there first with
    // its release.
    memset(mState, 0, sizeof(mState));
    for (int sc = 0; keys && sc < count; ++sc)
    {
        int dik = DInputKeyFromScancode(sc);
        if (dik && keys[sc])
            mState[dik] = kDown;
    }
    DInputUnlock();
    return DI_OK;
}

void Keyboard::Record(int dik, BYTE value, Uint32 time)
{
    if (mState[dik] == value)
        return;
    // The state is updated ahead of the buffer checks, so it stays right even with buffering off
    // or the buffer full.
    mState[dik] = value;
    if (mBufferSize == 0)
        return;
    if (mBuffer.size() >= mBufferSize)
    {
        // The new change is lost and the waiting ones are kept; the flag lets the next
        // GetDeviceData report it.
        mOverflow = 1;
        return;
    }
    DIDEVICEOBJECTDATA item = {};
    item.dwOfs = (DWORD)dik;
    item.dwData = value;
    item.dwTimeStamp = time;
    item.dwSequence = ++mSequence;
    mBuffer.push_back(item);
}

void Keyboard::OnEvent(const SDL_Event& e)
{
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP)
        return;
    if (e.key.repeat || !Receiving())
        return;
    int dik = DInputKeyFromScancode(e.key.keysym.scancode);
    if (dik)
        Record(dik, e.type == SDL_KEYDOWN ? kDown : 0, e.key.timestamp);
}

HRESULT Keyboard::GetDeviceState(DWORD size, void* data)
{
    // Pumping feeds the event watch, which needs the lock, so it comes before DInputLock; it also
    // brings keys and focus up to date for CheckReadable.
    SDL_PumpEvents();
    HRESULT hr = CheckReadable(size, data);
    if (FAILED(hr))
        return hr;
    DInputLock();
    memcpy(data, mState, sizeof(mState));
    DInputUnlock();
    return DI_OK;
}

HRESULT Keyboard::GetDeviceData(DWORD itemSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags)
{
    if (!count || itemSize != sizeof(DIDEVICEOBJECTDATA))
        return DIERR_INVALIDPARAM;
    if (mBufferSize == 0)
        return DIERR_NOTBUFFERED;
    SDL_PumpEvents();
    // Just satisfies the size and pointer checks of CheckReadable; nothing is written to it.
    BYTE probe[kKeyCount];
    HRESULT hr = CheckReadable(sizeof(probe), probe);
    if (FAILED(hr))
        return hr;
    DInputLock();
    DWORD n = 0;
    // A null data pointer still counts entries, and without kPeek removes them. With five waiting
    // and *count at 3, three go out, two remain and *count stays 3.
    for (; n < *count && n < mBuffer.size(); ++n)
        if (data)
            data[n] = mBuffer[n];
    if (!(flags & kPeek))
        mBuffer.erase(mBuffer.begin(), mBuffer.begin() + n);
    *count = n;
    hr = mOverflow ? DI_BUFFEROVERFLOW : DI_OK;
    // An overflow is reported once, even to a caller that peeks.
    mOverflow = 0;
    DInputUnlock();
    return hr;
}
} // namespace

IDirectInputDevice8* DInputCreateKeyboard(DInputObject* owner)
{
    return new Keyboard(owner);
}
