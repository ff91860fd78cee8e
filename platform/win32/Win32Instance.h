// The per-user lock that lets a second process find the window of the first one.
// Inside the stand-in only.
#pragma once

#include <string>

struct Win32InstanceLock
{
    int lockFd = -1;
    int listenFd = -1;
    std::string socketPath;
};

// Takes the lock for a class and title and listens for requests; 0, or -1 when another process holds it.
int Win32InstanceAcquire(const char* className, const char* title, Win32InstanceLock* lock);
void Win32InstanceRelease(Win32InstanceLock* lock);

// Connects to the process holding the lock; a descriptor, or -1 when no process holds it.
int Win32InstanceConnect(const char* className, const char* title);

enum Win32InstanceRequest
{
    WIN32_REQUEST_NONE,
    WIN32_REQUEST_FLASH,
    WIN32_REQUEST_RAISE,
};

int Win32InstanceSend(int fd, Win32InstanceRequest request, int count);

// Reads every request waiting on the lock's socket and calls handle for each.
void Win32InstancePoll(Win32InstanceLock* lock, void (*handle)(void* user, Win32InstanceRequest request, int count),
                       void* user);
