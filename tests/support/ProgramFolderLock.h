// The game keeps its saves and its log in the program folder, which every test process of one test program
// shares: the tests that run the game take turns through a lock file there.
#pragma once

#include "SlSystem.h"
#include "TestFiles.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

class ProgramFolderLock
{
  public:
    // Blocks until this process holds the folder. 0, or -1 when the lock file cannot be opened.
    int Acquire()
    {
        mFolder = SlProgramFolder();
        mFd = open((mFolder + "game-test.lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (mFd < 0)
            return -1;
        flock(mFd, LOCK_EX);
        return 0;
    }

    // What a test before may have left when it failed: the data and save folders and the log. Every test
    // that runs the game starts from a folder without them.
    void StartClean() const
    {
        testfiles::RemoveAll(mFolder + "Data");
        testfiles::RemoveAll(mFolder + "Saves");
        unlink((mFolder + "Debug.txt").c_str());
    }

    void Release()
    {
        if (mFd < 0)
            return;
        flock(mFd, LOCK_UN);
        close(mFd);
        mFd = -1;
    }

    // The program folder, with its trailing separator.
    const std::string& Folder() const { return mFolder; }

  private:
    std::string mFolder;
    int mFd = -1;
};
