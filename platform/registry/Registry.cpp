#include "platform/registry/Registry.h"

#include <cstring>

namespace {

#ifdef _WIN32
// The registry's 32-bit view, which a 32-bit program on 64-bit Windows has by
// itself (32-bit Windows ignores the flag): a 64-bit build of the same
// sources, which the tests run where 32-bit code cannot, sees the same keys.
// The 64-bit view is never asked for.
constexpr REGSAM View = KEY_WOW64_32KEY;
#else
constexpr REGSAM View = 0;
#endif

} // namespace

TRegistry::TRegistry() : TRegistry(KEY_ALL_ACCESS) {}

TRegistry::TRegistry(REGSAM AAccess) : Access(AAccess), RootKey(HKEY_LOCAL_MACHINE) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY Value) {
    CloseKey();
    RootKey = Value;
}

bool TRegistry::OpenKey(const std::string& Key, bool) {
    std::string_view Path = Key;
    if (Path.starts_with('\\'))
        Path.remove_prefix(1);
    HKEY Opened = nullptr;
    if (RegOpenKeyExA(RootKey, std::string(Path).c_str(), 0, Access | View, &Opened) !=
        ERROR_SUCCESS)
        return false;
    CloseKey();
    CurrentKey = Opened;
    return true;
}

std::string TRegistry::ReadString(const std::string& Name) {
    DWORD Type = REG_NONE;
    DWORD Size = 0;
    LONG Result = RegQueryValueExA(CurrentKey, Name.c_str(), nullptr, &Type, nullptr, &Size);
    if (Result == ERROR_FILE_NOT_FOUND)
        return std::string();
    if (Result == ERROR_SUCCESS || Result == ERROR_INVALID_DATA)
        if (Type != REG_SZ && Type != REG_EXPAND_SZ)
            throw ERegistryException("Invalid data type for '" + Name + "'");
    if (Result != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + Name + "'");
    if (Size == 0)
        return std::string();
    std::string Buffer(Size, '\0');
    if (RegQueryValueExA(CurrentKey, Name.c_str(), nullptr, &Type,
                         reinterpret_cast<LPBYTE>(Buffer.data()), &Size) != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + Name + "'");
    Buffer.resize(std::strlen(Buffer.c_str()));
    return Buffer;
}

void TRegistry::CloseKey() {
    if (CurrentKey) {
        RegCloseKey(CurrentKey);
        CurrentKey = nullptr;
    }
}
