// Where the host's prefix is found: the launchers' layouts, the choice among
// them, and the detection of a running Wine server.
#include "app/CommandLine.h"
#include "app/linux/PrefixChoice.h"
#include "host/HostProduct.h"
#include "platform/launchers/linux/LauncherPrefixes.h"
#include "platform/system/SysUtils.h"
#include "platform/wine/linux/WinePrefix.h"
#include "platform/wine/linux/WineServer.h"
#include "tests/linux/TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The key under Wow6432Node in a "win64" registry, the view a 32-bit program reads in a 64-bit
// prefix, so a prefix holding it counts as holding the host.
const std::string HostKey64 =
    RegistryText("[Software\\\\Wow6432Node\\\\Korvane\\\\OBRX4] 1660365260\n"
                 "\"ServerPath\"=\"C:\\\\Host\"\n",
                 "win64");
// The key in the 64-bit view only, which a 32-bit program does not see.
const std::string HostKeyWrongView =
    RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=\"C:\\\\Host\"\n", "win64");
// A registry without the host's key: such a prefix is listed but is not one holding the host.
const std::string NoHost = RegistryText("[Software\\\\Other]\n\"A\"=\"b\"\n");

// A folder counts as a prefix once it holds system.reg; folders without one, like Games/empty
// below, are not listed.
void MakePrefix(const std::string& Path, const std::string& SystemReg) {
    std::filesystem::create_directories(Path);
    WriteBytes(Path + "/system.reg", SystemReg);
}

// Members are built in declaration order, so Dir exists before HomeEnv points HOME at it, and they
// go in reverse, so HOME is restored before the folder goes.
class Prefixes : public testing::Test {
protected:
    std::string Home() const { return Dir.GetPath().string(); }
    TTempDir Dir;
    TScopedEnv HomeEnv{"HOME", Dir.GetPath().string()};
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
    // Each case has a fresh home holding a libraryfolders.vdf that lists
    // SingleHomePath/SteamLibrary; the last case's prefix is reachable only through it, and in
    // every other case the listing must add nothing, since exactly one entry is expected.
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
        TTempDir Single;
        std::string SingleHomePath = Single.GetPath().string();
        // Overrides the fixture's HOME for the case, so ChoosePrefix, which reads HOME, searches
        // the same single home LauncherPrefixes is given.
        TScopedEnv SingleHome("HOME", SingleHomePath);
        std::filesystem::create_directories(SingleHomePath + "/.local/share/Steam/steamapps");
        WriteBytes(SingleHomePath + "/.local/share/Steam/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + SingleHomePath +
                       "/SteamLibrary\"\n\t}\n}\n");
        MakePrefix(SingleHomePath + Case.Folder, HostKey64);
        std::vector<TLauncherPrefix> Found = LauncherPrefixes(SingleHomePath);
        ASSERT_EQ(Found.size(), 1u) << Case.Folder;
        EXPECT_EQ(Found[0].Launcher, Case.Launcher);
        EXPECT_EQ(Found[0].Name, Case.Name);
        EXPECT_EQ(Found[0].Path, SingleHomePath + Case.Folder);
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
    // The listing counts each folder with a system.reg, key or not: .wine, wrongview and other
    // make 3, while Games/empty, with no registry, is left out.
    EXPECT_EQ(LauncherPrefixes(Home()).size(), 3u);
    // None holds the key in the program's view, yet the result still carries ~/.wine as its path
    // and the places looked in, as LauncherPlaces gives them.
    TPrefixChoice None = ChoosePrefix(std::nullopt);
    EXPECT_EQ(None.Kind, TPrefixChoice::NoneFound);
    EXPECT_EQ(None.Path, Home() + "/.wine");
    EXPECT_EQ(None.Looked, LauncherPlaces(Home()));

