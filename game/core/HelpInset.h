// The numbers of the help insets, seen by scripts as the globals HI_*.
#pragma once

enum HelpInset
{
    HI_LEFTDRAW = 0,
    HI_LEFTSHOOT = 1,
    HI_RIGHTRELEASE = 2,
    HI_WSADDRIVE = 3,
    HI_SPACETROLL = 4,
    HI_SPACEDRIVE = 5,
    HI_FIVEMIN = 6,
    HI_FOURMIN = 7,
    HI_THREEMIN = 8,
    HI_TWOMIN = 9,
    HI_ONEMIN = 10,
    HI_HEADBACK = 11,
};
