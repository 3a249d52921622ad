// The host's rules that are the same on every platform, as tables of cases
// that the Linux suite runs in a Wine prefix and the Windows suite on the
// system's registry and profile functions.
#pragma once

#include "host/HostProduct.h"
#include "platform/registry/Registry.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

// A "ServerPath" and whether the host is found with it. Only a path that
// names the same folder from any current folder and drive is taken; any
// other raises ERegistryException, whose message says it "is not an
// absolute Windows path".
struct TServerPathCase {
    const char* Path;
    bool Taken;
};
inline constexpr TServerPathCase ServerPathCases[] = {
    {"C:\\Host", true}, {"\\\\?\\C:\\Host", true}, {"\\tmp\\Host", false}, {"Host", false},
    {"C:Host", false},  {"..\\Host", false},       {".\\Host", false},
};

// Holds HostInstalled to each of ServerPathCases, its "ServerPath" set by
// SetServerPath: a path taken is HostServerPath afterwards, a path refused
// raises with the sentence and leaves HostServerPath empty.
inline void ExpectServerPathRule(const std::function<void(const std::string&)>& SetServerPath) {
    for (const TServerPathCase& Case : ServerPathCases) {
        SetServerPath(Case.Path);
        HostServerPath.clear();
        if (Case.Taken) {
            EXPECT_TRUE(HostInstalled()) << Case.Path;
            EXPECT_EQ(HostServerPath, Case.Path);
            continue;
        }
        try {
            HostInstalled();
            ADD_FAILURE() << Case.Path << " was taken";
        } catch (const ERegistryException& E) {
            EXPECT_NE(E.GetMessage().find("is not an absolute Windows path"), std::string::npos)
                << E.GetMessage();
        }
        EXPECT_EQ(HostServerPath, "") << Case.Path;
    }
}

// A line of the host file's [System] section and whether the version it
// gives passes (an absent "CD_Version" reads as "4").
struct TVersionCase {
    const char* Line;
    bool Supported;
};
inline constexpr TVersionCase VersionCases[] = {
    {"CD_Version=5", true},  {"CD_Version=5.0", true}, {"CD_Version=5.1", true},
    {"CD_Version=6", true},  {"CD_Version=10", true},  {"CD_Version=12.1", true},
    {"CD_Version=05", true}, {"CD_Version=4", false},  {"CD_Version=4.9", false},
    {"CD_Version=", false},  {"CD_Version=0", false},  {"CD_Version=v6", true},
    {"CD_Version=A", true},  {"Other=9", false},
};

// A stored "Protocol", the protocol it means as the window shows it
// (ProtocolShown), and the one a switch goes to from there (OtherProtocol).
struct TProtocolCase {
    const char* Stored;
    const char* Shown;
    const char* Other;
};
inline constexpr TProtocolCase ProtocolCases[] = {
    {"ftp", "ftp", "http"},  {"http", "http", "ftp"}, {"FTP", "http", "ftp"},
    {"ftp ", "http", "ftp"}, {"", "http", "ftp"},
};