    // Two holding the key give Several in the search's order, ~/Games before ~/.cxoffice;
    // PrefixesWithHost lists the same two.
    MakePrefix(Home() + "/Games/halvora", HostKey64);
    MakePrefix(Home() + "/.cxoffice/Halvora", HostKey64);
    TPrefixChoice Several = ChoosePrefix(std::nullopt);
    ASSERT_EQ(Several.Kind, TPrefixChoice::Several);
    ASSERT_EQ(Several.Found.size(), 2u);
    EXPECT_EQ(Several.Found[0].Path, Home() + "/Games/halvora");
    EXPECT_EQ(Several.Found[1].Path, Home() + "/.cxoffice/Halvora");
    EXPECT_EQ(PrefixesWithHost().size(), 2u);

    // A default prefix that holds the host is used without looking further.
    MakePrefix(Home() + "/.wine", HostKey64);
    // The two others still hold the key, so Chosen here shows ~/.wine is taken first, not that it
    // is the only one.
    TPrefixChoice Default = ChoosePrefix(std::nullopt);
    EXPECT_EQ(Default.Kind, TPrefixChoice::Chosen);
    EXPECT_EQ(Default.Path, Home() + "/.wine");
}

TEST_F(Prefixes, AFolderReachedTwiceComesOnce) {
    MakePrefix(Home() + "/Games/halvora", HostKey64);
    std::filesystem::create_directories(Home() + "/.cxoffice");
    // .cxoffice/same is a second route to Games/halvora, and ~/.steam/steam below a second route
    // to the data-home root; each folder must still come once, Games/halvora as the ~/Games entry.
    std::filesystem::create_directory_symlink(Home() + "/Games/halvora",
                                              Home() + "/.cxoffice/same");
    std::filesystem::create_directories(Home() + "/.local/share");
    // Made before the link below, since create_directory_symlink makes no parents.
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
    MakePrefix(Home() + "/Games/halvora", HostKey64);
    struct TCase {
        std::optional<std::string> Given;
        const char* Variable;
        TPrefixChoice::TKind Kind;
        std::string Path;
    };
    for (const TCase& Case : {
             // A given path wins over WINEPREFIX and loses a trailing slash ("/srv/p/" gives
             // "/srv/p"); a relative or empty one is refused even when the variable is good. With
             // nothing given the variable is used, and a relative one is refused though
             // Games/halvora exists under HOME, so it is not resolved there. None of the paths
             // needs to exist.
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
        // An Error comes exactly with a refusal, and with no other kind.
        EXPECT_EQ(Choice.Error.empty(), Case.Kind != TPrefixChoice::Refused);
    }
}

// Small files are read only up to a bound that fits what they hold; past it
// they are passed over with a note naming them, and the rest goes on. The
// files are sparse: their size costs no disk.
TEST_F(Prefixes, OversizedFilesArePassedOverWithANote) {
    // truncate to a larger size extends the file with zeros that take no disk; a failed ASSERT
    // inside the lambda returns only from the lambda.
    auto Sparse = [](const std::string& Path, off_t Size, const std::string& Start = "") {
        std::filesystem::create_directories(Path.substr(0, Path.rfind('/')));
        WriteBytes(Path, Start);
        ASSERT_EQ(truncate(Path.c_str(), Size), 0) << Path;
    };
    const off_t Terabyte = off_t(1) << 40;
    std::string Vdf = Home() + "/.local/share/Steam/steamapps/libraryfolders.vdf";
    std::string Library = Home() + "/Library";
    // Listed in the ~/.steam/steam root's libraryfolders.vdf, which stays readable: 1000 entries
    // all naming one Library, whose prefix must still come once.
    std::string Listing = "\"libraryfolders\"\n{\n";
    for (int I = 0; I < 1000; ++I)
        Listing += "\"" + std::to_string(I) + "\" { \"path\" \"" + Library + "\" }\n";
    MakePrefix(Home() + "/.local/share/Steam/steamapps/compatdata/7/pfx", HostKey64);
    MakePrefix(Library + "/steamapps/compatdata/8/pfx", HostKey64);
    std::filesystem::create_directories(Home() + "/.steam/steam/steamapps");
    WriteBytes(Home() + "/.steam/steam/steamapps/libraryfolders.vdf", Listing + "}\n");
    // The data-home listing becomes 1 TiB of zeros and is passed over, yet compatdata/7 under that
    // same root is still found.
    Sparse(Vdf, Terabyte);
    std::string Huge = Home() + "/Games/huge";
    // 4 GiB that begins with the key and then runs on in zeros with no line end, far past the 16
    // MiB bound, so this prefix is passed over rather than counted.
    Sparse(Huge + "/system.reg", off_t(4) << 30, HostKey64);
    // With this name file passed over, WineServerFolders gives one folder for the prefix instead
    // of two.
    Sparse(Huge + "/wineserver", Terabyte);

    testing::internal::CaptureStderr();
    std::vector<TLauncherPrefix> Found = PrefixesWithHost();
    EXPECT_EQ(WineServerFolders(Huge).size(), 1u) << "the server's name file is passed over";
    // Each note is looked for after a newline, with one put before the first line too, so every
    // note must start a line of its own.
    std::string Notes = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Found.size(), 2u) << "each library once, the huge registry passed over";
    EXPECT_EQ(Found[0].Path, Home() + "/.local/share/Steam/steamapps/compatdata/7/pfx");
    EXPECT_EQ(Found[1].Path, Library + "/steamapps/compatdata/8/pfx");
    // Each a line of its own, after the program's name, as every line on
    // standard error is.
    for (const std::string& Note : {"passed over " + Vdf, "passed over " + Huge + "/wineserver",
                                    "passed over " + Huge + ": A line of " + Huge + "/system.reg"})
        EXPECT_NE(("\n" + Notes).find("\nflprotocol: note: " + Note), std::string::npos)
            << Note << "\n"
            << Notes;

    // Looked up as the prefix in use, the registry's endless line fails the lookup.
    TScopedEnv Named("WINEPREFIX", Huge);
    // HostInstalled must throw; ADD_FAILURE marks a run where it returns instead.
    try {
        HostInstalled();
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& E) {
        // The same text follows "passed over <folder>: " in the search's note above.
        EXPECT_EQ(E.GetMessage(), "A line of " + Huge +
                                      "/system.reg is longer than 16 MiB, more than a registry "
                                      "line holds; the registry is not read");
    }
}

