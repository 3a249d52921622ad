// TRegistry: a key of the registry, opened and read by name.
#pragma once

#include "platform/registry/RegistryApi.h"
#include "platform/system/SysUtils.h"

#include <optional>
#include <string>

// Raised for a value that is not of the type asked for ("Invalid data type
// for '<name>'") or whose data cannot be read ("Failed to get data for
// '<name>'"). The value's name, and the type found where it was the wrong
// one, are kept for a report that says what was read.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    ERegistryException(std::string AMessage, std::string AValueName,
                       std::optional<DWORD> AFoundType = std::nullopt)
        : Exception(std::move(AMessage)), ValueName(std::move(AValueName)), FoundType(AFoundType) {}
    std::string GetClassName() const override { return "ERegistryException"; }
    // Empty where no value was being read.
    const std::string& GetValueName() const { return ValueName; }
    const std::optional<DWORD>& GetFoundType() const { return FoundType; }

private:
    std::string ValueName;
    std::optional<DWORD> FoundType;
};

// The registry's name of a value type ("REG_DWORD"), or "type N" for one it
// has no name for.
std::string RegistryTypeName(DWORD Type);

class TRegistry {
public:
    // Access KEY_ALL_ACCESS, root HKEY_LOCAL_MACHINE (the only root there is
    // here). For the tests: the utility asks for KEY_READ.
    TRegistry();
    explicit TRegistry(REGSAM AAccess);
    // Closes the current key.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    void SetRootKey(HKEY Value);
    // For the tests.
    REGSAM GetAccess() const { return Access; }

    // Opens Key (a leading '\' makes it a path from the root) with the access
    // set. Keys are never created. True when the key was opened; never raises.
    bool OpenKey(const std::string& Key, bool CanCreate);
    // The text of a REG_SZ or REG_EXPAND_SZ value (unexpanded), cut at its
    // first NUL; "" for a missing value or one without data. Raises
    // ERegistryException for another type or unreadable data.
    std::string ReadString(const std::string& Name);
    // The same value's text as the registry holds it, before the ANSI
    // conversion that ReadString's text has been through, in UTF-8: what a
    // report names when the two differ. Raises as ReadString.
    std::string ReadStringAsHeld(const std::string& Name);
    void CloseKey();

private:
    // Checks that Name is a string value with readable data; its size in
    // bytes (0 for a missing value), as the ANSI query gives it, or the wide
    // one for WideName (Name in UTF-16). Raises as ReadString.
    DWORD StringSize(const std::string& Name, const std::u16string* WideName = nullptr);

    REGSAM Access;
    HKEY RootKey;
    HKEY CurrentKey = nullptr;
};
