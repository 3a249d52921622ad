// The inputs of the differential test against Wine: real files, the cases
// where the two once disagreed, and generated hostile lines.
#pragma once

#include <string>
#include <vector>

struct TCorpusFile {
    std::string Name; // says what the file is made of, for the report
    std::string Bytes;
};

// The .ini files of SamplesFolder (none when it is empty or missing), then the
// crafted and generated files. Text is taken as ANSI in the current code page.
std::vector<TCorpusFile> BuildWineCorpus(const std::string& SamplesFolder);

// Spellings of Folder\Halvora\Parmolet.ini (Folder a Windows path on drive C)
// that Windows and Wine normalise, and some that name nothing.
std::vector<std::string> PathSpellings(const std::string& Folder);
