// A library preloaded into the utility that makes one system call fail, the
// way a failing disk or a full one would.
//   FLP_FAULT=FUNCTION:MODE:N   the Nth call of FUNCTION (counted from 1) that touches a path
//                               holding FLP_FAULT_MATCH, or one of its '|'-separated parts
//                               (every call when unset)
//     MODE once    fails with FLP_FAULT_ERRNO (EIO by default)
//          always  fails, and so does every later one (the disk has died)
//          short   moves half the bytes asked for (a read of one byte ends the file)
//          after   takes effect, then reports the failure
//          eof     a read returns 0, as at the end of the file
//   FLP_FAULT_COUNT=FILE        appends the name of each counted call to FILE, one a line
//                               ("open O_PATH" for an open that reads nothing)
// A descriptor's path is what /proc/self/fd says of it.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum TMode { None, Once, Always, Short, After, Eof };

struct TConfig {
    std::string Function;
    TMode Mode = None;
    long Nth = 0;
    int Error = EIO;
    std::string Match;
    int CountFd = -1;
};

// Parsed once, on the first call of any wrapper, into a heap object that is never deleted, so
// later calls keep a valid config for the life of the process.
TConfig& Config() {
    static TConfig* Loaded = [] {
        auto* C = new TConfig;
        if (const char* Fault = std::getenv("FLP_FAULT")) {
            std::string Rule = Fault;
            size_t A = Rule.find(':');
            // When there is no first colon, A + 1 wraps round to 0, but the check below still
            // needs both colons, so a rule without two colons leaves Mode at None and nothing
            // fails.
            size_t B = Rule.find(':', A + 1);
            if (A != std::string::npos && B != std::string::npos) {
                C->Function = Rule.substr(0, A);
                std::string Mode = Rule.substr(A + 1, B - A - 1);
                // An unknown mode gives None: no call is made to fail, but matching calls are
                // still written to the count file.
                C->Mode = Mode == "once"     ? Once
                          : Mode == "always" ? Always
                          : Mode == "short"  ? Short
                          : Mode == "after"  ? After
                          : Mode == "eof"    ? Eof
                                             : None;
                // The rest after the second colon is the call number. "open:once:3" gives Nth 3.
                // Text that is not a number gives 0, which no count reaches, since counts start at
                // 1, but with always every call then satisfies Calls > 0 and fails.
                C->Nth = std::atol(Rule.c_str() + B + 1);
            }
        }
        if (const char* Error = std::getenv("FLP_FAULT_ERRNO"))
            C->Error = std::atoi(Error);
        if (const char* Match = std::getenv("FLP_FAULT_MATCH"))
            C->Match = Match;
        // A raw syscall, since this library's own open wrapper would call Config again while it is
        // still being built.
        if (const char* Count = std::getenv("FLP_FAULT_COUNT"))
            C->CountFd = static_cast<int>(syscall(SYS_openat, AT_FDCWD, Count,
                                                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        return C;
    }();
    return *Loaded;
}

template <typename T> T Real(const char* Name) {
    // RTLD_NEXT finds the next definition after this library in search order, the one the wrapper
    // stands in for.
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, Name));
}

// Returns the empty string when the link cannot be read, such as for a closed descriptor. The
// target is cut at 4096 bytes and needs no terminator, since its length comes from N.
std::string PathOf(int Fd) {
    char Link[64];
    char Target[4096];
    std::snprintf(Link, sizeof Link, "/proc/self/fd/%d", Fd);
    // A raw syscall, so that the readlink wrapper below neither counts nor fails this lookup.
    ssize_t N = syscall(SYS_readlinkat, AT_FDCWD, Link, Target, sizeof Target);
    return N > 0 ? std::string(Target, static_cast<size_t>(N)) : std::string();
}

bool Matches(const char* Path) {
    const TConfig& C = Config();
    if (C.Match.empty())
        return true;
    // From may equal the size, so a trailing '|' makes one last empty part, which is skipped. A
    // null Path matches nothing. With Match "a|b" and Path "/x/b", "a" misses, From becomes 2, and
    // "b" matches.
    for (size_t From = 0; Path && From <= C.Match.size();) {
        size_t Bar = C.Match.find('|', From);
        std::string One = C.Match.substr(From, Bar == std::string::npos ? Bar : Bar - From);
        if (!One.empty() && std::strstr(Path, One.c_str()))
            return true;
        if (Bar == std::string::npos)
            break;
        From = Bar + 1;
    }
    return false;
}

