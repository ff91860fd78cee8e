// The DirectInput object, the module "dinput8.dll" with its entry point and data formats, and the event watch
// that feeds the keyboard and mouse (SDL's queue itself is drained by the window message loop).
#include "DInputDevice.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

// DirectInput8Create compares the requested interface with this value and refuses others, so a
// caller must ask for exactly this interface.
const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
// CreateDevice tells the system keyboard and mouse apart by these two GUIDs, which differ only in
// the last digit of the first field.
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_ConstantForce = {
    0x13541C20, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};

// The fourth value is the size of the state a read returns, here 256 bytes with one byte for each
// key. The object count is zero and its list null, so these formats don't describe individual
// fields.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, 0, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), 0, 0, sizeof(DIMOUSESTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), 0, 0, sizeof(DIJOYSTATE2), 0, nullptr};

// The reference count decides this object's life. The type is defined in this source file, so
// devices keep it alive and start joysticks through the DInputObject functions below.
struct DInputObject final : IDirectInput8
{
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8** out, void* outer) override;
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* ref, DWORD flags) override;
    ~DInputObject();

    // Starts at 1 for the caller of DirectInput8Create, which must call Release once for it.
    int mRefs = 1;
    int mJoysticks = 0; // 0 not started, 1 running, -1 failed
    // Stays 0 both before the joysticks start and when haptics could not start.
    int mHaptic = 0;
};

namespace
{
// Guards the watch list and the input state that OnEvent changes. It is recursive, so a thread
// that already holds it can enter a function that takes it again.
std::recursive_mutex gLock;
// Pointers are borrowed: a device must remove itself before it is destroyed, or the next event
// would reach freed memory.
std::vector<DInputDevice*> gWatched;

int IsWatchedEvent(Uint32 type)
{
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_MOUSEMOTION || type == SDL_MOUSEWHEEL ||
           type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP;
}

// Runs as SDL adds each event to its queue, whoever drains the queue later.
int SDLCALL OnSdlEvent(void*, SDL_Event* e)
{
    // Other events leave before the lock is taken, so joystick and window traffic does not wait
    // for a device being read.
    if (!IsWatchedEvent(e->type))
        return 0;
    // A watch runs on whichever thread adds the event, so the list must not change during the
    // loop. The devices' OnEvent methods therefore run with the lock held.
    std::lock_guard<std::recursive_mutex> hold(gLock);
    for (DInputDevice* d : gWatched)
        d->OnEvent(*e);
    return 0;
}

void CopyName(char* out, const char* name)
{
    // A null name becomes an empty string, and a name of MAX_PATH characters or more is cut to fit
    // with its terminator.
    snprintf(out, MAX_PATH, "%s", name ? name : "");
}

// Index is SDL's current position in the device list, which can shift when devices come or go. The
// instance GUID is therefore built from the instance id, which stays with a device while it is
// connected.
DIDEVICEINSTANCE JoystickInstance(int index)
{
    DIDEVICEINSTANCE inst;
    memset(&inst, 0, sizeof(inst));
    inst.dwSize = sizeof(inst);
    inst.guidInstance = DInputJoystickGuid(SDL_JoystickGetDeviceInstanceID(index));
    SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(index);
    // Both GUID types are 16 bytes, so SDL's bytes are carried over unchanged as an identifier.
    memcpy(&inst.guidProduct, product.data, sizeof(inst.guidProduct));
    int pad = SDL_IsGameController(index);
    inst.dwDevType = pad ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
    CopyName(inst.tszInstanceName, SDL_JoystickNameForIndex(index));
    // A device with an SDL controller mapping reports the shared product name, while its instance
    // name above remains the one SDL gives.
    CopyName(inst.tszProductName, pad ? DINPUT_XINPUT_PRODUCT_NAME : SDL_JoystickNameForIndex(index));
    return inst;
}
} // namespace

void DInputLock()
{
    gLock.lock();
}

void DInputUnlock()
{
    gLock.unlock();
}

void DInputWatchAdd(DInputDevice* device)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    // The SDL watch is installed for the first device alone. A second registration would deliver
    // each event twice and add motion twice.
    if (gWatched.empty())
        SDL_AddEventWatch(OnSdlEvent, nullptr);
    gWatched.push_back(device);
}

void DInputWatchRemove(DInputDevice* device)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    gWatched.erase(std::remove(gWatched.begin(), gWatched.end(), device), gWatched.end());
    // When the last device leaves, the watch goes too, so SDL no longer calls in while no device
    // listens.
    if (gWatched.empty())
        SDL_DelEventWatch(OnSdlEvent, nullptr);
}

