// The track chooser of free and split-screen races: every track of the list, those not yet open in the
// main profile dimmed and locked.
#pragma once

#include "Menu3Base.h"

#include <cstdint>

class Profile;
class StaticGraphic;
class StaticText;
class TrackInfo;
class VertList;

constexpr int kQuickTrackList = 19;
constexpr uint32_t kQuickTrackOpenColor = 0xFFFFFFFF;
constexpr uint32_t kQuickTrackLockedColor = 0xFF505080;

class MenuQuickTrack : public MenuClassOf<MenuQuickTrack>
{
  public:
    static constexpr char kClassName[] = "MenuQuickTrack";
    static constexpr int kPropertyCount = 12;

    int OnCreate(Ent* node) override;
    int HandleEvent(SlInputEvent* e) override;

    // Picture, lock, help text and scroll marks follow the selected track.
    void Refresh();

    // The list position the chooser comes back with; the title screen resets it to 0.
    static int RememberedTrack();
    static void ResetRememberedTrack();

    VertList* mList = nullptr;
    StaticText* mUpMark = nullptr;
    StaticText* mDownMark = nullptr;
    StaticGraphic* mRightImage = nullptr;
    StaticGraphic* mLock = nullptr;

  private:
    void MakeList(Ent* node);
    int ChooseSelected();
};

// 1 when the profile's open flag of the track is set; no profile, no track or a track number outside the
// profile's records counts as locked.
int TrackIsOpen(const Profile* profile, const TrackInfo* track);
