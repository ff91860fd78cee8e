// The cameras the script library "Camera" can reach: four slots and the current camera. The mowers' rigs
// are driven by their owners and are not registered.
#pragma once

class Camera;

constexpr int kCameraRegistrySlots = 4;

// Current camera = slot 0 = camera.
void CameraRegistrySetCurrent(Camera* camera);
// Slots 0 .. 3; any other slot is ignored (-1).
int CameraRegistrySetSlot(int slot, Camera* camera);
// Current camera = the camera in the slot; a slot outside 0 .. 3 makes it none (-1).
int CameraRegistrySelect(int slot);
Camera* CameraRegistryCurrent();
// The camera leaves every slot and stops being current (a camera going away); NULL empties the registry.
void CameraRegistryForget(const Camera* camera);
