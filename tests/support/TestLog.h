// The debug log written to a file of the test's for a scope, every message let through; the log's mask,
// outputs and file are put back as they were when the scope ends.
#pragma once

#include "SlLog.h"

#include <string>

namespace testlog
{

class LogToFile
{
  public:
    explicit LogToFile(const std::string& path)
        : mMask(SlLogGetMask()), mOutputs(SlLogGetOutputs()), mFile(SlLogGetFile())
    {
        SlLogSetFile(path.c_str());
        SlLogSetOutputs(SL_LOG_TO_FILE);
        SlLogSetMask(-1);
    }
    ~LogToFile()
    {
        SlLogSetMask(mMask);
        SlLogSetOutputs(mOutputs);
        SlLogSetFile(mFile.c_str());
    }
    LogToFile(const LogToFile&) = delete;
    LogToFile& operator=(const LogToFile&) = delete;

  private:
    int mMask, mOutputs;
    std::string mFile;
};

} // namespace testlog
