// The live mowers, for start-grid spacing, the free-spot search and the computer driver's awareness. Each
// mower is held once from its creation to its destruction; a full list refuses more.
#pragma once

class Buggy1;

constexpr int kRacerListMax = 25;

class RacerList
{
  public:
    // 0; -1 for NULL, for a mower already held, or when the list is full (logged).
    static int Add(Buggy1* mower);
    // Drops every entry of the mower.
    static void Remove(const Buggy1* mower);
    static int Count();
    // NULL outside 0 .. Count() - 1.
    static Buggy1* Get(int index);
    static int Contains(const Buggy1* mower);
    static void Clear();

  private:
    static Buggy1* sRacers[kRacerListMax];
    static int sCount;
};
