// What the test environment changes in every test program before main, and what it found there.
#pragma once

// The system layer's log mask as the program started, before the environment switched the log off.
extern int gTestLogMaskAtStart;
