#include "ConsoleBanner.h"

#include <csignal>

int main()
{
    // A reader that goes away is a failing console call like any other: it must not end the program.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<ConsoleWriter> console = ConsoleWriterOpenStdOut();
    DrawBanner(*console);
    console->Close();
    return 0;
}
