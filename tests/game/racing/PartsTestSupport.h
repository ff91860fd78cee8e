// The mower-data fixtures of the part, jersey and roster tests.
#pragma once

#include <string>

namespace partstest
{

inline std::string FixturePath(const char* name)
{
    return std::string(TB_FIXTURES) + "/parts/" + name;
}

inline std::string MowerData()
{
    return FixturePath("MowerData.ini");
}

inline std::string TruncatedMowerData()
{
    return FixturePath("MowerDataTruncated.ini");
}

inline std::string MissingMowerData()
{
    return FixturePath("NoSuchMowerData.ini");
}

} // namespace partstest
