// The alignment codes of a text font: where the pen lies on the text's box.
#pragma once

enum TextAlign
{
    TEXT_ALIGN_LEFT = 0, // or top: the pen is the corner
    TEXT_ALIGN_CENTRE = 1,
    TEXT_ALIGN_RIGHT = 2, // or bottom
    TEXT_ALIGN_TOP = TEXT_ALIGN_LEFT,
    TEXT_ALIGN_BOTTOM = TEXT_ALIGN_RIGHT,
};
