// "MenuMowPedia": three bonus videos in a list, each with its description in the help box.
#pragma once

#include "Menu3Base.h"

class VertList;

constexpr int kMowPediaListId = 3;
constexpr int kMowPediaVideos = 3;

// The video of a list row; NULL for a row beyond the list.
const char* MowPediaVideo(int row);

class MenuMowPedia : public MenuClassOf<MenuMowPedia>
{
  public:
    static constexpr char kClassName[] = "MenuMowPedia";

    int OnCreate(Ent* node) override;
    int OnInput(SlInputEvent* e) override;

    VertList* mList = nullptr;

  private:
    void PlayVideo(int row);
};
