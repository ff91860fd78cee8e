#include "Win32Instance.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// A private folder of the user's: the runtime folder, or one of our own in /tmp that we check is ours.
std::string UserFolder()
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return runtime;
    char path[64];
    snprintf(path, sizeof(path), "/tmp/turfblitz-%u", (unsigned)getuid());
    mkdir(path, 0700);
    if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return "";
    return path;
}

int IsDigits(const std::string& s)
{
    if (s.empty())
        return 0;
    for (char c : s)
        if (!isdigit((unsigned char)c))
            return 0;
    return 1;
}

std::string WithoutLeadingZeros(const std::string& digits)
{
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// The X server an X display name "host:display.screen" reaches, as "host:display": the screens are the same
// server's. No host and "unix" both name the local socket; any host name, localhost too, reaches a server
// over TCP, which may be another one (a forwarded display), so it keeps its own key. A name that does not
// read so (DECnet's "host::display" among them) is its own key.
std::string XServerKey(const std::string& name)
{
    size_t colon = name.rfind(':');
    if (colon == std::string::npos || (colon > 0 && name[colon - 1] == ':'))
        return name;
    size_t dot = name.find('.', colon);
    std::string display =
        name.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
    if (!IsDigits(display) || (dot != std::string::npos && !IsDigits(name.substr(dot + 1))))
        return name;
    std::string host = name.substr(0, colon);
    return (host == "unix" ? "" : host) + ":" + WithoutLeadingZeros(display);
}

// The display the windows open on: a copy on another display is another instance, whose window the search
// (which sees one display) could never find.
std::string DisplayName()
{
    const char* x11 = getenv("DISPLAY");
    if (x11 && *x11)
        return XServerKey(x11);
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? wayland : "nodisplay";
}

std::string BaseName(const char* className, const char* title)
{
    std::string name = "kx-";
    std::string display = DisplayName();
    for (const char* s : {display.c_str(), "-", className, "-", title})
        for (const char* c = s ? s : ""; *c; ++c)
            name += (isalnum((unsigned char)*c) || *c == '-') ? *c : '_';
    return name;
}

int FillAddress(const std::string& path, sockaddr_un* addr)
{
    memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path))
        return -1;
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return 0;
}

int PeerIsSameUser(int fd)
{
    ucred cred;
    socklen_t len = sizeof(cred);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

void HandleLine(const char* line, void (*handle)(void*, Win32InstanceRequest, int), void* user)
{
    int count = 0;
    if (sscanf(line, "flash %d", &count) == 1)
        handle(user, WIN32_REQUEST_FLASH, count);
    else if (strncmp(line, "raise", 5) == 0)
        handle(user, WIN32_REQUEST_RAISE, 0);
}

void ReadRequests(int fd, void (*handle)(void*, Win32InstanceRequest, int), void* user)
{
    char buffer[256];
    size_t used = 0;
    for (;;)
    {
        ssize_t n = read(fd, buffer + used, sizeof(buffer) - 1 - used);
        if (n <= 0)
            break;
        used += (size_t)n;
        buffer[used] = 0;
        char* start = buffer;
        while (char* end = strchr(start, '\n'))
        {
            *end = 0;
            HandleLine(start, handle, user);
            start = end + 1;
        }
        used = strlen(start);
        memmove(buffer, start, used);
        if (used == sizeof(buffer) - 1)
            used = 0; // a line this long is no request of ours
    }
}
} // namespace

int Win32InstanceAcquire(const char* className, const char* title, Win32InstanceLock* lock)
{
    std::string folder = UserFolder();
    if (folder.empty())
        return 0; // no private folder: nothing to guard, and nobody can find us
    std::string base = folder + "/" + BaseName(className, title);
    int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return -1;
    }
    lock->lockFd = fd;
    lock->socketPath = base + ".sock";
    sockaddr_un addr;
    if (FillAddress(lock->socketPath, &addr) != 0)
        return 0;
    unlink(lock->socketPath.c_str()); // left behind by a process that ended without cleaning up
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && bind(s, (sockaddr*)&addr, sizeof(addr)) == 0 && listen(s, 4) == 0)
        lock->listenFd = s;
    else if (s >= 0)
        close(s);
    return 0;
}

void Win32InstanceRelease(Win32InstanceLock* lock)
{
    if (lock->listenFd >= 0)
    {
        close(lock->listenFd);
        unlink(lock->socketPath.c_str());
    }
    if (lock->lockFd >= 0)
        close(lock->lockFd);
    lock->listenFd = lock->lockFd = -1;
}

int Win32InstanceConnect(const char* className, const char* title)
{
    std::string folder = UserFolder();
    if (folder.empty())
        return -1;
    std::string base = folder + "/" + BaseName(className, title);
    int lockFd = open((base + ".lock").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (lockFd < 0)
        return -1;
    int held = flock(lockFd, LOCK_EX | LOCK_NB) != 0;
    close(lockFd);
    if (!held)
        return -1;
    sockaddr_un addr;
    if (FillAddress(base + ".sock", &addr) != 0)
        return -1;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    if (connect(s, (sockaddr*)&addr, sizeof(addr)) != 0)
    {
        // The lock is held but nobody listens: the window exists, it just cannot be asked anything.
        close(s);
        return -2;
    }
    return s;
}

int Win32InstanceSend(int fd, Win32InstanceRequest request, int count)
{
    if (fd < 0)
        return -1;
    char line[32];
    int n = request == WIN32_REQUEST_FLASH ? snprintf(line, sizeof(line), "flash %d\n", count)
                                           : snprintf(line, sizeof(line), "raise\n");
    return write(fd, line, (size_t)n) == n ? 0 : -1;
}

void Win32InstancePoll(Win32InstanceLock* lock, void (*handle)(void*, Win32InstanceRequest, int), void* user)
{
    if (lock->listenFd < 0)
        return;
    for (;;)
    {
        int fd = accept4(lock->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The sender writes its few requests and closes; wait briefly for them.
        timeval timeout = {0, 200000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (PeerIsSameUser(fd))
            ReadRequests(fd, handle, user);
        close(fd);
    }
}
