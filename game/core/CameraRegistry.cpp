/*
 * Holds borrowed camera pointers in one static table beside a separately stored current camera,
 * which selecting copies out of a slot; refilling a slot therefore leaves the current camera as it
 * was until that slot is selected again.
 */
#include "CameraRegistry.h"

namespace
{
struct Registry
{
    Camera* slots[kCameraRegistrySlots];
    Camera* current;
};

Registry gRegistry = {};

int ValidSlot(int slot)
{
    return slot >= 0 && slot < kCameraRegistrySlots;
}
} // namespace

void CameraRegistrySetCurrent(Camera* camera)
{
    gRegistry.current = gRegistry.slots[0] = camera;
}

int CameraRegistrySetSlot(int slot, Camera* camera)
{
    if (!ValidSlot(slot))
        return -1;
    gRegistry.slots[slot] = camera;
    return 0;
}

int CameraRegistrySelect(int slot)
{
    gRegistry.current = ValidSlot(slot) ? gRegistry.slots[slot] : nullptr;
    return ValidSlot(slot) ? 0 : -1;
}

Camera* CameraRegistryCurrent()
{
    return gRegistry.current;
}

void CameraRegistryForget(const Camera* camera)
{
    // Taken by reference, so the assignment clears the table entry.
    for (Camera*& slot : gRegistry.slots)
        if (!camera || slot == camera)
            slot = nullptr;
    if (!camera || gRegistry.current == camera)
        gRegistry.current = nullptr;
}