// Counts a call of Function on Path and says what to do with it.
TMode Decide(const char* Function, const std::string& Path, const std::string& Other = {},
             const char* Note = "") {
    TConfig& C = Config();
    // A call with two paths is counted when either of them matches.
    if (!Matches(Path.c_str()) && (Other.empty() || !Matches(Other.c_str())))
        return None;
    // Every matching call of every wrapped function is written, before the function name is
    // compared, so the file lists all candidate calls and not just the chosen kind.
    if (C.CountFd >= 0) {
        std::string Line = std::string(Function) + Note + "\n";
        syscall(SYS_write, C.CountFd, Line.data(), Line.size());
    }
    if (C.Mode == None || C.Function != Function)
        return None;
    // Counts only the matching calls of the chosen function, across the whole process.
    static long Calls = 0;
    ++Calls;
    // With always and Nth 3, calls 1 and 2 pass and call 3 and every later one get Once. The other
    // modes act on call Nth alone.
    if (Calls == C.Nth || (C.Mode == Always && Calls > C.Nth))
        return C.Mode == Always ? Once : C.Mode;
    return None;
}

int Fail() {
    errno = Config().Error;
    return -1;
}

// The result of a call made, in a mode: after, it reports the failure.
template <typename T> T Report(TMode Mode, T Result) {
    // A call that succeeded becomes a failure. A call that failed on its own keeps its result and
    // errno.
    if (Mode == After && Result >= 0)
        return static_cast<T>(Fail());
    return Result;
}

size_t Shorter(size_t Count) {
    // A request of one byte becomes 0, so a short read of one byte ends the file.
    return Count / 2;
}

} // namespace

