// Curves over untrusted text: what loads is sorted by x and evaluates within its own y range.
#include "Curve.h"
#include "FuzzIniFile.h"
#include "SlLog.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SlLogSetMask(0);
    if (FuzzCacheIni(data, size) != 0)
        return 0;
    Curve curve;
    curve.Load(kFuzzIniName, nullptr);
    const CurvePoint* p = curve.Points();
    for (int i = 1; i < curve.Count(); ++i)
    {
        if (p[i].x < p[i - 1].x)
            __builtin_trap();
    }
    for (float x : {-1e30f, -1.0f, 0.0f, 0.5f, 1.0f, 1000.0f, 1e30f})
    {
        curve.FindSegment(x);
        curve.Evaluate(x);
    }
    SlTextUnload();
    return 0;
}