// Many prefixes are looked through by several threads; what comes out is as
// one thread would give it: the prefixes holding the host and the notes of
// those passed over, each in the order the search lists them.
TEST_F(Prefixes, ManyPrefixesComeInTheSearchsOrder) {
    std::string Data = Home() + "/.local/share/Steam/steamapps/compatdata/";
    // I % 16 == 5 holds for 5, 21 and 37, three prefixes with an endless line; I % 7 == 3 holds
    // for 3, 10, 17, 24, 31, 38 and 45, seven holding the key; no index is in both, so ten in all.
    for (int I = 0; I < 48; ++I) {
        std::string Path = Data + std::to_string(1000 + I) + "/pfx";
        if (I % 16 == 5) { // a line without end passes the prefix over
            MakePrefix(Path, HostKey64);
            // The 17 MiB file ends in zeros with no line end, a line longer than the 16 MiB bound.
            ASSERT_EQ(truncate((Path + "/system.reg").c_str(), off_t(17) << 20), 0);
        } else {
            MakePrefix(Path, I % 7 == 3 ? HostKey64 : NoHost);
        }
    }
    std::vector<std::string> Holding;
    std::vector<std::string> PassedOver;
    // The expected order comes from LauncherPrefixes itself, so the test needs no knowledge of how
    // the folders are sorted; it must list all ten.
    for (const TLauncherPrefix& P : LauncherPrefixes(Home())) {
        // substr leaves e.g. "1003/pfx"; stoi stops at the slash, giving 1003 and index 3.
        int I = std::stoi(P.Path.substr(Data.size())) - 1000;
        if (I % 16 == 5)
            PassedOver.push_back(P.Path);
        else if (I % 7 == 3)
            Holding.push_back(P.Path);
    }
    ASSERT_EQ(Holding.size() + PassedOver.size(), 10u);

    testing::internal::CaptureStderr();
    std::vector<TLauncherPrefix> Found = PrefixesWithHost();
    std::string Notes = testing::internal::GetCapturedStderr();
    std::vector<std::string> FoundPaths;
    for (const TLauncherPrefix& P : Found)
        FoundPaths.push_back(P.Path);
    EXPECT_EQ(FoundPaths, Holding);
    size_t Last = 0;
    for (const std::string& Path : PassedOver) {
        size_t At = Notes.find("passed over " + Path + ": A line of");
        ASSERT_NE(At, std::string::npos) << Path << "\n" << Notes;
        // Comparing At + 1 lets the first note sit at offset 0, while each later note must start
        // after the one before it.
        EXPECT_GT(At + 1, Last) << "the notes in the search's order\n" << Notes;
        Last = At + 1;
    }
}

