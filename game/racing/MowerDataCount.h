// The item count of a list section of the mower data, held to what the list can keep.
#pragma once

// Reads key in section of the loaded text; 0 when the section is missing. A count above max is logged as
// "<logName>: <key> is N, only the first max <noun> are kept" and cut to max.
int MowerDataCount(const char* section, const char* key, int max, const char* logName, const char* noun);
