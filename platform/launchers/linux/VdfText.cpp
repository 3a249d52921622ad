/*
 * Parses Valve key-value text into a tree of TVdfNode by recursive descent. ParseVdf makes a block
 * root and has TVdfParser fill it. Block reads key after key, each followed by a value token or a
 * nested block, skipping blanks, "//" comments and bracketed conditions between them. One cursor,
 * Pos, is shared by every level of recursion, so a nested Block resumes exactly where its child
 * stopped. Any failure returns false up the chain, and ParseVdf then gives nothing.
 */
#include "platform/launchers/linux/VdfText.h"

#include "platform/text/TextRules.h"

namespace {

// Nesting deeper than this is no file Steam writes; refusing it keeps the
// reader's stack bounded on a hostile file.
constexpr int MaxDepth = 64;

class TVdfParser {
public:
    explicit TVdfParser(std::string_view AText) : Text(AText) {}

    // The keys up to the end of the text (Depth 0) or to the closing brace.
    bool Block(TVdfNode& Into, int Depth) {
        if (Depth > MaxDepth)
            return false;
        for (;;) {
            SkipBlanks();
            if (Pos == Text.size())
                return Depth == 0;
            if (Text[Pos] == '}') {
                ++Pos;
                // A closing brace at depth 0 has no block to close, so it is refused as stray.
                return Depth > 0;
            }
            TVdfNode Node;
            if (!Token(Node.Key))
                return false;
            SkipBlanks();
            // A condition may follow the key, before its value or block, as well as after a text
            // value.
            SkipCondition();
            if (Pos == Text.size())
                return false;
            if (Text[Pos] == '{') {
                ++Pos;
                Node.IsBlock = true;
                if (!Block(Node, Depth + 1))
                    return false;
            } else if (!Token(Node.Text)) {
                return false;
            } else {
                SkipBlanks();
                SkipCondition();
            }
            Into.Children.push_back(std::move(Node));
        }
    }

private:
    void SkipBlanks() {
        while (Pos < Text.size()) {
            char C = Text[Pos];
            if (C == ' ' || C == '\t' || C == '\r' || C == '\n') {
                ++Pos;
            } else if (Text.substr(Pos).starts_with("//")) {
                size_t End = Text.find('\n', Pos);
                Pos = End == std::string_view::npos ? Text.size() : End + 1;
            } else {
                return;
            }
        }
    }

    void SkipCondition() {
        if (Pos < Text.size() && Text[Pos] == '[') {
            // A '[' with no ']' after it is left in place, to be read as the start of the next
            // token.
            size_t End = Text.find(']', Pos);
            if (End != std::string_view::npos) {
                Pos = End + 1;
                SkipBlanks();
            }
        }
    }

    // A quoted token with its escapes decoded, or a bare one up to a blank,
    // a quote or a brace.
    bool Token(std::string& Into) {
        if (Pos == Text.size() || Text[Pos] == '{' || Text[Pos] == '}')
            return false;
        if (Text[Pos] != '"') {
            while (Pos < Text.size() &&
                   std::string_view(" \t\r\n\"{}").find(Text[Pos]) == std::string_view::npos)
                Into += Text[Pos++];
            return true;
        }
        for (++Pos; Pos < Text.size(); ++Pos) {
            char C = Text[Pos];
            if (C == '"') {
                ++Pos;
                return true;
            }
            // A backslash that is the last character is kept as it is; the loop then ends without
            // a closing quote and the token fails.
            if (C == '\\' && Pos + 1 < Text.size()) {
                char Next = Text[++Pos];
                C = Next == 'n' ? '\n' : Next == 't' ? '\t' : Next;
                if (Next != 'n' && Next != 't' && Next != '\\' && Next != '"')
                    Into += '\\';
            }
            Into += C;
        }
        // The text ended inside a quoted token.
        return false;
    }

    std::string_view Text;
    size_t Pos = 0;
};

} // namespace

const TVdfNode* TVdfNode::Find(std::string_view AKey) const {
    for (const TVdfNode& Child : Children)
        if (SameAsciiBlind(std::string_view(Child.Key), AKey))
            return &Child;
    return nullptr;
}

std::optional<TVdfNode> ParseVdf(std::string_view Text) {
    TVdfNode Root;
    Root.IsBlock = true;
    TVdfParser Parser(Text);
    if (!Parser.Block(Root, 0))
        return std::nullopt;
    return Root;
}
