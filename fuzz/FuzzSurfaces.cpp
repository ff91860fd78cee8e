// "Surfaces.ini" over untrusted text: the surfaces and their pair table.
#include "FuzzIniFile.h"
#include "SlLog.h"
#include "SurfaceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    SurfaceTable* table = SurfaceTable::Acquire();
    table->Load(kFuzzIniName);
    for (int i = 0; i < 40; ++i)
        table->GetPair(i % 7, i / 7);
    SurfaceTable::FindSurface("Grass");
    SurfaceTable::Release();
    SlTextUnload();
    return 0;
}
