// Ends the test program with a message when what it guards blocks for longer than a few seconds: a test of a
// call that must return at once (an open of a named pipe) then fails instead of hanging the run.
#pragma once

#include <csignal>
#include <unistd.h>

namespace testwatch
{

class Watchdog
{
  public:
    explicit Watchdog(unsigned seconds = 5) : mPrevious(signal(SIGALRM, Bark)) { alarm(seconds); }
    ~Watchdog()
    {
        alarm(0);
        signal(SIGALRM, mPrevious);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    static void Bark(int)
    {
        const char text[] = "\nWatchdog: a call that must return at once blocked; the test fails\n";
        (void)!write(2, text, sizeof text - 1);
        _exit(1);
    }

    void (*mPrevious)(int);
};

} // namespace testwatch