// A relative HOME is refused as a relative WINEPREFIX is, where the home
// folder is needed; nothing under it is looked at.
TEST_F(Prefixes, RelativeHomeIsRefused) {
    std::filesystem::create_directories(Home() + "/relhome");
    MakePrefix(Home() + "/relhome/.wine", HostKey64);
    // From the temporary home "relhome" would resolve to a real prefix holding the key, so its
    // refusal shows HOME is not resolved against the working folder.
    std::filesystem::current_path(Home());
    TScopedEnv Relative("HOME", "relhome");
    TPrefixChoice Choice = ChoosePrefix(std::nullopt);
    EXPECT_EQ(Choice.Kind, TPrefixChoice::Refused);
    EXPECT_EQ(Choice.Error, "The home folder \"relhome\" given in HOME is not an absolute path.");
    testing::internal::CaptureStderr();
    // The search refuses too, leaving its own note on standard error.
    EXPECT_TRUE(PrefixesWithHost().empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("given in HOME"), std::string::npos);
    TScopedEnv Named("WINEPREFIX", "/srv/q");
    EXPECT_EQ(ChoosePrefix(std::nullopt).Kind, TPrefixChoice::Chosen) << "no home folder needed";
    // Back to the root so later tests do not run from inside a temporary folder that goes away.
    std::filesystem::current_path("/");
}

// Wine's ownership rule, as root against stand-ins of an unprivileged user:
// another user's prefix is refused before anything in it is read, the links
// on the way resolved, and passed over (with a note) by the search.
class Ownership : public Prefixes {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running; handing folders to another uid needs
        // root.
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to hand stand-ins to another user";
    }
    // Clears any prefix the test set, so the next test starts from the environment.
    void TearDown() override { SetWinePrefixPath(""); }
    // A prefix holding the host, made over to uid 65534.
    std::string OthersPrefix(const std::string& Folder) {
        MakePrefix(Folder, HostKey64);
        // Only the folder is handed over; its system.reg stays the test's own, so a refusal rests
        // on the folder's owner alone.
        EXPECT_EQ(chown(Folder.c_str(), Other, Other), 0);
        return Folder;
    }
    static constexpr uid_t Other = 65534;
    // Worked out when the fixture is built, before SetUp; without root the chown fails and it
    // stays empty, but those tests are skipped.
    std::string OtherName = OwnerName(Other);

    // Hands a fresh temporary folder to Id and asks PrefixOwner for its name, so the expected text
    // matches whatever name the system gives that uid.
    static std::string OwnerName(uid_t Id) {
        TTempDir Probe;
        if (chown(Probe.GetPath().c_str(), Id, Id) != 0)
            return "";
        return PrefixOwner(Probe.GetPath().string())->Name;
    }
};

