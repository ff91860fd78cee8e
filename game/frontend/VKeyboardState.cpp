/*
 * Keeps the one keyboard state and hands out its address.
 */
#include "VKeyboardState.h"

namespace
{
VKeyboardState gState = {u"VIRTUAL KEYBAORD", u"ERROR", kKeyboardTextSize, 1, 1};
}

VKeyboardState* VKeyboardGetState()
{
    return &gState;
}
