// A test in a Wine prefix of its own, with the folder C:\Host made and the
// host lookup's remembered folder cleared before and after; RegisterHost
// writes the host key.
#pragma once

#include "host/HostProduct.h"
#include "platform/wine/linux/WinePrefix.h"
#include "tests/linux/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class THostPrefixTest : public testing::Test {
protected:
    void SetUp() override {
        HostServerPath.clear();
        std::filesystem::create_directories(Prefix.DriveC() + "/Host");
    }
    void TearDown() override { HostServerPath.clear(); }

    // The registry of a 32-bit prefix holding the host key, whose ServerPath
    // is Data as the registry file spells it.
    void RegisterHost(const std::string& Data = "\"C:\\\\Host\"") {
        WriteBytes(
            Prefix.SystemReg(),
            RegistryText("[Software\\\\Korvane\\\\OBRX4]\n\"ServerPath\"=" + Data + "\n", "win32"));
    }
    std::string IniPath() const { return Prefix.DriveC() + "/Host/Parmolet.ini"; }

    TTempPrefix Prefix;
};