void DInputObjectAddRef(DInputObject* object)
{
    object->AddRef();
}

void DInputObjectRelease(DInputObject* object)
{
    object->Release();
}

int DInputObjectStartJoysticks(DInputObject* object)
{
    // The outcome is kept, so later calls neither start the subsystems again nor retry after a
    // failure. Each success is matched by one quit in the destructor.
    if (object->mJoysticks == 0)
    {
        // The game reads its joysticks with background cooperative levels.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        object->mJoysticks = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? 1 : -1;
        // Missing haptics do not fail the start; joysticks then work and DInputObjectHasHaptic
        // returns 0.
        object->mHaptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    }
    return object->mJoysticks > 0 ? 0 : -1;
}

int DInputObjectHasHaptic(DInputObject* object)
{
    return object->mHaptic;
}

ULONG DInputObject::AddRef()
{
    return (ULONG)++mRefs;
}

ULONG DInputObject::Release()
{
    int left = --mRefs;
    if (left > 0)
        return (ULONG)left;
    delete this;
    return 0;
}

// SDL counts subsystem starts, so only those that succeeded are given back here. The events
// subsystem was started by DirectInput8Create before the object existed.
DInputObject::~DInputObject()
{
    if (mHaptic)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (mJoysticks > 0)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

HRESULT DInputObject::CreateDevice(REFGUID instance, IDirectInputDevice8** out, void* outer)
{
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DIERR_NOINTERFACE;
    int system = instance == GUID_SysKeyboard || instance == GUID_SysMouse;
    // Without a display the keyboard and mouse are reported as not registered, while joysticks can
    // still be created.
    if (system && !Win32HasDisplay())
        return DIERR_DEVICENOTREG;
    if (instance == GUID_SysKeyboard)
        *out = DInputCreateKeyboard(this);
    else if (instance == GUID_SysMouse)
        *out = DInputCreateMouse(this);
    else
        *out = DInputCreateJoystick(this, instance);
    // A creator that returns null, for instance for a GUID it cannot match, becomes this error and
    // leaves the caller's pointer null.
    return *out ? DI_OK : DIERR_DEVICENOTREG;
}

HRESULT DInputObject::EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* ref, DWORD)
{
    if (!callback || deviceClass != DI8DEVCLASS_GAMECTRL)
        return DIERR_INVALIDPARAM;
    if (DInputObjectStartJoysticks(this) != 0)
        return DIERR_NOTINITIALIZED;
    // Refreshes SDL's device list before it is counted, so joysticks connected since the last
    // update are included.
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        // The description lives for one callback call, so the callback must copy what it wants to
        // keep.
        DIDEVICEINSTANCE inst = JoystickInstance(i);
        if (callback(&inst, ref) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

namespace
{
HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer)
{
    if (!out)
        return DIERR_INVALIDPARAM;
    *out = nullptr;
    // Together the two comparisons accept exactly DIRECTINPUT_VERSION and tell the caller whether
    // its version is too old or too new.
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (iid != IID_IDirectInput8A || outer)
        return DIERR_NOINTERFACE;
    if (!instance)
        return DIERR_INVALIDPARAM;
    // Must succeed before the object is made, because the destructor quits this subsystem
    // unconditionally.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return DIERR_NOTINITIALIZED;
    *out = static_cast<IDirectInput8*>(new DInputObject());
    return DI_OK;
}

// The export table holds function pointers, so a data address is passed through it in that form.
// The receiver must cast it back to a DIDATAFORMAT pointer and not call it.
FARPROC DataExport(const DIDATAFORMAT& format)
{
    return reinterpret_cast<FARPROC>(const_cast<DIDATAFORMAT*>(&format));
}

// The constructor of the global gRegistration registers the module during static initialisation,
// with no explicit call.
struct Registration
{
    Registration()
    {
        const Win32Export exports[] = {
            {"DirectInput8Create", reinterpret_cast<FARPROC>(&DirectInput8Create)},
            {"_c_dfDIKeyboard", DataExport(c_dfDIKeyboard)},
            {"_c_dfDIMouse", DataExport(c_dfDIMouse)},
            {"_c_dfDIJoystick2", DataExport(c_dfDIJoystick2)},
        };
        Win32RegisterModule(DINPUT_MODULE_NAME, exports, (int)(sizeof(exports) / sizeof(exports[0])));
    }
} gRegistration;
} // namespace

// Named by the library's link options so that linking the library always brings the module in.
extern "C" const int DInputModuleAnchor = 1;
