// What the head-up display's classes share: the "HUD_parts" atlas and its parts, the position
// properties and the texts of the panels.
#pragma once

#include "DataPath.h"

#include <cstdint>

struct VarDb;

struct HudUv
{
    float u0, v0, u1, v1;
};

constexpr const char* kHudAtlasFile = "HUD_parts.dds";
constexpr HudUv kHudBadgeFinalLap = {0.248f, 0.68f, 0.369f, 0.883f};
constexpr HudUv kHudBadgeGo = {0.125f, 0.68f, 0.246f, 0.883f};
constexpr HudUv kHudBadgeFinished = {0.002f, 0.68f, 0.123f, 0.883f};
constexpr HudUv kHudOffTrackArrow = {0, 0, 0.197f, 0.676f};
constexpr HudUv kHudFaceMph = {0.199f, 0, 0.443f, 0.508f};
constexpr HudUv kHudFaceKph = {0.445f, 0, 0.689f, 0.508f};
constexpr HudUv kHudNeedle = {0.371f, 0.68f, 0.398f, 0.918f};
constexpr HudUv kHudGearMarker = {0.4f, 0.68f, 0.451f, 0.781f};

constexpr uint32_t kHudTextColour = 0xFFDFDFDF;
constexpr uint32_t kHudWhite = 0xFFFFFFFF;
constexpr int kHudPositionProperties = 3;
constexpr float kHudPanelDefaultX = 0.7f;
constexpr float kHudPanelDefaultY = -0.75f;
constexpr float kHudDialDefaultX = 0.58f;
constexpr float kHudDialDefaultY = -0.56f;

// The user-interface texts the panels show.
enum HudText
{
    HUD_TEXT_READY = 55,
    HUD_TEXT_SET = 56,
    HUD_TEXT_MOW = 57,
    HUD_TEXT_WRONG_WAY = 260,
    HUD_TEXT_PRACTICE = 261,
    HUD_TEXT_MPH = 262,
    HUD_TEXT_KPH = 263,
};

// The atlas from the class's data folder, shared; -1 when it is missing.
int HudLoadAtlas(const DataPath& folder, const char* file = kHudAtlasFile);
// Releases a texture that was loaded (>= 0) and sets it to -1.
void HudReleaseTexture(int* texture);
// "x", "y" and "z" at offset pos (a Vec3).
void HudDeclarePosition(VarDb* db, intptr_t pos, float x, float y);
const char16_t* HudUiText(int id);
constexpr int kHudTextSize = 64;
// printf into UTF-16 (the panels' texts are ASCII), cut to size.
void HudFormat(char16_t* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
