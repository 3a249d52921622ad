#include "platform/registry/linux/MachineRegistry.h"

#include "platform/registry/linux/RegistryFile.h"
#include "platform/text/CodePage.h"
#include "platform/wine/linux/WinePrefix.h"

#include <cerrno>

namespace {

// The 32-bit view of a win64 prefix.
void ApplyView(std::vector<std::u16string>& Path) {
    if (!Path.empty() && SameTextUtf16(Path[0], u"Software") &&
        (Path.size() < 2 || !SameTextUtf16(Path[1], u"Wow6432Node")))
        Path.insert(Path.begin() + 1, u"Wow6432Node");
}

std::optional<TRegistryFile> LoadInView(const std::string& File,
                                        std::vector<std::u16string>& Path) {
    std::optional<TRegistryFile> Registry = TRegistryFile::Load(File);
    if (Registry && Registry->Is64Bit())
        ApplyView(Path);
    return Registry;
}

// The registry file that a TMachineRegistry opened, and for which prefix.
struct THeldRegistry {
    std::string Prefix;
    std::optional<TRegistryFile> File; // nothing when the open failed or it is no registry
};
std::optional<THeldRegistry> Held;

} // namespace

std::string MachineRegistryPath(const std::string& Prefix) {
    return Prefix + "/system.reg";
}

std::string MachineRegistryPath() {
    return MachineRegistryPath(WinePrefixPath());
}

std::optional<std::vector<TRegValueText>> FindMachineKey(std::vector<std::u16string> Path) {
    std::optional<TRegistryFile> Registry;
    if (Held && Held->Prefix == WinePrefixPath())
        Registry = Held->File;
    else
        Registry = TRegistryFile::Load(MachineRegistryPath());
    if (!Registry)
        return std::nullopt;
    if (Registry->Is64Bit())
        ApplyView(Path);
    return Registry->FindKey(std::move(Path));
}

bool MachineKeyExists(const std::string& Prefix, LPCSTR SubKey) {
    // Split after conversion: a double-byte character may end in a byte that
    // looks like '\\'.
    std::vector<std::u16string> Path = SplitRegistryPath(AnsiToUtf16(SubKey ? SubKey : ""));
    std::optional<TRegistryFile> Registry = LoadInView(MachineRegistryPath(Prefix), Path);
    return Registry && Registry->HasKey(std::move(Path));
}

TMachineRegistry::TMachineRegistry() : Path(MachineRegistryPath()) {
    THeldRegistry Registry{WinePrefixPath(), TRegistryFile::Load(Path, OpenError)};
    if (OpenError == EINVAL)
        OpenError = ENODEV;
    // Wine writes the header first and ends every line; a file without the
    // one, or cut inside its last line, is damaged, and what it holds is not
    // what the prefix's registry holds.
    if (OpenError == 0 && !Registry.File)
        Damage = "it does not start as a registry file (\"WINE REGISTRY Version 2\")";
    else if (Registry.File && !Registry.File->EndsWhole())
        Damage = "it ends before its last line is whole";
    Held = std::move(Registry);
}

TMachineRegistry::~TMachineRegistry() {
    Held.reset();
}
