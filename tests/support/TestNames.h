// Names for parameterised test cases made from their readable descriptions: "height map of 0 x 0" becomes
// "HeightMapOf0X0", which gtest accepts as a case name.
#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace testnames
{

inline std::string CamelCase(const char* text)
{
    std::string name;
    bool upper = true;
    for (const char* c = text; *c; ++c)
    {
        if (!std::isalnum((unsigned char)*c))
        {
            upper = true;
            continue;
        }
        name += upper ? (char)std::toupper((unsigned char)*c) : *c;
        upper = false;
    }
    return name;
}

// For INSTANTIATE_TEST_SUITE_P over records that describe themselves in a field `name`.
template <typename Record> std::string ParamName(const ::testing::TestParamInfo<Record>& info)
{
    return CamelCase(info.param.name);
}

} // namespace testnames
