// A time-keyed 3-D path, followed linearly or as a Catmull-Rom spline: track camera keys and the camera's
// key-frame mode.
#pragma once

#include "Vec3.h"

struct PathKey
{
    Vec3 position;
    float time;
    PathKey* next;

    float GetTime() const { return time; }
    PathKey* GetNext() const { return next; }
    void SetNext(PathKey* key) { next = key; }
    PathKey* NextOrSelf() { return next ? next : this; }
};

constexpr int kKeyPathLinear = 0;
constexpr int kKeyPathSpline = 1;

class KeyPath
{
  public:
    KeyPath();
    // Deletes every key.
    ~KeyPath();
    KeyPath(const KeyPath&) = delete;
    KeyPath& operator=(const KeyPath&) = delete;

    // Takes ownership of a key made with new; it goes after every key of the same or an earlier time.
    void InsertKey(PathKey* key);
    void Clear();
    // The last key's time; 0 without keys.
    float GetEndTime() const;
    // The last key whose time is at most t; NULL when t is before the first key or not before the last.
    PathKey* FindKeyBefore(float t) const;
    // Before the first key and from the last key on, the first key's position. 0, or -1 with out zeroed
    // when the path has no keys.
    int GetPosition(float t, Vec3* out) const;

    PathKey* mHead;
    // kKeyPathSpline, or anything else for linear.
    int mMode;

  private:
    void GetLinear(float t, Vec3* out) const;
    void GetSpline(float t, Vec3* out) const;
};
