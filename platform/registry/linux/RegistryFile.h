// Wine's registry file (system.reg for HKEY_LOCAL_MACHINE), read only.
//
// Key headers name a path from the root, components separated by an escaped
// backslash; names match without regard to case; a repeated header adds to
// the same key; a key below another makes that one exist; a "#link" key
// redirects through its SymbolicLinkValue (at most 16 hops). A line that does
// not parse is skipped. Values are kept as text and decoded when asked for,
// as leniently as Wine reads them: blanks around the '=', hex bytes of one
// digit, a dword of fewer or more digits (its low 32 bits), "\x" without a
// digit as the letter; a value of a form Wine does not know is REG_NONE.
#pragma once

#include "platform/files/linux/ByteSource.h"
#include "platform/files/linux/Descriptor.h"
#include "platform/registry/RegistryApi.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One value line of a key: its name, its type and its data as written.
struct TRegValueText {
    std::u16string Name;
    DWORD Type = REG_NONE;
    std::string Data; // after the type prefix; hex runs joined across lines
};

// A value's decoded data: UTF-16 text for the string types, bytes otherwise.
struct TRegValueData {
    DWORD Type = REG_NONE;
    std::u16string Text;
    std::string Bytes;
};

// The names of a key path, '\\'-separated; empty names are dropped.
std::vector<std::u16string> SplitRegistryPath(std::u16string_view Path);

// Decodes a value's data; nothing when it is broken (an unterminated string, a
// bad escape, a bad hex run).
std::optional<TRegValueData> DecodeRegValue(const TRegValueText& Value);

// How a lookup finds its way. Filtered, as every caller but the tests and
// fuzz targets reads: outside the keys on the path, a line that does not
// start with '[' (blanks aside) is passed over unread, and so is a header
// whose raw bytes show that it names neither the key nor a key above it.
// Plain: every line is read, and every header decoded. The two give the same
// answers; the tests and fuzz targets check that they do.
enum class TKeyScan { Filtered, Plain };

// A registry file, read through a small buffer at each lookup, never held
// whole. A line to be held whole that is longer than HeldLineBytes makes the
// lookup raise EInOutError naming the file.
class TRegistryFile {
public:
    // Nothing when the file is absent, not a regular file, not readable for
    // this user, or its first line is not "WINE REGISTRY Version 2". Raises
    // EInOutError, naming the file and the reason, when the system fails to
    // open or read it; so do the lookups below. The file stays open while the
    // object, or a copy of it, lives.
    static std::optional<TRegistryFile> Load(const std::string& Path);
    // The same, giving in OpenError the errno of an open that failed (ENOENT
    // or ENOTDIR for an absent file, EINVAL for one that is not a regular
    // file), 0 when the file was opened.
    static std::optional<TRegistryFile> Load(const std::string& Path, int& OpenError);
    // The same over text in memory, for the tests and the fuzz targets.
    static std::optional<TRegistryFile> FromText(std::string_view Text);

    // True for a #arch=win64 prefix.
    bool Is64Bit() const { return Win64; }
    // True when the file's last line is whole (ends in a line break), as Wine
    // writes every line; a file cut short ends inside its last line. Raises
    // EInOutError when the system fails to read it.
    bool EndsWhole() const;

    // The values of the key at Path (components from the root), links
    // followed; nothing when the key does not exist.
    std::optional<std::vector<TRegValueText>> FindKey(std::vector<std::u16string> Path,
                                                      TKeyScan Scan = TKeyScan::Filtered) const;
    // Whether FindKey would find the key, reading only up to the end of the
    // first block that names it (or its link's target). A block repeated
    // further on may add values, but only the rare hand-made file repeats a
    // key on the path to make it a link after the key itself has appeared.
    bool HasKey(std::vector<std::u16string> Path, TKeyScan Scan = TKeyScan::Filtered) const;

private:
    TRegistryFile() = default;
    std::unique_ptr<TByteSource> Open() const;
    std::optional<TRegistryFile> ReadPreamble();
    // The file's path, for messages (ANSI); "the registry" for a text.
    const std::string& FileName() const;
    void RaiseIfFailed(const TByteSource& Source) const;
    std::optional<std::vector<TRegValueText>> Search(std::vector<std::u16string> Path,
                                                     bool StopAtKey, TKeyScan Scan) const;

    std::shared_ptr<TDescriptor> File;
    std::shared_ptr<const std::string> Text;
    std::shared_ptr<const std::string> Name;
    off_t Size = -1;
    bool Win64 = false;
    size_t Body = 0; // where the first key's header starts: the lookups read from there
};
