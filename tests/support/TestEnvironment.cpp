// Linked into every test program, so that a test started by hand rather than by CTest never waits on a
// modal message box either, and so that tests which did not ask for a log write none: the program
// folder's "Debug.txt" is read by the tests that hold its lock, and tests of one folder run side by side.
#include "TestEnvironment.h"

#include <cstdlib>

// Weak: not every test program links the system layer.
int SlLogGetMask() __attribute__((weak));
void SlLogSetMask(int mask) __attribute__((weak));

int gTestLogMaskAtStart = 0;

namespace
{
struct TestDefaults
{
    TestDefaults()
    {
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        if (SlLogGetMask && SlLogSetMask)
        {
            gTestLogMaskAtStart = SlLogGetMask();
            SlLogSetMask(0);
        }
    }
} gTestDefaults;
} // namespace