TEST_F(Ownership, AnotherUsersPrefixIsRefusedBeforeItIsRead) {
    std::string Theirs = OthersPrefix(Home() + "/theirs");
    std::string Mine = Home() + "/mine";
    MakePrefix(Mine, HostKey64);
    std::filesystem::create_directory_symlink(Theirs, Home() + "/to-theirs");
    std::filesystem::create_directory_symlink(Mine, Home() + "/to-mine");
    // The link to Mine is itself made over with lchown; accepting it below shows that the owner
    // counted is that of the folder the link resolves to.
    EXPECT_EQ(lchown((Home() + "/to-mine").c_str(), Other, Other), 0);
    struct TCase {
        std::string Prefix;
        bool Refused;
    };
    for (const TCase& Case :
         {TCase{Theirs, true}, TCase{Home() + "/to-theirs", true}, TCase{Mine, false},
          TCase{Home() + "/to-mine", false}, TCase{Home() + "/missing", false}}) {
        // Each case starts with no prefix set, so after a refusal the one in use can be checked to
        // be the environment's.
        SetWinePrefixPath("");
        try {
            SetWinePrefixPath(Case.Prefix);
            EXPECT_FALSE(Case.Refused) << Case.Prefix;
            EXPECT_EQ(WinePrefixPath(), Case.Prefix);
        } catch (const EPrefixNotOwned& E) {
            EXPECT_TRUE(Case.Refused) << Case.Prefix;
            EXPECT_EQ(E.GetMessage(),
                      "The Wine prefix " + Case.Prefix + " belongs to " + OtherName +
                          ", not to root, and Wine runs a prefix "
                          "only as its owner: run as " +
                          OtherName + " (sudo -u " + OtherName +
                          " flprotocol ..., or become_user: " + OtherName + " in Ansible).");
            EXPECT_EQ(WinePrefixPath(), PrefixFromEnvironment().Path) << "the refused one not set";
        }
    }
    // The command line ends with an exit code of its own; nothing is read.
    std::string Arg = "--prefix=" + Theirs;
    char* Argv[] = {const_cast<char*>("flprotocol"), const_cast<char*>("--status"), Arg.data(),
                    nullptr};
    // Cleared first, so finding it still empty shows nothing was read from the refused prefix.
    HostServerPath.clear();
    testing::internal::CaptureStderr();
    // argc 3 counts the three arguments before the closing null.
    EXPECT_EQ(RunCommandLine(3, Argv), ExitNotOwner);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sudo -u " + OtherName),
              std::string::npos);
    EXPECT_TRUE(HostServerPath.empty());
}

TEST_F(Ownership, SearchPassesOverAnotherUsersPrefixes) {
    OthersPrefix(Home() + "/.wine");
    OthersPrefix(Home() + "/Games/theirs");
    MakePrefix(Home() + "/.cxoffice/Mine", HostKey64);
    std::vector<TLauncherPrefix> All = LauncherPrefixes(Home());
    // The full listing still has all three, in search order ~/.wine, Games/theirs, .cxoffice/Mine,
    // each with its owner's name.
    ASSERT_EQ(All.size(), 3u);
    EXPECT_EQ(All[0].Owner, OtherName);
    EXPECT_EQ(All[2].Owner, "root");
    testing::internal::CaptureStderr();
    // The other user's ~/.wine is not taken as the default; the choice falls to the only own
    // prefix holding the key.
    TPrefixChoice Choice = ChoosePrefix(std::nullopt);
    std::string Notes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Choice.Kind, TPrefixChoice::Chosen);
    EXPECT_EQ(Choice.Path, Home() + "/.cxoffice/Mine");
    for (const char* Folder : {"/.wine", "/Games/theirs"})
        EXPECT_NE(Notes.find("flprotocol: note: passed over " + Home() + Folder +
                             ": it belongs to " + OtherName),
                  std::string::npos)
            << Notes;
    // Captured only to keep the notes out of the output; the list must hold just the root-owned
    // prefix.
    testing::internal::CaptureStderr();
    std::vector<TLauncherPrefix> Listed = PrefixesWithHost();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Listed.size(), 1u);
    EXPECT_EQ(Listed[0].Owner, "root");
}