extern "C" {

int open(const char* Path, int Flags, ...) {
    mode_t Mode = 0;
    // The mode argument is present only with these flags, so reading it otherwise would take a
    // value the caller never passed.
    if (Flags & (O_CREAT | __O_TMPFILE)) {
        va_list Args;
        va_start(Args, Flags);
        Mode = static_cast<mode_t>(va_arg(Args, int));
        va_end(Args);
    }
    // What a descriptor opened through /proc names is the file itself.
    std::string Named = std::strncmp(Path, "/proc/self/fd/", 14) == 0 ? PathOf(std::atoi(Path + 14))
                                                                      : std::string(Path);
    // An open moves no bytes, so short fails at once, as once does.
    TMode Do = Decide("open", Named, {}, (Flags & O_PATH) ? " O_PATH" : "");
    if (Do == Once || Do == Short)
        return Fail();
    int Fd = Real<int (*)(const char*, int, ...)>("open")(Path, Flags, Mode);
    if (Do == After && Fd >= 0) {
        // The file has been opened, and created if O_CREAT asked for it, but the caller gets a
        // failure. A raw close keeps the close wrapper from counting it.
        syscall(SYS_close, Fd);
        return Fail();
    }
    return Fd;
}

ssize_t pread(int Fd, void* Into, size_t Count, off_t Offset) {
    TMode Do = Decide("pread", PathOf(Fd));
    if (Do == Once)
        return Fail();
    // eof applies only to the read calls. For writes, an eof rule goes through unchanged.
    if (Do == Eof)
        return 0;
    auto Call = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return Report(Do, Call(Fd, Into, Do == Short ? Shorter(Count) : Count, Offset));
}
ssize_t pread64(int Fd, void* Into, size_t Count, off_t Offset) {
    // Goes through the pread wrapper, so the call is counted and matched under the name "pread".
    return pread(Fd, Into, Count, Offset);
}
ssize_t __pread_chk(int Fd, void* Into, size_t Count, off_t Offset, size_t) {
    // The buffer size passed to the checked variant is dropped and the call made as a plain pread.
    return pread(Fd, Into, Count, Offset);
}
ssize_t __pread64_chk(int Fd, void* Into, size_t Count, off_t Offset, size_t) {
    return pread(Fd, Into, Count, Offset);
}

ssize_t read(int Fd, void* Into, size_t Count) {
    TMode Do = Decide("read", PathOf(Fd));
    if (Do == Once)
        return Fail();
    if (Do == Eof)
        return 0;
    auto Call = Real<ssize_t (*)(int, void*, size_t)>("read");
    return Report(Do, Call(Fd, Into, Do == Short ? Shorter(Count) : Count));
}
ssize_t __read_chk(int Fd, void* Into, size_t Count, size_t) {
    return read(Fd, Into, Count);
}

ssize_t pwrite(int Fd, const void* From, size_t Count, off_t Offset) {
    TMode Do = Decide("pwrite", PathOf(Fd));
    if (Do == Once)
        return Fail();
    auto Call = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Report(Do, Call(Fd, From, Do == Short ? Shorter(Count) : Count, Offset));
}
ssize_t pwrite64(int Fd, const void* From, size_t Count, off_t Offset) {
    return pwrite(Fd, From, Count, Offset);
}

ssize_t copy_file_range(int In, off_t* InAt, int Out, off_t* OutAt, size_t Count, unsigned Flags) {
    // Source and destination are both looked up, so a rule can match the file copied from or the
    // one copied to.
    TMode Do = Decide("copy_file_range", PathOf(In), PathOf(Out));
    if (Do == Once)
        return Fail();
    auto Call = Real<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
    return Report(Do, Call(In, InAt, Out, OutAt, Do == Short ? Shorter(Count) : Count, Flags));
}

// Wraps calls that return an int and move no bytes. short fails before the call, and after runs
// the call and then reports the failure.
#define FLP_PATH_CALL(Name, Signature, Args, PathArg)                                              \
    int Name Signature {                                                                           \
        TMode Do = Decide(#Name, PathArg);                                                         \
        if (Do == Once || Do == Short)                                                             \
            return Fail();                                                                         \
        return Report(Do, Real<int(*) Signature>(#Name) Args);                                     \
    }

// close is looked up by path before the real close, while the descriptor still names the file.
FLP_PATH_CALL(fstat, (int Fd, struct stat* St), (Fd, St), PathOf(Fd))
FLP_PATH_CALL(stat, (const char* Path, struct stat* St), (Path, St), Path)
FLP_PATH_CALL(lstat, (const char* Path, struct stat* St), (Path, St), Path)
FLP_PATH_CALL(fsync, (int Fd), (Fd), PathOf(Fd))
FLP_PATH_CALL(unlink, (const char* Path), (Path), Path)
FLP_PATH_CALL(fchmod, (int Fd, mode_t Mode), (Fd, Mode), PathOf(Fd))
FLP_PATH_CALL(fchown, (int Fd, uid_t Uid, gid_t Gid), (Fd, Uid, Gid), PathOf(Fd))
FLP_PATH_CALL(ftruncate, (int Fd, off_t Size), (Fd, Size), PathOf(Fd))
FLP_PATH_CALL(access, (const char* Path, int Mode), (Path, Mode), Path)
FLP_PATH_CALL(fallocate, (int Fd, int Mode, off_t At, off_t Length), (Fd, Mode, At, Length),
              PathOf(Fd))
FLP_PATH_CALL(close, (int Fd), (Fd), PathOf(Fd))

int posix_fallocate(int Fd, off_t At, off_t Length) {
    TMode Do = Decide("posix_fallocate", PathOf(Fd));
    // posix_fallocate reports failure by returning the error number and leaves errno alone.
    if (Do == Once || Do == Short)
        return Config().Error;
    int Result = Real<int (*)(int, off_t, off_t)>("posix_fallocate")(Fd, At, Length);
    return Do == After && Result == 0 ? Config().Error : Result;
}

int rename(const char* From, const char* To) {
    // The paths are matched as the caller wrote them, relative ones included, not resolved.
    TMode Do = Decide("rename", From, To);
    if (Do == Once || Do == Short)
        return Fail();
    return Report(Do, Real<int (*)(const char*, const char*)>("rename")(From, To));
}

int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags) {
    TMode Do = Decide("renameat2", From, To);
    if (Do == Once || Do == Short)
        return Fail();
    auto Call = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return Report(Do, Call(FromDir, From, ToDir, To, Flags));
}

int linkat(int FromDir, const char* From, int ToDir, const char* To, int Flags) {
    // Only the new link's name is matched against FLP_FAULT_MATCH.
    TMode Do = Decide("linkat", To);
    if (Do == Once || Do == Short)
        return Fail();
    auto Call = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return Report(Do, Call(FromDir, From, ToDir, To, Flags));
}

ssize_t readlink(const char* Path, char* Into, size_t Room) {
    TMode Do = Decide("readlink", Path);
    if (Do == Once)
        return Fail();
    auto Call = Real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    // short halves the buffer, so the link text comes back cut to half the room.
    return Report(Do, Call(Path, Into, Do == Short ? Shorter(Room) : Room));
}

DIR* opendir(const char* Path) {
    TMode Do = Decide("opendir", Path);
    if (Do == Once || Do == Short) {
        Fail();
        return nullptr;
    }
    DIR* Dir = Real<DIR* (*)(const char*)>("opendir")(Path);
    if (Do == After && Dir) {
        // The directory stream is opened and released before the failure is reported.
        closedir(Dir);
        Fail();
        return nullptr;
    }
    return Dir;
}

struct dirent* readdir(DIR* Dir) {
    // The directory is matched by the path of the descriptor underneath the stream.
    TMode Do = Decide("readdir", PathOf(dirfd(Dir)));
    if (Do == Once || Do == Short) {
        Fail();
        return nullptr;
    }
    struct dirent* Entry = Real<struct dirent* (*)(DIR*)>("readdir")(Dir);
    // The entry is read and then thrown away, so the stream has moved past it. At the end of the
    // directory this still sets errno, which a caller can tell from a plain end.
    if (Do == After) {
        Fail();
        return nullptr;
    }
    return Entry;
}
}
