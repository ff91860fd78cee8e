// "MowerData.ini" over untrusted text: the six part catalogues, the roster of computer racers and the
// jerseys, then a mower built from whatever was read.
#include "FuzzIniFile.h"
#include "MowerData.h"
#include "SlLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    MowerData::Load(kFuzzIniName, nullptr);
    int counts[PART_KIND_COUNT];
    MowerData::PartCounts(counts);
    for (int count : counts)
    {
        if (count < 0 || count > kPartKindItemMax)
            __builtin_trap();
    }
    MowerData::Free();
    SlTextUnload();
    return 0;
}
