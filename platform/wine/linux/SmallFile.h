// The small files that the Wine prefix and the launchers keep beside their
// data: read whole, but never past a bound that fits what they hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// A launcher's record (a Steam library list, a game's settings) holds
// kilobytes; a Wine server's name file holds one path.
constexpr size_t RecordBytes = 1 << 20;
constexpr size_t ServerNameBytes = 4096;

// The bytes of the regular file at Path when it holds at most Bound of them.
// Nothing for a file that is absent or is not a regular file; nothing, with a
// note naming the file on standard error, for one that is larger or cannot
// be read. Holds at most Bound bytes, whatever the file's size.
std::optional<std::string> ReadSmallFile(const std::string& Path, size_t Bound);
