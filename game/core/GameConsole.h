// The developer's Lua input console: a history of lines and an input line whose completed lines run as Lua
// in the console's own script.
#pragma once

#include "ConsoleBuffer.h"

#include <cstdint>

class LuaScript;
class ScriptHost;
struct SlInputEvent;

constexpr const char* kConsoleScriptName = "GameConsole";
constexpr const char* kConsoleBanner[] = {"Turfstorm", "Lua input console", "Press [~] to exit"};
constexpr const char* kConsoleNoScript = "no script host: the line was not run";
// Its character event is never consumed, so the toggle key always reaches the developer functions.
constexpr int kConsoleToggleChar = '`';

// Drawing: the panel in pixels, the history rows shown (row of history line i, 0 the newest: 19 - i; the
// prompt and edit line on row 21), the text origin and the colours.
constexpr float kConsolePanelRect[4] = {0, 0, 540, 380};
constexpr int kConsoleLinesShown = 20;
constexpr int kConsolePromptRow = 21;
constexpr float kConsoleTextX = 10;
constexpr float kConsoleTextY = 10;
constexpr uint32_t kConsolePanelColour = 0x8f007f00;
constexpr uint32_t kConsoleTextColour = 0xff00ff00;
constexpr const char* kConsolePrompt = ">";

class GameConsole
{
  public:
    // Takes the script host that exists (ScriptHost::Instance); without one, lines are not run. The console
    // must be deleted before the host is destroyed.
    GameConsole();
    ~GameConsole();
    GameConsole(const GameConsole&) = delete;
    GameConsole& operator=(const GameConsole&) = delete;

    // Both flush the input event queue.
    void Toggle();
    void Activate();
    // Each line of text (split at newlines; a final newline ends the last line) becomes a history line.
    void AddLine(const char* text);
    // 1 when the event is consumed: never while hidden, never the toggle character; every other event
    // while visible. A completed line goes into the history and runs; its error text follows it.
    int OnInput(SlInputEvent* e);
    // When visible: the translucent panel and the history and edit lines in the current text font.
    void Render();

    int IsVisible() const { return mVisible; }
    const ConsoleBuffer* GetBuffer() const { return mBuffer; }
    LuaScript* GetScript() const { return mScript; }

  private:
    void RunLine(const char* line);
    void DrawPanel();

    uint8_t mVisible = 0;
    ConsoleBuffer* mBuffer = nullptr;
    LuaScript* mScript = nullptr;
    ScriptHost* mHost = nullptr;
};
