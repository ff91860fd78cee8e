// A piecewise-linear function y(x) over points sorted by x: engine torque, drive-train and menu curves.
#pragma once

struct CurvePoint
{
    float x;
    float y;
};

// Loaded curves hold at most this many points; the rest of a longer list is ignored (logged).
constexpr int kCurveMaxPoints = 1000;

class Curve
{
  public:
    Curve();
    // Lies over the caller's points, which must stay alive and sorted by x; they are not freed.
    Curve(const CurvePoint* points, int count);
    Curve(const char* iniPath, const char* section);
    ~Curve();
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    void Free();
    void SetPoints(const CurvePoint* points, int count);
    // "numPoints" and the points "000.x", "000.y", ... of section (NULL: "Curve") through the text reader.
    // The points are sorted by x and owned by the curve. 0, or -1 with an empty curve.
    int Load(const char* iniPath, const char* section);

    // The last point whose x is not greater than x: count when all are, -1 when none.
    int FindSegment(float x) const;
    // Clamped to the first and last y outside the points; 0 for an empty curve.
    float Evaluate(float x) const;

    int Count() const { return mCount; }
    const CurvePoint* Points() const { return mPoints; }

  private:
    int mCount;
    const CurvePoint* mPoints;
    int mOwnsPoints;
};

// The screen-space arc of the main menu's buttons: x across the screen, y its height there.
extern Curve gMenuArcCurve;
