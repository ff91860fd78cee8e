/*
 * Evaluates straight-line segments between points that are either borrowed from the caller or read
 * from a text section and owned. SetPoints() and Load() both start with Free(), so a curve holds
 * one set at a time and mOwnsPoints tells whether to release it. Evaluate() settles the ends
 * itself and asks FindSegment() for the rest.
 */
#include "Curve.h"

#include "SlLog.h"
#include "SlMem.h"
#include "SlText.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr const char* kDefaultSection = "Curve";
constexpr int kPointKeySize = 16;

const CurvePoint kMenuArcPoints[] = {
    {62, 401}, {118, 368}, {175, 350}, {240, 344}, {301, 349}, {356, 370}, {417, 401},
};

// Stable, so points of equal x keep their file order.
void SortByX(CurvePoint* points, int count)
{
    for (int i = 1; i < count; ++i)
    {
        CurvePoint p = points[i];
        int j = i;
        for (; j > 0 && points[j - 1].x > p.x; --j)
            points[j] = points[j - 1];
        points[j] = p;
    }
}

// A NaN would compare false with everything and upset both the sort and the segment search, so
// only finite values get through.
float ReadCoordinate(const char* key, const char* section)
{
    float value = 0;
    SlTextGetFloat(&value, key, 0);
    if (std::isfinite(value))
        return value;
    SlLog(SL_LOG_WARNING, "Curve: %s in [%s] is not a number, 0 taken\n", key, section);
    return 0;
}

int ReadPoints(CurvePoint* points, int count, const char* section)
{
    char key[kPointKeySize];
    for (int i = 0; i < count; ++i)
    {
        snprintf(key, sizeof(key), "%03i.x", i);
        points[i].x = ReadCoordinate(key, section);
        snprintf(key, sizeof(key), "%03i.y", i);
        points[i].y = ReadCoordinate(key, section);
    }
    SortByX(points, count);
    return 0;
}
} // namespace

Curve gMenuArcCurve(kMenuArcPoints, sizeof(kMenuArcPoints) / sizeof(kMenuArcPoints[0]));

Curve::Curve() : mCount(0), mPoints(nullptr), mOwnsPoints(0) {}

// Delegating to the default constructor comes first because SetPoints() calls Free(), which reads
// mOwnsPoints and mPoints.
Curve::Curve(const CurvePoint* points, int count) : Curve()
{
    SetPoints(points, count);
}

Curve::Curve(const char* iniPath, const char* section) : Curve()
{
    Load(iniPath, section);
}

Curve::~Curve()
{
    Free();
}

void Curve::Free()
{
    if (mOwnsPoints)
        SlFree(const_cast<CurvePoint*>(mPoints));
    mPoints = nullptr;
    mCount = 0;
    mOwnsPoints = 0;
}

void Curve::SetPoints(const CurvePoint* points, int count)
{
    Free();
    if (!points || count <= 0)
        return;
    mPoints = points;
    mCount = count;
}

int Curve::Load(const char* iniPath, const char* section)
{
    Free();
    if (!section)
        section = kDefaultSection;
    int loaded = SlTextLoad(iniPath);
    if (loaded < 0)
        return -1;
    int count = 0;
    // Without the section the count stays 0, no points are allocated and the load ends in -1.
    if (SlTextSetSection(section) == 0)
        SlTextGetInt(&count, "numPoints", 0);
    if (count > kCurveMaxPoints)
    {
        SlLog(SL_LOG_WARNING, "Curve: [%s] lists %i points, only the first %i are read\n", section, count,
              kCurveMaxPoints);
        count = kCurveMaxPoints;
    }
    CurvePoint* points = count > 0 ? static_cast<CurvePoint*>(SlMalloc(sizeof(CurvePoint) * count)) : nullptr;
    if (points)
        ReadPoints(points, count, section);
    // Done before the check for missing points, so that a failed load also unloads the text. Only
    // a result of 0 from SlTextLoad() is paired with an unload here.
    if (loaded == 0)
        SlTextUnload();
    if (!points)
        return -1;
    mPoints = points;
    mCount = count;
    mOwnsPoints = 1;
    return 0;
}

int Curve::FindSegment(float x) const
{
    int i = 0;
    while (i < mCount && mPoints[i].x <= x)
        ++i;
    return i == mCount ? mCount : i - 1;
}

float Curve::Evaluate(float x) const
{
    if (mCount <= 0)
        return 0;
    const CurvePoint& first = mPoints[0];
    const CurvePoint& last = mPoints[mCount - 1];
    // Written as a negation so that a NaN x also ends here, with the first y.
    if (!(x > first.x))
        return first.y;
    if (x >= last.x)
        return last.y;
    int i = FindSegment(x);
    if (i < 0 || i >= mCount - 1)
        return last.y;
    const CurvePoint& a = mPoints[i];
    const CurvePoint& b = mPoints[i + 1];
    float width = b.x - a.x;
    // Only a caller's unsorted points can get here with a segment of no width.
    if (!(width > 0))
        return a.y;
    // On the menu arc, x = 90 falls between (62, 401) and (118, 368): 401 - 33 / 56 * 28 = 384.5.
    return a.y + (b.y - a.y) / width * (x - a.x);
}
