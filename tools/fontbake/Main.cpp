/*
 * Reads the command line into FontBakeOptions, hands it to FontBake and turns the outcome into an
 * exit code. Options and the three positional arguments may come in any order. A malformed command
 * line ends with the usage and 2; a failed bake prints its reason and gives 1.
 */
#include "FontBake.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void Usage()
{
    fprintf(stderr, "usage: fontbake [--outline N] [--texture-width N] [--dds] FONT.ttf PIXELS OUTPUT-STEM\n"
                    "  writes OUTPUT-STEM.abc and OUTPUT-STEM.tga (OUTPUT-STEM.dds with --dds)\n");
}

// A whole decimal number, or -1.
int Number(const char* text)
{
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // Empty text leaves *end at 0 too, so it needs its own test; "12px" stops at 'p' and gives -1.
    if (!*text || *end || v < 0 || v > 100000)
        return -1;
    return (int)v;
}

} // namespace

int main(int argc, char** argv)
{
    FontBakeOptions options;
    const char* positional[3] = {};
    int count = 0;
    for (int i = 1; i < argc; i++)
    {
        // An option missing its value fails the i + 1 < argc test and falls through to the usage
        // branch.
        if (!strcmp(argv[i], "--dds"))
            options.dds = 1;
        else if (!strcmp(argv[i], "--outline") && i + 1 < argc)
            options.outline = Number(argv[++i]);
        else if (!strcmp(argv[i], "--texture-width") && i + 1 < argc)
            options.textureWidth = Number(argv[++i]);
        else if ((argv[i][0] == '-' && argv[i][1]) || count == 3)
        {
            Usage();
            return 2;
        }
        else
            positional[count++] = argv[i];
    }
    if (count != 3)
    {
        Usage();
        return 2;
    }
    options.fontPath = positional[0];
    options.pixelSize = Number(positional[1]);
    std::string error;
    if (FontBake(options, positional[2], &error) != 0)
    {
        fprintf(stderr, "fontbake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
