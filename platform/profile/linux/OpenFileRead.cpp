#include "platform/profile/linux/OpenFileRead.h"

#include "platform/files/linux/ByteSource.h"
#include "platform/profile/linux/ProfileText.h"

namespace {

// The buffer of a read through the profile functions.
constexpr size_t ValueRoom = 2047;

} // namespace

std::optional<std::string> ReadOpenFileValue(int Fd, const struct stat& Found,
                                             const std::string& FileName,
                                             const std::string& Section, const std::string& Key) {
    TFileSource Source(Fd, 0, Found.st_size);
    std::optional<std::string> Value = ReadProfileValue(Source, Section, Key, TQuotes::Kept);
    Source.RaiseIfFailed(FileName);
    if (!Value)
        return std::nullopt;
    std::string Text = *Value;
    bool Quoted = Text.size() >= 2 && (Text.front() == '"' || Text.front() == '\'') &&
                  Text.back() == Text.front();
    if (Quoted) {
        Text = Text.substr(1, Text.size() - 2);
        // A quoted text keeps room for its closing quote, as the profile
        // functions' copy does: a buffer just one byte short loses one more.
        if (Text.size() == ValueRoom)
            Text.pop_back();
    }
    if (Text.size() > ValueRoom)
        Text.resize(ValueRoom);
    return Text;
}
