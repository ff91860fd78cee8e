#include "GameConsole.h"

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
        mScript->SetAutoDelete(0);
    }
    else
        SlLog(SL_LOG_GENERAL, "GameConsole: %s\n", kConsoleNoScript);
    for (const char* line : kConsoleBanner)
        AddLine(line);
}

GameConsole::~GameConsole()
{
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
    do
    {
        const char* end = strchr(text, '\n');
        size_t length = end ? (size_t)(end - text) : strlen(text);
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
