// Where the host's prefix is found: the launchers' layouts, the choice among
// them, and the detection of a running Wine server.
#include "app/PrefixChoice.h"
#include "host/HostProduct.h"
#include "platform/wine/LauncherPrefixes.h"
#include "platform/wine/WineServer.h"
#include "tests/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The host key as a 32-bit program reads it from a 64-bit prefix: in a registry text given the
// "win64" mark, under Software\Wow6432Node.
const std::string HostKey64 =
    RegistryText("[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4] 1660365260\n"
                 "\"ServerPath\"=\"C:\\\\Host\"\n",
                 "win64");
// The key in the 64-bit view only, which a 32-bit program does not see.
const std::string HostKeyWrongView =
    RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"C:\\\\Host\"\n", "win64");
// A registry holding an unrelated key only, for prefixes that exist but do not hold the host.
const std::string NoHost = RegistryText("[Software\\\\Other]\n\"A\"=\"b\"\n");

// Here a prefix is a folder holding system.reg; its folders are created first so that the file has
// somewhere to go.
void MakePrefix(const std::string& Path, const std::string& SystemReg) {
    std::filesystem::create_directories(Path);
    WriteBytes(Path + "/system.reg", SystemReg);
}

class Prefixes : public testing::Test {
protected:
    std::string Home() const { return Dir.GetPath().string(); }
    // Dir must stay declared before HomeEnv, because members are initialised in declaration order
    // and HomeEnv's initialiser reads Dir's path.
    TTempDir Dir;
    TScopedEnv HomeEnv{"HOME", Dir.GetPath().string()};
    // With nullptr the variable is cleared, so ChoosePrefix takes no prefix from the environment
    // and looks under HOME.
    TScopedEnv PrefixEnv{"WINEPREFIX", nullptr};
    // The launchers' folders are those of the home folder only.
    TScopedEnv DataEnv{"XDG_DATA_HOME", nullptr};
    TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(Prefixes, EachLauncherLayoutIsFound) {
    struct TCase {
        const char* Launcher;
        const char* Name;
        std::string Folder; // under Home
    };
    for (const TCase& Case : {
             TCase{"Wine", ".wine", "/.wine"},
             TCase{"Bottles", "Office", "/.local/share/bottles/bottles/Office"},
             TCase{"Bottles", "Flat", "/.var/app/com.usebottles.bottles/data/bottles/bottles/Flat"},
             TCase{"Lutris", "halvora", "/Games/halvora"},
             TCase{"PlayOnLinux", "Halvora5", "/.PlayOnLinux/wineprefix/Halvora5"},
             TCase{"CrossOver", "Tools", "/.cxoffice/Tools"},
             TCase{"Steam", "220", "/.local/share/Steam/steamapps/compatdata/220/pfx"},
             TCase{"Steam", "4000", "/SteamLibrary/steamapps/compatdata/4000/pfx"},
         }) {
        // Each case gets a home of its own, set as HOME over the fixture's, so exactly one prefix
        // exists and both LauncherPrefixes and ChoosePrefix see it alone.
        TTempDir Single;
        std::string SingleHomePath = Single.GetPath().string();
        TScopedEnv SingleHome("HOME", SingleHomePath);
        std::filesystem::create_directories(SingleHomePath + "/.local/share/Steam/steamapps");
        // A Steam library list naming <home>/SteamLibrary is written in every case. The last case
        // is found only through it, and in the other cases the list adds no prefix of its own, as
        // the count of one shows.
        WriteBytes(SingleHomePath + "/.local/share/Steam/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + SingleHomePath +
                       "/SteamLibrary\"\n\t}\n}\n");
        MakePrefix(SingleHomePath + Case.Folder, HostKey64);
        std::vector<TLauncherPrefix> Found = LauncherPrefixes(SingleHomePath);
        ASSERT_EQ(Found.size(), 1u) << Case.Folder;
        EXPECT_EQ(Found[0].Launcher, Case.Launcher);
        EXPECT_EQ(Found[0].Name, Case.Name);
        EXPECT_EQ(Found[0].Path, SingleHomePath + Case.Folder);
        // With WINEPREFIX cleared, the single prefix holding the host is the one chosen, whichever
        // launcher's layout it has.
        TPrefixChoice Choice = ChoosePrefix(std::nullopt);
        EXPECT_EQ(Choice.Kind, TPrefixChoice::Chosen) << Case.Folder;
        EXPECT_EQ(Choice.Path, SingleHomePath + Case.Folder);
    }
}

TEST_F(Prefixes, OnlyPrefixesHoldingTheKeyInTheProgramsViewCount) {
    MakePrefix(Home() + "/.wine", NoHost);
    MakePrefix(Home() + "/Games/wrongview", HostKeyWrongView);
    MakePrefix(Home() + "/Games/other", NoHost);
    std::filesystem::create_directories(Home() + "/Games/empty");
    // Three, not four: .wine, wrongview and other hold a system.reg and are listed, while the
    // empty folder has none. None of the three holds the key in the 32-bit view, so nothing is
    // chosen.
    EXPECT_EQ(LauncherPrefixes(Home()).size(), 3u);
    TPrefixChoice None = ChoosePrefix(std::nullopt);
    EXPECT_EQ(None.Kind, TPrefixChoice::NoneFound);
    // With nothing found, Path still names the default ~/.wine, and Looked lists the places that
    // were searched.
    EXPECT_EQ(None.Path, Home() + "/.wine");
    EXPECT_EQ(None.Looked, LauncherPlaces(Home()));

    MakePrefix(Home() + "/Games/halvora", HostKey64);
    MakePrefix(Home() + "/.cxoffice/Halvora", HostKey64);
    TPrefixChoice Several = ChoosePrefix(std::nullopt);
    ASSERT_EQ(Several.Kind, TPrefixChoice::Several);
    ASSERT_EQ(Several.Found.size(), 2u);
    // Found lists Lutris's ~/Games prefix before CrossOver's ~/.cxoffice one.
    EXPECT_EQ(Several.Found[0].Path, Home() + "/Games/halvora");
    EXPECT_EQ(Several.Found[1].Path, Home() + "/.cxoffice/Halvora");
    EXPECT_EQ(PrefixesWithHost().size(), 2u);

    // A default prefix that holds the host is used without looking further.
    MakePrefix(Home() + "/.wine", HostKey64);
    TPrefixChoice Default = ChoosePrefix(std::nullopt);
    EXPECT_EQ(Default.Kind, TPrefixChoice::Chosen);
    EXPECT_EQ(Default.Path, Home() + "/.wine");
}

// halvora is reached again through the ~/.cxoffice/same link, and Steam's compatdata/7 through
// both ~/.local/share/Steam and the ~/.steam/steam link. Each appears once, and halvora is listed
// under Lutris, where its real folder lies.
TEST_F(Prefixes, AFolderReachedTwiceComesOnce) {
    MakePrefix(Home() + "/Games/halvora", HostKey64);
    std::filesystem::create_directories(Home() + "/.cxoffice");
    std::filesystem::create_directory_symlink(Home() + "/Games/halvora",
                                              Home() + "/.cxoffice/same");
    std::filesystem::create_directories(Home() + "/.local/share");
    // create_directory_symlink makes no parent folders, so ~/.steam must exist before the link
    // below is made.
    std::filesystem::create_directories(Home() + "/.steam");
    MakePrefix(Home() + "/.local/share/Steam/steamapps/compatdata/7/pfx", HostKey64);
    std::filesystem::create_directory_symlink(Home() + "/.local/share/Steam",
                                              Home() + "/.steam/steam");
    std::vector<TLauncherPrefix> Found = LauncherPrefixes(Home());
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_EQ(Found[0].Launcher, "Lutris");
    EXPECT_EQ(Found[1].Launcher, "Steam");
}

TEST_F(Prefixes, GivenOrNamedPrefixIsUsedAsItIsOrRefused) {
    // The host's prefix is present so that the refused cases show a given or named prefix is
    // refused, not replaced by one found by search.
    MakePrefix(Home() + "/Games/halvora", HostKey64);
    struct TCase {
        std::optional<std::string> Given;
        const char* Variable;
        TPrefixChoice::TKind Kind;
        std::string Path;
    };
    for (const TCase& Case : {
             // A given path wins over WINEPREFIX and is taken with its trailing slash dropped
             // ("/srv/p/" gives "/srv/p"). A relative or empty given path is refused even when an
             // absolute WINEPREFIX is set. With no path given, WINEPREFIX is held to the same
             // rule.
             TCase{"/srv/p/", nullptr, TPrefixChoice::Chosen, "/srv/p"},
             TCase{"rel/p", "/srv/q", TPrefixChoice::Refused, ""},
             TCase{"", nullptr, TPrefixChoice::Refused, ""},
             TCase{std::nullopt, "/srv/q", TPrefixChoice::Chosen, "/srv/q"},
             TCase{std::nullopt, "Games/halvora", TPrefixChoice::Refused, ""},
             TCase{std::nullopt, "", TPrefixChoice::Refused, ""},
         }) {
        TScopedEnv Variable("WINEPREFIX", Case.Variable);
        TPrefixChoice Choice = ChoosePrefix(Case.Given);
        EXPECT_EQ(Choice.Kind, Case.Kind) << Case.Given.value_or("(none)");
        EXPECT_EQ(Choice.Path, Case.Path) << Case.Given.value_or("(none)");
        // An error text comes with a refusal, and only with one.
        EXPECT_EQ(Choice.Error.empty(), Case.Kind != TPrefixChoice::Refused);
    }
}

// Holds an fcntl lock on File in a child process, as a running server holds
// its lock file, until the object goes.
class TLockHolder {
public:
    // Through the Ready pipe the child reports whether it got the lock, and the Release pipe keeps
    // it waiting, lock held, until the parent closes its write end. A child is needed because
    // fcntl locks belong to a process, and a process never conflicts with its own locks.
    explicit TLockHolder(const std::string& File) {
        int Ready[2];
        if (pipe(Ready) != 0 || pipe(Release) != 0)
            return;
        Child = fork();
        if (Child == 0) {
            // The child drops its copy of the write end; otherwise its read below would never see
            // end of file, and the destructor's waitpid would hang.
            close(Release[1]);
            int Fd = open(File.c_str(), O_RDWR | O_CREAT, 0600);
            // Zeroed, so l_start and l_len are 0, which covers the whole file.
            struct flock Lock {};
            Lock.l_type = F_WRLCK;
            Lock.l_whence = SEEK_SET;
            // F_SETLK does not wait: the child reports 'n' at once if another process holds the
            // lock.
            char Byte = fcntl(Fd, F_SETLK, &Lock) == 0 ? 'y' : 'n';
            (void)!write(Ready[1], &Byte, 1);
            (void)!read(Release[0], &Byte, 1);
            // _exit leaves without running the exit handlers and destructors copied into the
            // child.
            _exit(0);
        }
        // The byte stays 'n' if the read fails or the child ended before writing, so Locked is
        // then false.
        char Byte = 'n';
        (void)!read(Ready[0], &Byte, 1);
        Locked = Byte == 'y';
        close(Ready[0]);
        close(Ready[1]);
    }
    // Closing the write end lets the child's read return, so the child exits and its lock goes
    // with it. The wait makes sure the child is gone before the caller checks again.
    ~TLockHolder() {
        close(Release[1]);
        close(Release[0]);
        if (Child > 0)
            waitpid(Child, nullptr, 0);
    }
    bool Locked = false;

private:
    // These are -1 until the pipe is made; the destructor closes them regardless.
    int Release[2] = {-1, -1};
    pid_t Child = -1;
};

// The server folder's name is built from the prefix's device and inode in hex: st_dev 0x803 and
// st_ino 0x1a2b give "server-803-1a2b". WineServerFolders gives the .wine-<uid> folder first, then
// the one under the name held in the prefix's wineserver file.
TEST(WineServer, FakeServerFolderIsRunningOnlyWhileItsLockIsHeld) {
    TTempDir Prefix;
    TTempDir Temp;
    struct stat St;
    ASSERT_EQ(stat(Prefix.GetPath().c_str(), &St), 0);
    char Name[64];
    std::snprintf(Name, sizeof Name, "server-%llx-%llx", static_cast<unsigned long long>(St.st_dev),
                  static_cast<unsigned long long>(St.st_ino));
    std::string Upstream = Temp.File(".wine-" + std::to_string(getuid()) + "/" + Name);
    std::string Named = Temp.File(std::string("wine-AbC123/") + Name);
    WriteBytes(Prefix.File("wineserver"), "wine-AbC123");
    EXPECT_EQ(WineServerFolders(Prefix.GetPath().string(), Temp.GetPath().string()),
              (std::vector<std::string>{Upstream, Named}));

    for (const std::string& Folder : {Upstream, Named}) {
        std::filesystem::create_directories(Folder);
        WriteBytes(Folder + "/lock", "");
        EXPECT_FALSE(WineServerRunning(Prefix.GetPath().string(), Temp.GetPath().string()))
            << "a lock file left behind by a server that has ended";
        {
            // The holder lives only in this block, and its destructor ends the child, so the lock
            // is released before the next check.
            TLockHolder Server(Folder + "/lock");
            ASSERT_TRUE(Server.Locked);
            EXPECT_TRUE(WineServerRunning(Prefix.GetPath().string(), Temp.GetPath().string()))
                << Folder;
        }
        EXPECT_FALSE(WineServerRunning(Prefix.GetPath().string(), Temp.GetPath().string()));
        std::filesystem::remove_all(Folder);
    }
    // A name that would leave the temporary folder is not followed.
    WriteBytes(Prefix.File("wineserver"), "../elsewhere");
    // Only the .wine-<uid> folder is left.
    EXPECT_EQ(WineServerFolders(Prefix.GetPath().string(), Temp.GetPath().string()).size(), 1u);
    // A prefix that does not exist gives no folders at all.
    EXPECT_TRUE(WineServerFolders(Temp.File("missing"), Temp.GetPath().string()).empty());
}

// Wine's own server, run as a black box where it is installed.
TEST(WineServer, RealServerIsSeenWhileItRuns) {
    if (std::system("command -v wineserver >/dev/null 2>&1") != 0)
        SKIP_OUTSIDE_CI("wineserver is not installed");
    TTempDir Prefix;
    TScopedEnv Variable("WINEPREFIX", Prefix.GetPath().string());
    std::string Path = Prefix.GetPath().string();
    ASSERT_FALSE(WineServerRunning(Path));
    // -p30 keeps the server running for 30 seconds with no clients, so it is there to be seen.
    ASSERT_EQ(std::system("wineserver -p30 >/dev/null 2>&1"), 0);
    // The server goes to the background on its own; wait for it to be up.
    bool Seen = false;
    // Up to 200 tries, 50 ms apart: about 10 seconds in all.
    for (int I = 0; I < 200 && !Seen; ++I) {
        Seen = WineServerRunning(Path);
        if (!Seen)
            usleep(50000);
    }
    EXPECT_TRUE(Seen);
    // -k ends the server and -w waits until it has ended, so the check after it does not race the
    // shutdown.
    EXPECT_EQ(std::system("wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1"), 0);
    EXPECT_FALSE(WineServerRunning(Path));
    // Debian's Wine leaves the folder it named in the prefix behind.
    std::string Named = ReadBytes(Prefix.File("wineserver"));
    // Only a bare name beginning "wine-" is removed, and only under /tmp, so the file's contents
    // cannot point the removal anywhere else.
    if (Named.starts_with("wine-") && Named.find('/') == std::string::npos)
        std::filesystem::remove_all("/tmp/" + Named);
}

} // namespace
