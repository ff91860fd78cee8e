/*
 * Reads the length that a list section declares and cuts it to the list's capacity, so a loader
 * looping to it stays within its storage.
 */
#include "MowerDataCount.h"

#include "SlLog.h"
#include "SlText.h"

int MowerDataCount(const char* section, const char* key, int max, const char* logName, const char* noun)
{
    int count = 0;
    if (SlTextSetSection(section) != 0)
        return 0;
    SlTextGetInt(&count, key, 0);
    if (count > max)
    {
        SlLog(SL_LOG_WARNING, "%s: %s is %i, only the first %i %s are kept\n", logName, key, count, max,
              noun);
        count = max;
    }
    return count;
}
