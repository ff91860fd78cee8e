/*
 * Runs one of two jobs: building the whole data folder from the sources, or printing one sample
 * track's entity file to standard output. Misuse and an unknown track name both end in Usage,
 * which lists the valid track names and returns 2. A job that fails returns 1, with the reason
 * from the builder on stderr.
 */
#include "SampleData.h"
#include "SampleTracks.h"

#include <cstdio>
#include <cstring>

namespace
{
int Usage()
{
    fprintf(stderr, "usage: sampledata [--typefaces DIR] DATA-SOURCES OUTPUT-DATA-FOLDER\n"
                    "       sampledata --print-track NAME   (the track's entity file, to standard output)\n"
                    "tracks:");
    for (int i = 0; i < SampleTrackCount(); ++i)
        fprintf(stderr, " %s", SampleTrackAt(i).name);
    fprintf(stderr, "\n");
    return 2;
}

int PrintTrack(const char* name)
{
    const SampleTrack* track = SampleTrackFind(name);
    if (!track)
        return Usage();
    std::string text, error;
    if (SampleTrackEntityFile(*track, &text, &error) != 0)
    {
        fprintf(stderr, "sampledata: %s\n", error.c_str());
        return 1;
    }
    fwrite(text.data(), 1, text.size(), stdout);
    // The text may still be buffered after fwrite, so the flush is what brings a write error into
    // the exit code.
    return fflush(stdout) == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Only this exact form prints a track; with any other argument count, --print-track meets the
    // '-' test below and gets the usage.
    if (argc == 3 && !strcmp(argv[1], "--print-track"))
        return PrintTrack(argv[2]);
    SampleDataOptions options;
    const char* positional[2] = {};
    int count = 0;
    for (int i = 1; i < argc; i++)
    {
        if (!strcmp(argv[i], "--typefaces") && i + 1 < argc)
            options.typefaceDir = argv[++i];
        else if (argv[i][0] == '-' || count == 2)
            return Usage();
        else
            positional[count++] = argv[i];
    }
    if (count != 2)
        return Usage();
    options.sourceDir = positional[0];
    options.outDir = positional[1];
    std::string error;
    if (SampleDataBuild(options, &error) != 0)
    {
        fprintf(stderr, "sampledata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
