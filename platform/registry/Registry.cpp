/*
 * Reads string values from one open registry key under a root, with the access rights chosen at
 * construction. OpenKey swaps in a new key only once it has opened. ReadString and
 * ReadStringAsHeld both ask StringSize first, which checks the type and gives the byte count, then
 * query again into a buffer of that size. SetRootKey, a successful OpenKey and the destructor each
 * close the current key, so at most one handle is held.
 */
#include "platform/registry/Registry.h"

#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"

#include <cstring>

std::string RegistryTypeName(DWORD Type) {
    // The types as the registry numbers them.
    static const char* const Names[] = {"REG_NONE",
                                        "REG_SZ",
                                        "REG_EXPAND_SZ",
                                        "REG_BINARY",
                                        "REG_DWORD",
                                        "REG_DWORD_BIG_ENDIAN",
                                        "REG_LINK",
                                        "REG_MULTI_SZ",
                                        "REG_RESOURCE_LIST",
                                        "REG_FULL_RESOURCE_DESCRIPTOR",
                                        "REG_RESOURCE_REQUIREMENTS_LIST",
                                        "REG_QWORD"};
    // Names is indexed by type number: 4 gives "REG_DWORD", while 12 lies past the twelve entries
    // and gives "type 12".
    if (Type < sizeof Names / sizeof *Names)
        return Names[Type];
    return "type " + std::to_string(Type);
}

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
    // The leading backslash is dropped, so "\Software" and "Software" open the same path under
    // RootKey.
    if (Path.starts_with('\\'))
        Path.remove_prefix(1);
    HKEY Opened = nullptr;
    if (RegOpenKeyExA(RootKey, std::string(Path).c_str(), 0, Access | RegistryView, &Opened) !=
        ERROR_SUCCESS)
        return false;
    // The old key is closed only after the new one opens, so a failed open leaves the current key
    // in use.
    CloseKey();
    CurrentKey = Opened;
    return true;
}

DWORD TRegistry::StringSize(const std::string& Name, const std::u16string* WideName) {
    DWORD Type = REG_NONE;
    DWORD Size = 0;
    LONG Result = WideName
                      ? RegQueryValueExW(CurrentKey, reinterpret_cast<LPCWSTR>(WideName->c_str()),
                                         nullptr, &Type, nullptr, &Size)
                      : RegQueryValueExA(CurrentKey, Name.c_str(), nullptr, &Type, nullptr, &Size);
    if (Result == ERROR_FILE_NOT_FOUND)
        return 0;
    // ERROR_INVALID_DATA still reports the type, so a wrong type is named before unreadable data
    // is.
    if (Result == ERROR_SUCCESS || Result == ERROR_INVALID_DATA)
        if (Type != REG_SZ && Type != REG_EXPAND_SZ)
            throw ERegistryException("Invalid data type for '" + Name + "'", Name, Type);
    if (Result != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + Name + "'", Name);
    return Size;
}

std::string TRegistry::ReadString(const std::string& Name) {
    DWORD Size = StringSize(Name);
    if (Size == 0)
        return std::string();
    std::string Buffer(Size, '\0');
    DWORD Type = REG_NONE;
    // Size is the byte count from StringSize; a value that grew between the two queries fails here
    // and raises.
    if (RegQueryValueExA(CurrentKey, Name.c_str(), nullptr, &Type,
                         reinterpret_cast<LPBYTE>(Buffer.data()), &Size) != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + Name + "'", Name);
    // The data may hold several NULs; the text is cut at the first, so "a\0b\0" gives "a".
    Buffer.resize(std::strlen(Buffer.c_str()));
    return Buffer;
}

std::string TRegistry::ReadStringAsHeld(const std::string& Name) {
    const std::u16string WideName = AnsiToUtf16(Name);
    DWORD Size = StringSize(Name, &WideName);
    if (Size == 0)
        return std::string();
    std::string Bytes(Size, '\0');
    DWORD Type = REG_NONE;
    if (RegQueryValueExW(CurrentKey, reinterpret_cast<LPCWSTR>(WideName.c_str()), nullptr, &Type,
                         reinterpret_cast<LPBYTE>(Bytes.data()), &Size) != ERROR_SUCCESS)
        throw ERegistryException("Failed to get data for '" + Name + "'", Name);
    // Size now holds the bytes written; after conversion the resize cuts the text at its first NUL
    // unit.
    std::u16string Text = Utf16FromBytes(std::string_view(Bytes).substr(0, Size));
    Text.resize(std::u16string_view(Text.c_str()).size());
    return Utf16ToUtf8(Text);
}

void TRegistry::CloseKey() {
    if (CurrentKey) {
        RegCloseKey(CurrentKey);
        CurrentKey = nullptr;
    }
}
