// The split-screen layouts of the world render: one to four viewports as fractions of the back buffer.
#pragma once

constexpr int kWorldMaxViewports = 4;

struct WorldViewportRect
{
    float x;
    float y;
    float w;
    float h;
};

// The number of viewports drawn for a viewport count: the count for 1..4, 0 for any other.
int WorldViewportCount(int numViewports);
// The rectangle of viewport index in the layout of numViewports. 0, or -1 (out untouched) when the
// layout draws no such viewport.
int WorldViewportLayout(int numViewports, int index, WorldViewportRect* out);
