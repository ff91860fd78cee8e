// Linked into every test program, so that a test started by hand rather than by CTest never waits on a
// modal message box either, and so that tests which did not ask for a log write none: the program
// folder's "Debug.txt" is read by the tests that hold its lock, and tests of one folder run side by side.
#include "TestEnvironment.h"

#include <cstdlib>

// Weak: not every test program links the system layer.
int SlLogGetMask() __attribute__((weak));
void SlLogSetMask(int mask) __attribute__((weak));

int gTestLogMaskAtStart = 0;

#if defined(__SANITIZE_ADDRESS__)
// As CTest runs them (see the tests' environment in CMake): a test program started by hand tracks no
// dynamic TLS either, whose misread bounds can crash the leak check at exit.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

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
