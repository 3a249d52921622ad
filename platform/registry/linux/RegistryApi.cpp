#include "platform/registry/RegistryApi.h"

#include "platform/registry/linux/MachineRegistry.h"
#include "platform/registry/linux/RegistryFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/TextRules.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

struct TRegKey {
    std::vector<std::u16string> Path; // as asked for, in the program's view
    std::vector<TRegValueText> Values;
};

namespace {

constexpr REGSAM ChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x10000 |
                                0x40000 | 0x80000; // DELETE, WRITE_DAC, WRITE_OWNER

bool MayChange(const std::string& File) {
    struct stat St;
    return ::stat(File.c_str(), &St) == 0 && (St.st_mode & 0222) != 0 &&
           ::access(File.c_str(), W_OK) == 0;
}

// The data of a string value as Wine holds it: a quoted text with the NUL
// that ends it, hex bytes as they are; then in ANSI.
std::string StringBytes(const TRegValueText& Value, const TRegValueData& Data) {
    std::u16string Text = Data.Text;
    if (Value.Data.starts_with('"'))
        Text += u'\0';
    return Utf16ToAnsi(Text);
}

// The same text in UTF-16, as the registry holds it.
std::string UnitBytes(const TRegValueText& Value, const TRegValueData& Data) {
    std::u16string Text = Data.Text;
    if (Value.Data.starts_with('"'))
        Text += u'\0';
    return Utf16Bytes(Text);
}

} // namespace

LONG RegOpenKeyExA(HKEY Key, LPCSTR SubKey, DWORD, REGSAM Desired, PHKEY Result) {
    if (!Result)
        return ERROR_INVALID_HANDLE;
    *Result = nullptr;
    std::vector<std::u16string> Path;
    if (Key != HKEY_LOCAL_MACHINE) {
        if (!Key)
            return ERROR_INVALID_HANDLE;
        Path = Key->Path;
    }
    // Split after conversion: a double-byte character may end in a byte that
    // looks like '\\'.
    for (std::u16string& Part : SplitRegistryPath(AnsiToUtf16(SubKey ? SubKey : "")))
        Path.push_back(std::move(Part));

    std::optional<std::vector<TRegValueText>> Values = FindMachineKey(Path);
    if (!Values)
        return ERROR_FILE_NOT_FOUND;
    if ((Desired & ChangeRights) && !MayChange(MachineRegistryPath()))
        return ERROR_ACCESS_DENIED;
    *Result = new TRegKey{std::move(Path), std::move(*Values)};
    return ERROR_SUCCESS;
}

namespace {

// Both forms of RegQueryValueEx: Wide gives the string types' text in UTF-16
// (little-endian units), else in ANSI.
LONG QueryValue(HKEY Key, const std::u16string& Name, LPDWORD Type, LPBYTE Data, LPDWORD DataSize,
                bool Wide) {
    if (!Key || Key == HKEY_LOCAL_MACHINE)
        return ERROR_INVALID_HANDLE;
    const TRegValueText* Found = nullptr;
    for (auto It = Key->Values.rbegin(); It != Key->Values.rend() && !Found; ++It)
        if (SameTextUtf16(It->Name, Name))
            Found = &*It;
    if (!Found)
        return ERROR_FILE_NOT_FOUND;
    if (Type)
        *Type = Found->Type;
    std::optional<TRegValueData> Decoded = DecodeRegValue(*Found);
    if (!Decoded)
        return ERROR_INVALID_DATA;
    bool IsText =
        Found->Type == REG_SZ || Found->Type == REG_EXPAND_SZ || Found->Type == REG_MULTI_SZ;
    std::string Bytes = !IsText ? Decoded->Bytes
                        : Wide  ? UnitBytes(*Found, *Decoded)
                                : StringBytes(*Found, *Decoded);
    if (!DataSize)
        return Data ? ERROR_INVALID_DATA : ERROR_SUCCESS;
    DWORD Room = *DataSize;
    *DataSize = static_cast<DWORD>(Bytes.size());
    if (!Data)
        return ERROR_SUCCESS;
    if (Room < Bytes.size())
        return ERROR_MORE_DATA;
    std::memcpy(Data, Bytes.data(), Bytes.size());
    return ERROR_SUCCESS;
}

} // namespace

LONG RegQueryValueExA(HKEY Key, LPCSTR ValueName, LPDWORD, LPDWORD Type, LPBYTE Data,
                      LPDWORD DataSize) {
    return QueryValue(Key, AnsiToUtf16(ValueName ? ValueName : ""), Type, Data, DataSize, false);
}

LONG RegQueryValueExW(HKEY Key, LPCWSTR ValueName, LPDWORD, LPDWORD Type, LPBYTE Data,
                      LPDWORD DataSize) {
    return QueryValue(Key, ValueName ? std::u16string(ValueName) : std::u16string(), Type, Data,
                      DataSize, true);
}

LONG RegCloseKey(HKEY Key) {
    if (!Key || Key == HKEY_LOCAL_MACHINE)
        return ERROR_INVALID_HANDLE;
    delete Key;
    return ERROR_SUCCESS;
}
