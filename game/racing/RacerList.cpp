/*
 * Keeps a packed array of mower pointers: entries 0 to sCount - 1 are in use and the rest are
 * null. The list does not own the mowers, so each must be removed before it is freed.
 */
#include "RacerList.h"

#include "SlLog.h"

Buggy1* RacerList::sRacers[kRacerListMax] = {};
int RacerList::sCount = 0;

int RacerList::Add(Buggy1* mower)
{
    if (!mower || Contains(mower))
        return -1;
    if (sCount >= kRacerListMax)
    {
        SlLog(1, "RacerList full: %d mowers, one more refused\n", kRacerListMax);
        return -1;
    }
    sRacers[sCount++] = mower;
    return 0;
}

void RacerList::Remove(const Buggy1* mower)
{
    int kept = 0;
    // Closes the gap and keeps the order: removing B from A, B, C leaves A, C and a count of 2.
    // Later indices shift down, so a forward loop that removes entries would skip one.
    for (int i = 0; i < sCount; ++i)
        if (sRacers[i] != mower)
            sRacers[kept++] = sRacers[i];
    for (int i = kept; i < sCount; ++i)
        sRacers[i] = nullptr;
    sCount = kept;
}

int RacerList::Count()
{
    return sCount;
}

Buggy1* RacerList::Get(int index)
{
    if (index < 0 || index >= sCount)
        return nullptr;
    return sRacers[index];
}

int RacerList::Contains(const Buggy1* mower)
{
    for (int i = 0; i < sCount; ++i)
        if (sRacers[i] == mower)
            return 1;
    return 0;
}

void RacerList::Clear()
{
    for (int i = 0; i < sCount; ++i)
        sRacers[i] = nullptr;
    sCount = 0;
}
