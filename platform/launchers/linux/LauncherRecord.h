// What the launchers' record readers share: the prefixes they hand back, the
// folders they look in, and the note for a record that is passed over.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// A folder that a launcher's record or layout names as a prefix. It may not
// exist or hold a system.reg: the caller checks.
struct TPrefixCandidate {
    std::string Name; // the launcher's own name for it (a game's, a bottle's), else the folder's
    std::string Path;
};

// The names in Folder, "." and ".." left out, sorted; none when it cannot be
// read.
std::vector<std::string> FolderEntries(const std::string& Folder);

// The entry of Folder whose name is Name in any letter case (Name itself when
// it is there as written); empty when there is none.
std::string EntryInAnyCase(const std::string& Folder, const std::string& Name);

// $Variable when it is an absolute path, else Home + Fallback (such as
// "/.local/share"): the XDG base folders are ignored when relative.
std::string XdgFolder(const char* Variable, const std::string& Home, const std::string& Fallback);

// A path written in a record: "~" and "~/..." are taken from Home; empty for
// a path that is not absolute then.
std::string RecordPath(const std::string& Written, const std::string& Home);

// Folder, or Folder/pfx when only that holds a system.reg (Proton keeps the
// registry there); Folder when neither does.
std::string PrefixIn(const std::string& Folder);

// The last name of Path.
std::string LastName(const std::string& Path);

// Tells standard error that Record was passed over, and Why.
void NoteRecordPassedOver(const std::string& Record, const std::string& Why);

// Takes what the text of a record holds; false, with Why saying how, when
// the text does not parse.
using TRecordParse = std::function<bool(std::string_view Text, std::string& Why)>;

// Reads the file Record with the records' bound (RecordBytes) and hands its
// text to Parse; a record that Parse refuses is passed over with a note on
// standard error. Parse is not called for a file that is absent, too large
// or unreadable (the last two noted as well). Never raises but what Parse
// raises.
void ReadRecord(const std::string& Record, const TRecordParse& Parse);

// ReadRecord for each file of Folders, in their order and that of the names,
// whose name ends with one of Endings; Parse is given the file's name too.
void ReadRecordsIn(const std::vector<std::string>& Folders,
                   std::initializer_list<std::string_view> Endings,
                   const std::function<bool(const std::string& Name, std::string_view Text,
                                            std::string& Why)>& Parse);

// A folder by its device and inode: the same however it is reached.
class TSeenFolders {
public:
    // True the first time Path's folder comes; false then, and when it cannot
    // be looked at.
    bool First(const std::string& Path);

private:
    std::set<std::pair<dev_t, ino_t>> Seen;
};
