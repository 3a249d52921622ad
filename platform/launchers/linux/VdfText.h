// Valve's text key-value files (libraryfolders.vdf, appmanifest_ID.acf):
// quoted or bare tokens, a key followed by a quoted value or by a block in
// braces, "//" comments, and an optional "[$CONDITION]" after either.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A key's value: text, or the keys of its block in the order written.
struct TVdfNode {
    std::string Key;
    std::string Text;
    std::vector<TVdfNode> Children;
    bool IsBlock = false;

    // The first child whose key matches Key in any ASCII case; null when
    // there is none.
    const TVdfNode* Find(std::string_view AKey) const;
};

// The top-level keys of Text; nothing when it does not parse (an unclosed
// quote or block, a stray brace, a key without a value). Escapes \\, \",
// \n and \t are decoded in quoted tokens.
std::optional<TVdfNode> ParseVdf(std::string_view Text);
