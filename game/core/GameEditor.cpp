/*
 * Keeps the function that makes the editor, nullptr until one is set.
 */
#include "GameEditor.h"

namespace
{
GameEditorMaker gMaker = nullptr;
}

void GameSetEditorMaker(GameEditorMaker maker)
{
    gMaker = maker;
}

GameEditorMaker GameGetEditorMaker()
{
    return gMaker;
}
