#pragma once

#include <string>
#include <vector>

std::string ReadProtocol(const std::string& Path);
void WriteProtocol(const std::string& Path, const std::string& Value);
// The two writes and the two deletes of a switch to http and back.
void SwitchBothWays(const std::string& Path);
void CrudiniSwitchBothWays(const std::string& Path);
// The host key's "ServerPath" through the registry of $WINEPREFIX.
std::string LookUpServerPath();

// What a program does that only reads the file.
std::vector<char> PlainRead(const std::string& Path);
// A plain copy of the file, synced and renamed over it.
void PlainReplace(const std::string& Path);
