/*
 * Collects typed characters in a ConsoleBuffer and runs each completed line in a Lua script that
 * belongs to the console. OnInput takes the finished line, adds it to the history and hands it to
 * RunLine, which adds the error text if the run fails. Render draws the panel first and the text
 * over it. The buffer and the script may each be absent, and the methods that use them check for
 * that.
 */
#include "GameConsole.h"

#include "D3dDraw.h"
#include "D3dStageState.h"
#include "D3dState.h"
#include "D3dTransform.h"
#include "D3dViewport.h"
#include "Mat4.h"
#include "TextFont.h"

#include <cstdio>

#include "LuaScript.h"
#include "ScriptHost.h"
#include "SlInput.h"
#include "SlLog.h"

#include <cstring>
#include <new>

GameConsole::GameConsole()
{
    mBuffer = new (std::nothrow) ConsoleBuffer();
    mHost = ScriptHost::Instance();
    if (mHost)
        mScript = mHost->CreateScript();
    if (mScript)
    {
        mScript->SetName(kConsoleScriptName);
        // The script serves every line typed during the console's life, so it must not delete
        // itself after a run; the destructor deletes it.
        mScript->SetAutoDelete(0);
    }
    else
        SlLog(SL_LOG_GENERAL, "GameConsole: %s\n", kConsoleNoScript);
    for (const char* line : kConsoleBanner)
        AddLine(line);
}

GameConsole::~GameConsole()
{
    // The script is deleted only while the host that made it is still the current one; otherwise
    // mHost may point to a destroyed object.
    if (mScript && ScriptHost::Instance() == mHost)
        mHost->DeleteScript(mScript);
    mScript = nullptr;
    mHost = nullptr;
    delete mBuffer;
}

void GameConsole::Toggle()
{
    mVisible = !mVisible;
    SlEventFlush();
}

void GameConsole::Activate()
{
    mVisible = 1;
    SlEventFlush();
}

void GameConsole::AddLine(const char* text)
{
    if (!mBuffer)
        return;
    if (!text)
        text = "";
    char line[kConsoleLineWidth];
    // The body runs once even for empty text, which adds an empty line. "a\n" gives one line,
    // "a\n\nb" gives three, the middle one empty.
    do
    {
        const char* end = strchr(text, '\n');
        size_t length = end ? (size_t)(end - text) : strlen(text);
        // A line longer than kConsoleLineWidth - 1 characters is cut there and the rest is
        // dropped, not wrapped.
        size_t kept = length < sizeof line - 1 ? length : sizeof line - 1;
        memcpy(line, text, kept);
        line[kept] = 0;
        mBuffer->AddLine(line);
        text = end ? end + 1 : nullptr;
    } while (text && *text);
}

int GameConsole::OnInput(SlInputEvent* e)
{
    if (!mVisible || !e)
        return 0;
    if (e->type == SL_CHAR && e->a == kConsoleToggleChar)
        return 0;
    if (!mBuffer || !mBuffer->OnChar(e))
        return 1;
    const char* taken = mBuffer->TakeLine();
    if (!taken)
        return 1;
    char line[kConsoleLineWidth];
    // Copied because AddLine and the script's run may change the buffer that taken came from. The
    // full kConsoleLineWidth bytes are read, so TakeLine must point to at least that many.
    memcpy(line, taken, sizeof line);
    AddLine(line);
    RunLine(line);
    return 1;
}

void GameConsole::RunLine(const char* line)
{
    if (!mScript)
    {
        AddLine(kConsoleNoScript);
        return;
    }
    if (mScript->ExecuteString(line) != 0)
        AddLine(mScript->GetErrorText());
}

void GameConsole::DrawPanel()
{
    Mat4 pixels;
    D3dSetWorldMatrix(&kMat4Identity);
    D3dSetViewMatrix(&kMat4Identity);
    // With identity world and view matrices, this projection lets the rectangle be given in
    // pixels.
    D3dSetProjMatrix(D3dGetPixelOrthoMatrix(&pixels));
    D3dSetZEnable(0);
    D3dSetLighting(0);
    D3dSetFogEnable(0);
    D3dSetAlphaBlendEnable(1);
    D3dSetSrcBlend(D3DBLEND_SRCALPHA);
    D3dSetDestBlend(D3DBLEND_INVSRCALPHA);
    // Stage 0 takes colour and alpha from this constant alone, so no texture matters. An alpha of
    // 0x8f, 143 of 255, lets about 44 percent of the frame show through.
    D3dSetTextureFactor(kConsolePanelColour);
    D3dSetColorOp(0, D3DTOP_SELECTARG1);
    D3dSetColorArg1(0, D3DTA_TFACTOR);
    D3dSetAlphaOp(0, D3DTOP_SELECTARG1);
    D3dSetAlphaArg1(0, D3DTA_TFACTOR);
    D3dSetColorOp(1, D3DTOP_DISABLE);
    D3dDrawRect(kConsolePanelRect[0], kConsolePanelRect[1], kConsolePanelRect[2], kConsolePanelRect[3], 0.0f);
}

void GameConsole::Render()
{
    if (!mVisible)
        return;
    DrawPanel();
    TextFont* font = TextFont::GetCurrent();
    if (!font || !mBuffer)
        return;
    // The font is shared with other drawing, so its colour is put back at the end.
    uint32_t saved = font->color;
    font->color = kConsoleTextColour;
    float line = font->cellHeight;
    for (int i = 0; i < kConsoleLinesShown; ++i)
    {
        const char* text = mBuffer->GetLine(i);
        // With a cell height of 16 the newest line is at y = 19 * 16 + 10 = 314 and the prompt at
        // 346, inside the 380 pixel panel. Much taller cells would run past its lower edge.
        if (text && text[0])
            font->DrawTextNarrow(kConsoleTextX, (float)(kConsoleLinesShown - 1 - i) * line + kConsoleTextY,
                                 text);
    }
    // The two extra bytes are for the one-character prompt and the terminating zero.
    char edit[kConsoleLineWidth + 2];
    snprintf(edit, sizeof(edit), "%s%s", kConsolePrompt, mBuffer->GetEditLine());
    font->DrawTextNarrow(kConsoleTextX, (float)kConsolePromptRow * line + kConsoleTextY, edit);
    font->Flush();
    font->color = saved;
}
