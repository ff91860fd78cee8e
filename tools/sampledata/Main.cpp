#include "SampleData.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    SampleDataOptions options;
    const char* positional[2] = {};
    int count = 0;
    for (int i = 1; i < argc; i++)
    {
        if (!strcmp(argv[i], "--typefaces") && i + 1 < argc)
            options.typefaceDir = argv[++i];
        else if (argv[i][0] == '-' || count == 2)
        {
            fprintf(stderr, "usage: sampledata [--typefaces DIR] DATA-SOURCES OUTPUT-DATA-FOLDER\n");
            return 2;
        }
        else
            positional[count++] = argv[i];
    }
    if (count != 2)
    {
        fprintf(stderr, "usage: sampledata [--typefaces DIR] DATA-SOURCES OUTPUT-DATA-FOLDER\n");
        return 2;
    }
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