// Holds an fcntl lock on File in a child process, as a running server holds
// its lock file, until the object goes.
class TLockHolder {
public:
    // Ready carries one byte from child to parent, 'y' once the lock is taken and 'n' otherwise;
    // Release is never written, and the child waits on it until its write end is closed.
    explicit TLockHolder(const std::string& File) {
        int Ready[2];
        if (pipe(Ready) != 0 || pipe(Release) != 0)
            return;
        // Taken in a child because fcntl record locks belong to a process and never conflict with
        // its own, so a lock held by the test process would not show as held to a check it makes.
        Child = fork();
        if (Child == 0) {
            // The child drops its copy of the write end; with it open its own read below would
            // never see end of file.
            close(Release[1]);
            int Fd = open(File.c_str(), O_RDWR | O_CREAT, 0600);
            // Zeroed, l_start and l_len are 0, which covers the whole file.
            struct flock Lock {};
            Lock.l_type = F_WRLCK;
            Lock.l_whence = SEEK_SET;
            // F_SETLK does not wait: a lock held elsewhere gives 'n' at once.
            char Byte = fcntl(Fd, F_SETLK, &Lock) == 0 ? 'y' : 'n';
            (void)!write(Ready[1], &Byte, 1);
            (void)!read(Release[0], &Byte, 1);
            // _exit leaves without running the test process's exit handlers and destructors in the
            // child.
            _exit(0);
        }
        char Byte = 'n';
        (void)!read(Ready[0], &Byte, 1);
        // Tests assert this before relying on the lock being held.
        Locked = Byte == 'y';
        close(Ready[0]);
        close(Ready[1]);
    }
    // Closing the write end makes the child's read return, so it exits and its lock goes; waitpid
    // then waits, so the lock is gone when the destructor returns.
    ~TLockHolder() {
        close(Release[1]);
        close(Release[0]);
        if (Child > 0)
            waitpid(Child, nullptr, 0);
    }
    bool Locked = false;

private:
    int Release[2] = {-1, -1};
    // Stays -1 when a pipe fails, and no wait is made then.
    pid_t Child = -1;
};

// The server folder and the one holding it, as wineserver makes them.
void MakePrivateFolders(const std::string& Folder) {
    // chmod brings both the server folder and its parent to 0700, owner only, whatever mode the
    // umask left.
    std::filesystem::create_directories(Folder);
    chmod(Folder.c_str(), 0700);
    chmod(Folder.substr(0, Folder.rfind('/')).c_str(), 0700);
}

