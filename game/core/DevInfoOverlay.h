// The developer's information overlay: one of nine text pages (frame, game, graphics, sound voices, sound
// emitters, samples, scripts, race) drawn over the frame after the console, in the developer font.
#pragma once

#include <cstdint>

class Game;
class TextFont;

constexpr int kDevInfoPages = 9;
constexpr int kDevInfoLineSize = 2048;
constexpr uint32_t kDevInfoTextColour = 0xffffff00;
constexpr uint32_t kDevInfoBoxColour = 0x2fffffff;
// The box of page 9, in pixels: left, top, right, bottom.
constexpr float kDevInfoBoxRect[4] = {64, 48, 576, 432};
// The camera's heading is not tracked: the overlay prints this in its place.
constexpr float kDevInfoNoHeading = 999.0f;

// The overlay's lines that carry a name: before, then the UTF-16 name (padded on the left to width units
// when it is shorter), then after, into out of size units, cut and terminated. The units written.
int DevInfoWideLine(char16_t* out, int size, const char* before, const char16_t* name, int width,
                    const char* after);

class DevInfoOverlay
{
  public:
    explicit DevInfoOverlay(Game* game) : mGame(game) {}

    // The next page; after the last, off.
    void NextPage();
    void SetPage(int page);
    int Page() const { return mPage; }
    // Nothing on page 0, nor without the developer font.
    void Render();

    int32_t mPage = 0;
    float mX = 0, mY = 0;
    int32_t mReserved = 0;
    float mWidth = 0.8f, mHeight = 0.08f;
    Game* mGame = nullptr;
    // The developer font while drawing.
    TextFont* mFont = nullptr;
    uint32_t mColour = 0xff00ff00;

  private:
    void SetStates();
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // before, then name (right-aligned in width characters when width > 0), then after, as wide text.
    void NameLine(const char* before, const char16_t* name, int width, const char* after);
    void Rule();
    void DrawPage();
    void FramePage();
    void GamePage();
    void GraphicsPage();
    void VoicesPage();
    void EmittersPage();
    void SamplesPage();
    void ScriptsPage();
    void RacePage();
    void RacersByPlace();
    void BoxPage();
};
