// Linked into every test program, so that a test started by hand rather than by CTest never waits on a
// modal message box either.
#include <cstdlib>

namespace
{
struct MessageBoxesToStderr
{
    MessageBoxesToStderr() { setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1); }
} gMessageBoxesToStderr;
} // namespace