TEST(WineServer, FakeServerFolderIsRunningOnlyWhileItsLockIsHeld) {
    TTempDir Prefix;
    TTempDir Temp;
    struct stat St;
    ASSERT_EQ(stat(Prefix.GetPath().c_str(), &St), 0);
    char Name[64];
    // The name is the prefix's device and inode in hex: device 0x803 and inode 0x1a2 give
    // "server-803-1a2".
    std::snprintf(Name, sizeof Name, "server-%llx-%llx", static_cast<unsigned long long>(St.st_dev),
                  static_cast<unsigned long long>(St.st_ino));
    // Two folders are expected, in this order: under .wine-<uid> in the temporary folder, then
    // under the folder named in the prefix's "wineserver" file.
    std::string Upstream = Temp.File(".wine-" + std::to_string(getuid()) + "/" + Name);
    std::string Named = Temp.File(std::string("wine-AbC123/") + Name);
    WriteBytes(Prefix.File("wineserver"), "wine-AbC123");
    EXPECT_EQ(WineServerFolders(Prefix.GetPath().string(), Temp.GetPath().string()),
              (std::vector<std::string>{Upstream, Named}));

    // Each folder is tried alone; remove_all at the end clears it before the next.
    for (const std::string& Folder : {Upstream, Named}) {
        MakePrivateFolders(Folder);
        WriteBytes(Folder + "/lock", "");
        EXPECT_FALSE(WineServerRunning(Prefix.GetPath().string(), Temp.GetPath().string()))
            << "a lock file left behind by a server that has ended";
        {
            // The holder ends with this block, releasing the lock before the check after it.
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
    // The escaping name is dropped and only the .wine-<uid> folder remains.
    EXPECT_EQ(WineServerFolders(Prefix.GetPath().string(), Temp.GetPath().string()).size(), 1u);
    // A prefix that does not exist gives no folders at all.
    EXPECT_TRUE(WineServerFolders(Temp.File("missing"), Temp.GetPath().string()).empty());
}

// A lock held in a folder that another user could have made or changed is no
// server of this user's: a link, access for others, another owner.
TEST(WineServer, LockCountsOnlyInPrivateFoldersOfTheUser) {
    TTempDir Prefix;
    TTempDir Temp;
    // The first folder, under .wine-<uid>; Parent is that .wine-<uid> folder.
    std::string Server = WineServerFolders(Prefix.GetPath().string(), Temp.GetPath().string())[0];
    std::string Parent = Server.substr(0, Server.rfind('/'));
    std::string Elsewhere = Temp.File("elsewhere");
    struct TCase {
        const char* Name;
        std::function<void()> Make; // after the private folders are made
        bool Counted;
    };
    // Moves the folder into a private folder elsewhere and links it back, so everything but the
    // link stays private and the link alone must stop the lock counting.
    auto Link = [&](const std::string& Folder) {
        MakePrivateFolders(Elsewhere + "/inner");
        std::filesystem::rename(Folder, Elsewhere + "/inner/moved");
        std::filesystem::create_directory_symlink(Elsewhere + "/inner/moved", Folder);
    };
    for (const TCase& Case : {
             TCase{"private", [] {}, true},
             TCase{"server folder open to others", [&] { chmod(Server.c_str(), 0755); }, false},
             TCase{"holding folder open to all", [&] { chmod(Parent.c_str(), 0777); }, false},
             TCase{"server folder a link", [&] { Link(Server); }, false},
             TCase{"holding folder a link", [&] { Link(Parent); }, false},
             TCase{"another owner",
                   [&] {
                       // As root the server folder goes to another uid and must not count; as
                       // another user nothing changes and it counts, hence Counted follows getuid.
                       if (getuid() == 0 && chown(Server.c_str(), 65534, 65534) != 0)
                           ADD_FAILURE() << "chown";
                   },
                   getuid() != 0},
         }) {
        // Each case rebuilds from nothing, so one case's changes do not carry into the next.
        std::filesystem::remove_all(Parent);
        std::filesystem::remove_all(Elsewhere);
        MakePrivateFolders(Server);
        Case.Make();
        TLockHolder Running(Server + "/lock");
        ASSERT_TRUE(Running.Locked) << Case.Name;
        EXPECT_EQ(WineServerRunning(Prefix.GetPath().string(), Temp.GetPath().string()),
                  Case.Counted)
            << Case.Name;
    }
}

// Wine's own server, run as a black box where it is installed.
TEST(WineServer, RealServerIsSeenWhileItRuns) {
    if (std::system("command -v wineserver >/dev/null 2>&1") != 0)
        SKIP_OUTSIDE_CI("wineserver is not installed");
    TTempDir Prefix;
    TScopedEnv Variable("WINEPREFIX", Prefix.GetPath().string());
    std::string Path = Prefix.GetPath().string();
    // A fresh empty prefix has no server yet.
    ASSERT_FALSE(WineServerRunning(Path));
    // -p30 keeps the server alive for 30 seconds with no clients, long enough to be seen.
    ASSERT_EQ(std::system("wineserver -p30 >/dev/null 2>&1"), 0);
    // The server goes to the background on its own; wait for it to be up.
    bool Seen = false;
    // Up to 200 tries 50 ms apart, ten seconds in all.
    for (int I = 0; I < 200 && !Seen; ++I) {
        Seen = WineServerRunning(Path);
        if (!Seen)
            usleep(50000);
    }
    EXPECT_TRUE(Seen);
    // -k ends the server and -w waits until it is gone, so the check after sees no lock held.
    EXPECT_EQ(std::system("wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1"), 0);
    EXPECT_FALSE(WineServerRunning(Path));
    // Debian's Wine leaves the folder it named in the prefix behind.
    std::string Named = ReadBytes(Prefix.File("wineserver"));
    // Removed only for a bare "wine-" name with no slash, so the removal stays one folder directly
    // in /tmp.
    if (Named.starts_with("wine-") && Named.find('/') == std::string::npos)
        std::filesystem::remove_all("/tmp/" + Named);
}

} // namespace
