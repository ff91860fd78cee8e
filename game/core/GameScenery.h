// The world's scenery classes as the game core reaches them: the class switches the profile's detail
// settings turn on and off every frame. The world library sets them at start-up.
#pragma once

struct GameScenery
{
    // Sets or clears the render bit of the cloud dome class ("CloudDome2").
    void (*showClouds)(int on);
};

// NULL leaves the scenery out.
void GameSetScenery(const GameScenery* scenery);
const GameScenery* GameGetScenery();
