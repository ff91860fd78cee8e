/*
 * Keeps one EditorMaker for the whole program, null until one is set.
 */
#include "Editor.h"

namespace
{
EditorMaker gMaker = nullptr;
}

void GameSetEditorMaker(EditorMaker maker)
{
    gMaker = maker;
}

EditorMaker GameGetEditorMaker()
{
    return gMaker;
}
