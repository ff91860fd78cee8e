/*
 * Keeps one borrowed pointer to the menu entry points; nothing is copied or freed.
 */
#include "GameMenus.h"

namespace
{
const GameMenus* gMenus = nullptr;
}

void GameSetMenus(const GameMenus* menus)
{
    gMenus = menus;
}

const GameMenus* GameGetMenus()
{
    return gMenus;
}
