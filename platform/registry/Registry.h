// TRegistry: a key of the registry, opened and read by name.
#pragma once

#include "platform/registry/RegistryApi.h"
#include "platform/system/SysUtils.h"

#include <string>

// Raised for a value that is not of the type asked for ("Invalid data type
// for '<name>'") or whose data cannot be read ("Failed to get data for
// '<name>'").
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    std::string GetClassName() const override { return "ERegistryException"; }
};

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
    void CloseKey();

private:
    REGSAM Access;
    HKEY RootKey;
    HKEY CurrentKey = nullptr;
};
