// The script library "Camera": steers the registry's current camera (mode, source, target, orbit, field
// of view, wobble, shake) and sets the CMX_ view-mode numbers as globals.
#pragma once

class ScriptHost;

constexpr const char* kScriptLibCameraName = "Camera";

// Registers the table "Camera" with its twenty-two functions, then the fourteen CMX_ globals. 0, or -1
// when either failed.
int CameraLibOpen(ScriptHost* host);
