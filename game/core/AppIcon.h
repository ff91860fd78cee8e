// The window icon: a small red mower on a patch of grass, drawn once and handed to the window class.
#pragma once

constexpr int kAppIconResource = 131;
constexpr int kAppIconSize = 32;

// Fills kAppIconSize x kAppIconSize ARGB pixels, rows from the top.
void AppIconDraw(unsigned int* argb);

// Makes the drawing the image of icon resource kAppIconResource.
void AppIconRegister();
