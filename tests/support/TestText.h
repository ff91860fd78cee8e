// Small text helpers shared by the test suites, for what a test reads back from a log or standard error.
#pragma once

#include <string>

namespace testtext
{

// How often part stands in text, counted without overlaps.
inline int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace testtext
