// What the program hands the game core from the libraries above it before the game starts: the physics
// the world steps, the racing data the game loads, and the classes the scripts may register.
#pragma once

// Idempotent: the classes are added once.
void GameInstallLibraries();
// Takes all of it back (for a process that runs the game more than once).
void GameRemoveLibraries();
