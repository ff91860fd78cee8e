// The profile chooser: the saved profiles in a list, damaged ones marked, the rider in the selected
// profile's jersey; load, delete or create a profile from here.
#pragma once

#include "Menu3Base.h"
#include "SaveStorage.h"

class Callback;
class StaticText;
class StaticTextBox;
class VertList;

constexpr int kMaxProfiles = 24;

enum ChooseProfileControl
{
    CHOOSE_PROFILE_LIST = 0,
    CHOOSE_PROFILE_DELETE = 3,
};

class MenuChooseProfile : public MenuClassOf<MenuChooseProfile>
{
  public:
    static constexpr char kClassName[] = "MenuChooseProfile";

    int OnCreate(Ent* node) override;
    int Update(float dt, int timeMs) override;
    int OnInput(SlInputEvent* e) override;
    int Destroy() override;

    // Jersey, scroll marks and notice follow the selected profile.
    void Refresh();

    SaveContainerEnum mContainers;
    VertList* mList = nullptr;
    Callback* mRider = nullptr;
    StaticText* mUpMark = nullptr;
    StaticText* mDownMark = nullptr;
    StaticTextBox* mNotice = nullptr;

  private:
    void FillList();
    // The list item of container i: its name, with the damaged mark when it does not load.
    void SetItemText(int i, int damaged);
    void NewProfile();
    // 0 when the selected profile became the current one.
    int ChooseSelected();
    void DeleteSelected();
};

// The profile name the delete screen asks about, kept between the two screens.
const char16_t* MenuDeleteTarget();
void MenuSetDeleteTarget(const char16_t* name);
// The profile name is current player 1's: it loses its name and changes so that no save re-creates it.
void MenuDetachDeletedProfile(const char16_t* name);
