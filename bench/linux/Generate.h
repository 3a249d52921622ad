// Generated inputs for the benchmarks: host configuration files and Wine
// registry files of a given size, with what the utility looks for at the end.
#pragma once

#include <cstddef>
#include <string>

// A host file of about Size bytes: many sections of keys, CRLF, then
// [Freshlane] with "Protocol" last.
std::string GenerateHostFile(size_t Size);

// A win64 system.reg of about Size bytes with the host key, in the 32-bit
// view, after all the others.
std::string GenerateSystemReg(size_t Size);
