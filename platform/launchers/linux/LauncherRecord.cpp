/*
 * Helpers that the launcher readers share: listing folders, resolving record and XDG paths,
 * picking Proton's pfx/, and reading bounded records with a note when they fail. ReadRecord and
 * ReadRecordsIn hand the text to a caller's parse function and note a refusal. TSeenFolders tells
 * a folder by device and inode.
 */
#include "platform/launchers/linux/LauncherRecord.h"

#include "platform/system/StandardError.h"
#include "platform/text/Quoting.h"
#include "platform/text/TextRules.h"
#include "platform/wine/linux/SmallFile.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

std::vector<std::string> FolderEntries(const std::string& Folder) {
    std::vector<std::string> Names;
    // A folder that is absent or cannot be read gives no names.
    DIR* Dir = opendir(Folder.c_str());
    if (!Dir)
        return Names;
    while (dirent* Entry = readdir(Dir)) {
        std::string Name = Entry->d_name;
        if (Name != "." && Name != "..")
            Names.push_back(std::move(Name));
    }
    closedir(Dir);
    // A byte-order sort keeps results independent of readdir's order: "B" comes before "a".
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::string EntryInAnyCase(const std::string& Folder, const std::string& Name) {
    struct stat St;
    // The exact name is taken when anything by that name exists. Otherwise the first case-blind
    // match in sorted order wins.
    if (::stat((Folder + "/" + Name).c_str(), &St) == 0)
        return Name;
    for (const std::string& Entry : FolderEntries(Folder))
        if (SameAsciiBlind(std::string_view(Entry), std::string_view(Name)))
            return Entry;
    return {};
}

std::string XdgFolder(const char* Variable, const std::string& Home, const std::string& Fallback) {
    const char* Value = std::getenv(Variable);
    // An unset, empty or relative value falls back to Home + Fallback.
    if (Value && Value[0] == '/')
        return Value;
    return Home + Fallback;
}

std::string RecordPath(const std::string& Written, const std::string& Home) {
    // "~" gives Home and "~/Games" gives Home + "/Games". "~user/..." is not expanded and, being
    // relative, gives empty.
    if (Written == "~" || Written.starts_with("~/"))
        return Home + Written.substr(1);
    return Written.starts_with('/') ? Written : std::string();
}

std::string PrefixIn(const std::string& Folder) {
    struct stat St;
    // pfx is chosen only when Folder lacks a system.reg and pfx has one.
    if (::stat((Folder + "/system.reg").c_str(), &St) != 0 &&
        ::stat((Folder + "/pfx/system.reg").c_str(), &St) == 0)
        return Folder + "/pfx";
    return Folder;
}

std::string LastName(const std::string& Path) {
    std::string Trimmed = Path;
    // Trailing slashes go but a lone "/" stays. "/a/b/" gives "b", "/" gives "", and "game" gives
    // "game", since rfind's npos + 1 is 0.
    while (Trimmed.size() > 1 && Trimmed.back() == '/')
        Trimmed.pop_back();
    return Trimmed.substr(Trimmed.rfind('/') + 1);
}

void NoteRecordPassedOver(const std::string& Record, const std::string& Why) {
    PrintNote("passed over " + ShownName(Record) + ": " + Why + ".");
}

void ReadRecord(const std::string& Record, const TRecordParse& Parse) {
    std::optional<std::string> Text = ReadSmallFile(Record, RecordBytes);
    if (!Text)
        return;
    std::string Why;
    // Only a refusal is noted. An absent file returned above stays silent.
    if (!Parse(*Text, Why))
        NoteRecordPassedOver(Record, Why);
}

void ReadRecordsIn(const std::vector<std::string>& Folders,
                   std::initializer_list<std::string_view> Endings,
                   const std::function<bool(const std::string& Name, std::string_view Text,
                                            std::string& Why)>& Parse) {
    for (const std::string& Folder : Folders)
        for (const std::string& Name : FolderEntries(Folder))
            if (std::any_of(Endings.begin(), Endings.end(),
                            [&](std::string_view Ending) { return Name.ends_with(Ending); }))
                ReadRecord(Folder + "/" + Name, [&](std::string_view Text, std::string& Why) {
                    return Parse(Name, Text, Why);
                });
}

bool TSeenFolders::First(const std::string& Path) {
    struct stat St;
    // A stat failure returns false without recording anything. Links resolve to their target, so
    // two routes to one folder count once.
    return ::stat(Path.c_str(), &St) == 0 && Seen.insert({St.st_dev, St.st_ino}).second;
}
