// The text of an initialization file, read and edited by the rules of the
// Windows profile service, without touching any byte that an edit does not
// target.
//
// A file is ANSI text, UTF-8 after a byte-order mark, UTF-16LE after the mark
// FF FE or UTF-16BE after FE FF; an edit keeps the file's encoding. Names and
// values cross this interface as ANSI text. Section and key names match
// without regard to the case of ASCII letters (other letters match only as
// they are); blanks (space, tab, vertical tab, form feed, Ctrl-Z) around names
// and values are ignored; a section name ends at the last ']' of its line; a
// name or a value ends at its first NUL; a line starting with ';' is a
// comment (never listed, never where a new key goes, but found by its name,
// ';' and all, as Wine finds it); a line without '=' is a key without a value; CRLF, LF and a lone
// CR each end a line; the lines before the first section make a section without a name, which comes
// first, so that a later
// "[]" is never found; the first section and the first key of a name win.
// In UTF-16 a stray last byte is a unit of its own.
//
// Each function reads the file once from its Source, from the first byte on,
// through a buffer of the thread's own that is reused from call to call, and
// stops as soon as its answer is known; memory stays that of the buffer, or
// of the longest line read. A source that fails ends the text where it
// failed: the caller asks the source whether it did.
#pragma once

#include "platform/files/linux/ByteSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An edit: the file's bytes [Begin, End) give way to Bytes.
struct TSplice {
    size_t Begin = 0;
    size_t End = 0;
    std::string Bytes;
    bool operator==(const TSplice&) const = default;
};

// Whether a value read loses a matching pair of surrounding quotes.
enum class TQuotes { Removed, Kept };

// The value of the first matching key, a matching pair of surrounding quotes
// removed unless Kept; nothing when the section or the key is absent.
std::optional<std::string> ReadProfileValue(TByteSource& Source, std::string_view Section,
                                            std::string_view Key,
                                            TQuotes Quotes = TQuotes::Removed);
// Every section's name, in file order; a section without a name is left out.
std::vector<std::string> ReadSectionNames(TByteSource& Source);
// The key names of the first section whose name matches Section as it is
// given (no blanks dropped), in file order.
std::vector<std::string> ReadKeyNames(TByteSource& Source, std::string_view Section);

// The edits return nothing when the file would stay as it is. A new key goes
// after the section's last line that is neither blank nor a comment, a new
// section at the end of the file, each in the file's first line ending (CRLF
// when it has none).
std::optional<TSplice> EditProfileValue(TByteSource& Source, std::string_view Section,
                                        std::string_view Key, std::string_view Value);
std::optional<TSplice> EditDeleteKey(TByteSource& Source, std::string_view Section,
                                     std::string_view Key);
std::optional<TSplice> EditDeleteSection(TByteSource& Source, std::string_view Section);

// How a read finds its way. Filtered, as the functions above read: where
// only headers matter, a line that does not start with '[' (blanks aside) is
// passed over unread, and while a section is looked for whose name starts
// with an ASCII character, so is a header whose name starts with another
// (either case matching). Plain: every line is read and classified in turn.
// The two give the same answers; the tests and fuzz targets check that they do.
enum class TProfileScan { Filtered, Plain };

// The same over bytes in memory, which must outlive the object. For the tests
// and the fuzz targets, which compare the two scans; the utility reads
// through the functions above.
class TProfileText {
public:
    explicit TProfileText(std::string_view FileBytes, TProfileScan AScan = TProfileScan::Filtered)
        : Bytes(FileBytes), Scan(AScan) {}

    std::optional<std::string> ReadValue(std::string_view Section, std::string_view Key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view Section) const;
    std::optional<TSplice> WriteValue(std::string_view Section, std::string_view Key,
                                      std::string_view Value) const;
    std::optional<TSplice> DeleteKey(std::string_view Section, std::string_view Key) const;
    std::optional<TSplice> DeleteSection(std::string_view Section) const;

private:
    std::string_view Bytes;
    TProfileScan Scan;
};
