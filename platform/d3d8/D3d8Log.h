// Messages of the stand-in, written through OutputDebugString (standard error).
#pragma once

void D3d8Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
