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
// comment; CRLF, LF and a lone CR each end a line; lines before the first
// section belong to none; the first section and the first key of a name win.
//
// TProfileText only views the bytes it is given: they must outlive it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An edit: the file's bytes [Begin, End) give way to Bytes.
struct TSplice {
    size_t Begin = 0;
    size_t End = 0;
    std::string Bytes;
};

class TProfileText {
public:
    explicit TProfileText(std::string_view FileBytes);
    ~TProfileText();
    TProfileText(const TProfileText&) = delete;
    TProfileText& operator=(const TProfileText&) = delete;

    // The value of the first matching key, a matching pair of surrounding
    // quotes removed; nothing when the section or the key is absent.
    std::optional<std::string> ReadValue(std::string_view Section, std::string_view Key) const;
    // Every section's name, in file order; a section without a name is left out.
    std::vector<std::string> SectionNames() const;
    // The key names of the first matching section, in file order.
    std::vector<std::string> KeyNames(std::string_view Section) const;

    // The edits return nothing when the file would stay as it is.
    std::optional<TSplice> WriteValue(std::string_view Section, std::string_view Key,
                                      std::string_view Value) const;
    std::optional<TSplice> DeleteKey(std::string_view Section, std::string_view Key) const;
    std::optional<TSplice> DeleteSection(std::string_view Section) const;

    class TEngine;

private:
    std::unique_ptr<TEngine> Engine;
};
