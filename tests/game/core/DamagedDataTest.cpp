// The real program started on damaged copies of its data folder: the player is told what is missing or
// damaged and where the game looked (message boxes read from standard error), and the game never crashes.
#ifdef TB_BUILT_DATA
#include "TestFiles.h"
#include "TestNames.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kWaitMs = 30000;

enum class Ends
{
    WithAnError, // the game cannot go on
    WhenClosed,  // the game goes on after telling the player
};

enum class Told
{
    InABox,   // a message box names the file
    InTheLog, // no Part has a message for it: the debug log names it
};

struct Damage
{
    const char* name;
    void (*apply)(const fs::path& data);
    const char* told;
    const char* where;
    Ends ends;
    Told how = Told::InABox;
};

void Halve(const fs::path& file)
{
    fs::resize_file(file, fs::file_size(file) / 2);
}

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

const Damage kDamages[] = {
    {"missing folder", [](const fs::path& data) { fs::remove_all(data); },
     "The game's data folder is missing.", "/Data", Ends::WithAnError},
    {"empty folder",
     [](const fs::path& data)
     {
         fs::remove_all(data);
         fs::create_directory(data);
     },
     "The game's data folder is empty.", "/Data", Ends::WithAnError},
    {"folder is a file",
     [](const fs::path& data)
     {
         fs::remove_all(data);
         Write(data, "not a folder");
     },
     "is a file, not a folder", "/Data", Ends::WithAnError},
    {"truncated font", [](const fs::path& data) { fs::resize_file(data / "Fonts" / "Arial_12B.abc", 30); },
     "A font the game needs is missing or damaged", "/Data/Fonts/Arial_12B.abc", Ends::WithAnError},
    {"garbage track list",
     [](const fs::path& data)
     { Write(data / "Maps" / "Tracks.ini", "\x01\x02garbage\n[[[]]\nnumTracks=zz\n"); },
     "The track list is missing or damaged", "/Data/Maps/Tracks.ini", Ends::WhenClosed},
    {"mower data cut in half", [](const fs::path& data) { Halve(data / "MowerData.ini"); },
     "The mower data is missing or damaged", "/Data/MowerData.ini", Ends::WhenClosed},
    {"rider model with a damaged mesh",
     [](const fs::path& data) { Halve(data / "Models" / "Rider" / "Rider.xmf"); }, "the rider is not drawn",
     "/Data/Models/Rider/Rider.ini", Ends::WhenClosed, Told::InTheLog},
    {"zero-byte sound", [](const fs::path& data) { fs::resize_file(data / "Sound" / "MenuPress.wav", 0); },
     "is refused: the file is empty", "/Data/Sound/MenuPress.wav", Ends::WhenClosed, Told::InTheLog},
    {"garbage mower data",
     [](const fs::path& data) { Write(data / "MowerData.ini", "\xff\xfe junk=1\n[Engine00]\nname=x\n"); },
     "The mower data is missing or damaged", "/Data/MowerData.ini", Ends::WhenClosed},
    // Without the screens the start-up script registers the window would show nothing the player can use.
    {"start-up script with a syntax error",
     [](const fs::path& data)
     { Write(data / "StartupQuick.lua", "Entity.CreateClass(\"Race\", Race\nend end\n"); },
     "so the game has no menus and cannot go on", "/Data/StartupQuick.lua", Ends::WithAnError},
    {"start-up script failing on its first line",
     [](const fs::path& data) { Write(data / "StartupQuick.lua", "error('no classes today')\n"); },
     "so the game has no menus and cannot go on", "/Data/StartupQuick.lua", Ends::WithAnError},
    {"start-up script that never ends",
     [](const fs::path& data) { Write(data / "StartupQuick.lua", "while true do end\n"); },
     "so the game has no menus and cannot go on", "/Data/StartupQuick.lua", Ends::WithAnError},
    {"start-up script spending its time in a library call",
     [](const fs::path& data) {
         Write(data / "StartupQuick.lua", "local h = {} while true do h[1] = string.rep('x', 1048576) end\n");
     },
     "so the game has no menus and cannot go on", "/Data/StartupQuick.lua", Ends::WithAnError},
    // Failing after it has registered every class, the script leaves a game the player can go on with.
    {"start-up script failing at its end",
     [](const fs::path& data)
     { std::ofstream(data / "StartupQuick.lua", std::ios::app) << "\nerror('after the classes')\n"; },
     "so no race can be started or finished", "/Data/StartupQuick.lua", Ends::WhenClosed},
    // The time bound stops a script that holds the frame in library calls, and the game goes on.
    {"start-up script ending in a loop of library calls",
     [](const fs::path& data)
     {
         std::ofstream(data / "StartupQuick.lua", std::ios::app)
             << "\nlocal h = {} while true do h[1] = string.rep('x', 1048576) end\n";
     },
     "ms without waiting", "/Data/StartupQuick.lua", Ends::WhenClosed},
};

class DamagedDataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests run the game under Xvfb";
        char pattern[] = "/tmp/tb-damaged-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        // A private runtime folder keeps the game's instance lock apart from every other test's.
        fs::create_directory(mFolder / "run");
        setenv("XDG_RUNTIME_DIR", (mFolder / "run").c_str(), 1);
        setenv("TURFBLITZ_MESSAGEBOX", "stderr", 1);
        std::error_code linked;
        fs::create_hard_link(TB_TURFBLITZ_PROGRAM, mFolder / "turfblitz", linked);
        if (linked)
            fs::copy_file(TB_TURFBLITZ_PROGRAM, mFolder / "turfblitz");
        fs::copy(TB_BUILT_DATA, mFolder / "Data", fs::copy_options::recursive);
        // The debug log goes to the standard error as well, for what only the log tells.
        testfiles::WriteGameConfig(mFolder.string() + "/", "debug=1\n");
    }

    void TearDown() override { fs::remove_all(mFolder); }

    // Starts the copy, reads its standard error until it says told and where (or ends), closes it when it
    // goes on, and returns its exit code (1000 + signal when a signal ended it).
    int Run(const std::string& told, const std::string& where, Ends ends, std::string* said)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0)
        {
            dup2(fds[1], 2);
            close(fds[0]);
            std::string program = (mFolder / "turfblitz").string();
            execl(program.c_str(), program.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        ReadUntil(fds[0], told, where, said);
        int toldIt = said->find(told) != std::string::npos && said->find(where) != std::string::npos;
        if (!toldIt)
            kill(pid, SIGKILL); // the test fails on what was said; it must not hang
        else if (ends == Ends::WhenClosed)
            kill(pid, SIGTERM); // arrives as a close request
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    static void ReadUntil(int fd, const std::string& told, const std::string& where, std::string* said)
    {
        struct pollfd p = {fd, POLLIN, 0};
        while ((said->find(told) == std::string::npos || said->find(where) == std::string::npos) &&
               poll(&p, 1, kWaitMs) > 0)
        {
            char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            said->append(buffer, (size_t)n);
        }
        // The rest of what it says, up to its end, when it ends by itself.
        while (poll(&p, 1, 0) > 0)
        {
            char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            said->append(buffer, (size_t)n);
        }
    }

    fs::path mFolder;
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}
} // namespace

// One test a damage, each starting the program once: the table as a whole would take minutes.
class DamagedDataCaseTest : public DamagedDataTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(DamagedDataCaseTest, ThePlayerIsToldWhatIsMissingAndWhereTheGameLooked)
{
    const Damage& d = GetParam();
    SCOPED_TRACE(d.name);
    fs::remove_all(mFolder / "Data");
    fs::copy(TB_BUILT_DATA, mFolder / "Data", fs::copy_options::recursive);
    d.apply(mFolder / "Data");
    std::string where = mFolder.string() + d.where;
    if (d.how == Told::InABox)
        where = "The game looked for it here:\n" + where;
    std::string said;
    int code = Run(d.told, where, d.ends, &said);
    EXPECT_NE(said.find(d.told), std::string::npos) << said;
    EXPECT_NE(said.find(where), std::string::npos) << said;
    if (d.ends == Ends::WithAnError)
        EXPECT_NE(code, 0) << said;
    else
        EXPECT_EQ(code, 0) << said;
    EXPECT_LT(code, 1000) << "ended by a signal: " << said;
    EXPECT_EQ(said.find("ERROR: AddressSanitizer"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDataCaseTest, ::testing::ValuesIn(kDamages),
                         testnames::ParamName<Damage>);

TEST_F(DamagedDataTest, TheSyntaxErrorIsQuotedToThePlayer)
{
    std::ofstream(mFolder / "Data" / "StartupQuick.lua") << "x = = 1\n";
    std::string said;
    EXPECT_NE(Run("The start-up script could not be run", "StartupQuick.lua:1:", Ends::WithAnError, &said), 0)
        << said;
    EXPECT_NE(said.find("StartupQuick.lua:1:"), std::string::npos) << said;
    EXPECT_NE(said.find("The menu screen \"MenuFirstProfile\" was never registered."), std::string::npos)
        << said;
}
#endif
