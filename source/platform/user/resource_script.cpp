// Reader of resource scripts (see resource_script.h for the accepted syntax).
#include "platform/user/resource_script.h"

#include "platform/constants.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <unordered_map>

namespace {

// Turns the text of a resource script into dialogs, icons and strings in two passes. The Lexer
// runs first over the whole text, follows #include lines through the caller's loader and leaves
// one flat token list closed by an End token, with the numbers given by #define already in place.
// The Parser walks that list with a single cursor and fills the ResourceScript, looking up the
// words in expressions in the table of style names. Both passes stop at the first fault, put its
// line and message in the shared ResourceScriptError and return false up the call chain.
std::string Upper(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// The table is built on the first call and then shared. LookUpStyleName converts the name it looks
// for to upper case, so a key with a lower-case letter could never be found. Standard ids sit
// beside the styles because ids and styles go through the same expression reader; IDC_STATIC is
// held as 0xFFFFFFFF and Integer turns it back into -1.
const std::unordered_map<std::string, DWORD>& StyleNames() {
    static const std::unordered_map<std::string, DWORD> names = {
        // window styles
        {"WS_OVERLAPPED", WS_OVERLAPPED}, {"WS_POPUP", WS_POPUP}, {"WS_CHILD", WS_CHILD},
        {"WS_MINIMIZE", WS_MINIMIZE}, {"WS_VISIBLE", WS_VISIBLE}, {"WS_DISABLED", WS_DISABLED},
        {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS}, {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
        {"WS_MAXIMIZE", WS_MAXIMIZE}, {"WS_CAPTION", WS_CAPTION}, {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME}, {"WS_VSCROLL", WS_VSCROLL}, {"WS_HSCROLL", WS_HSCROLL},
        {"WS_SYSMENU", WS_SYSMENU}, {"WS_THICKFRAME", WS_THICKFRAME}, {"WS_SIZEBOX", WS_SIZEBOX},
        {"WS_GROUP", WS_GROUP}, {"WS_TABSTOP", WS_TABSTOP}, {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX}, {"WS_ICONIC", WS_ICONIC},
        {"WS_OVERLAPPEDWINDOW", WS_OVERLAPPEDWINDOW}, {"WS_POPUPWINDOW", WS_POPUPWINDOW},
        {"WS_CHILDWINDOW", WS_CHILDWINDOW},
        {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME}, {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
        {"WS_EX_TOPMOST", WS_EX_TOPMOST},
        // dialog styles
        {"DS_ABSALIGN", DS_ABSALIGN}, {"DS_SYSMODAL", DS_SYSMODAL}, {"DS_LOCALEDIT", DS_LOCALEDIT},
        {"DS_SETFONT", DS_SETFONT}, {"DS_MODALFRAME", DS_MODALFRAME}, {"DS_NOIDLEMSG", DS_NOIDLEMSG},
        // static controls
        {"SS_LEFT", SS_LEFT}, {"SS_CENTER", SS_CENTER}, {"SS_RIGHT", SS_RIGHT}, {"SS_ICON", SS_ICON},
        {"SS_BLACKRECT", SS_BLACKRECT}, {"SS_GRAYRECT", SS_GRAYRECT}, {"SS_WHITERECT", SS_WHITERECT},
        {"SS_BLACKFRAME", SS_BLACKFRAME}, {"SS_GRAYFRAME", SS_GRAYFRAME},
        {"SS_WHITEFRAME", SS_WHITEFRAME}, {"SS_SIMPLE", SS_SIMPLE},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP}, {"SS_NOPREFIX", SS_NOPREFIX},
        // buttons
        {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX}, {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_3STATE", BS_3STATE}, {"BS_AUTO3STATE", BS_AUTO3STATE},
        {"BS_GROUPBOX", BS_GROUPBOX}, {"BS_USERBUTTON", BS_USERBUTTON},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_OWNERDRAW", BS_OWNERDRAW},
        {"BS_LEFTTEXT", BS_LEFTTEXT},
        // edit controls
        {"ES_LEFT", ES_LEFT}, {"ES_CENTER", ES_CENTER}, {"ES_RIGHT", ES_RIGHT},
        {"ES_MULTILINE", ES_MULTILINE}, {"ES_UPPERCASE", ES_UPPERCASE}, {"ES_LOWERCASE", ES_LOWERCASE},
        {"ES_PASSWORD", ES_PASSWORD}, {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL}, {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"ES_OEMCONVERT", ES_OEMCONVERT}, {"ES_READONLY", ES_READONLY}, {"ES_WANTRETURN", ES_WANTRETURN},
        // list boxes
        {"LBS_NOTIFY", LBS_NOTIFY}, {"LBS_SORT", LBS_SORT}, {"LBS_NOREDRAW", LBS_NOREDRAW},
        {"LBS_MULTIPLESEL", LBS_MULTIPLESEL}, {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
        {"LBS_OWNERDRAWVARIABLE", LBS_OWNERDRAWVARIABLE}, {"LBS_HASSTRINGS", LBS_HASSTRINGS},
        {"LBS_USETABSTOPS", LBS_USETABSTOPS}, {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
        {"LBS_MULTICOLUMN", LBS_MULTICOLUMN}, {"LBS_WANTKEYBOARDINPUT", LBS_WANTKEYBOARDINPUT},
        {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL}, {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL},
        {"LBS_STANDARD", LBS_STANDARD},
        // combo boxes
        {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWN", CBS_DROPDOWN},
        {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST}, {"CBS_OWNERDRAWFIXED", CBS_OWNERDRAWFIXED},
        {"CBS_OWNERDRAWVARIABLE", CBS_OWNERDRAWVARIABLE}, {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
        {"CBS_OEMCONVERT", CBS_OEMCONVERT}, {"CBS_SORT", CBS_SORT}, {"CBS_HASSTRINGS", CBS_HASSTRINGS},
        {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT}, {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
        // scroll bars
        {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT},
        // standard ids
        {"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT}, {"IDRETRY", IDRETRY},
        {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES}, {"IDNO", IDNO},
        {"IDC_STATIC", static_cast<DWORD>(-1)},
    };
    return names;
}

enum class Tok { End, Word, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // word (as written), string contents, or the punctuation character
    // A word that #define replaced keeps its name in text and has its number here, so a dialog
    // whose name is defined as 100 is still stored under that name, not under "100".
    long value = 0;    // numbers
    int line = 0;
};

// What the lexers of one script and the files it includes share: the names #define gave,
// the files marked "#pragma once", and the reader of included files.
struct LexContext {
    const ResourceIncludeLoader* loader = nullptr;
    // Filled in reading order, so a name is replaced only in text that follows its #define;
    // included headers add to the same map.
    std::unordered_map<std::string, long> defines;
    std::set<std::string> onceFiles;
};

// An #include nested deeper than this is taken for a cycle.
constexpr int MaxIncludeDepth = 8;

// Splits the script into tokens. A name that #define gave is replaced by its number. Lines
// that start with '#' are the three the program's scripts use (#define NAME number,
// #include "file", #pragma once); any other is refused, since silently dropping one would
// hide a fault. An included file may hold only such lines and comments, so that it is a
// header the program's C++ sources include as well.
class Lexer {
public:
    Lexer(const std::string& text, LexContext& context, std::string file = {}, int depth = 0)
        : text_(text), context_(context), file_(std::move(file)), depth_(depth) {}

    // Appends the tokens to out and returns false at the first fault. lineStart stays true through
    // blanks and comments, so an indented '#' still opens a directive, while a '#' after a token
    // on the same line is an unexpected character.
    bool Run(std::vector<Token>& out, ResourceScriptError& err) {
        bool lineStart = true;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') { ++line_; ++pos_; lineStart = true; continue; }
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') { ++pos_; continue; }
            if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
                continue;
            }
            // Skipping both opening characters first keeps the star from serving twice: slash,
            // star, slash opens a comment but does not close it. Newlines inside are counted so
            // that later tokens keep their right lines, and a comment left open is reported where
            // it began.
            if (c == '/' && Peek(1) == '*') {
                int startLine = line_;
                pos_ += 2;
                while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
                    if (text_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                if (pos_ >= text_.size()) return Fail(err, startLine, "comment is not closed");
                pos_ += 2;
                continue;
            }
            if (c == '#' && lineStart) {
                if (!Directive(out, err)) return false;
                continue;
            }
            lineStart = false;
            if (!file_.empty()) return Fail(err, line_, "an included file may hold only #define, #include, #pragma once and comments");
            Token t;
            t.line = line_;
            if (c == '"') {
                t.kind = Tok::String;
                if (!ReadString(t.text, err)) return false;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Tok::Number;
                if (!ReadNumber(t, err)) return false;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                t.kind = Tok::Word;
                while (pos_ < text_.size()) {
                    char d = text_[pos_];
                    // The dot belongs to a word so that an unquoted file name such as app.ico
                    // arrives as one token.
                    if (std::isalnum(static_cast<unsigned char>(d)) || d == '_' || d == '.') {
                        t.text += d;
                        ++pos_;
                    } else {
                        break;
                    }
                }
                // The match is exact, upper and lower case included, unlike that of keywords and
                // style names. Because the replacement happens before parsing, a defined name wins
                // over a style name of the same spelling, and a defined keyword would no longer be
                // recognised as one.
                auto defined = context_.defines.find(t.text);
                if (defined != context_.defines.end()) {
                    t.kind = Tok::Number;
                    t.value = defined->second;
                }
            } else if (c == ',' || c == '|' || c == '{' || c == '}' || c == '(' || c == ')' ||
                       c == '-' || c == '+') {
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++pos_;
            } else {
                std::string what = "unexpected character '";
                what += c;
                what += "'";
                return Fail(err, line_, what);
            }
            out.push_back(t);
        }
        // An included file adds no End token, since its includer goes on reading and the parser
        // would stop at the first End.
        if (!file_.empty()) return true;
        // A fault found at the end of the script is reported on its last line that holds anything.
        Token end;
        end.line = out.empty() ? 1 : out.back().line;
        out.push_back(end);
        return true;
    }

private:
    char Peek(size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    // Returns false in every case, so a caller can report and leave in one statement. Storing
    // file_ as well tells a fault in an included header from one in the script, whose own name the
    // lexer does not know.
    bool Fail(ResourceScriptError& err, int line, const std::string& message) const {
        err.file = file_;
        err.line = line;
        err.message = message;
        return false;
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) ++pos_;
    }

    std::string ReadName() {
        std::string name;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            name += text_[pos_++];
        return name;
    }

    // After a directive only blanks and a // comment may follow on its line.
    bool EndOfDirective(ResourceScriptError& err) {
        SkipBlanks();
        if (text_.compare(pos_, 2, "//") == 0)
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        if (pos_ < text_.size() && text_[pos_] != '\n')
            return Fail(err, line_, "unexpected text after the directive");
        return true;
    }

    // One line that starts with '#', from the '#' to the end of the line (the newline is left).
    bool Directive(std::vector<Token>& out, ResourceScriptError& err) {
        ++pos_;
        SkipBlanks();
        const std::string word = ReadName();
        SkipBlanks();
        if (word == "define") {
            const std::string name = ReadName();
            if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
                return Fail(err, line_, "#define needs a name");
            SkipBlanks();
            if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_])))
                return Fail(err, line_, "#define " + name + " needs a number");
            Token number;
            if (!ReadNumber(number, err)) return false;
            auto [at, added] = context_.defines.emplace(name, number.value);
            if (!added && at->second != number.value)
                return Fail(err, line_, name + " is defined twice with different values");
            return EndOfDirective(err);
        }
        if (word == "pragma") {
            if (ReadName() != "once") return Fail(err, line_, "the only #pragma known is #pragma once");
            // Takes effect at once, so a file that starts with this line and is included again
            // from within its own includes is skipped rather than nested.
            if (!file_.empty()) context_.onceFiles.insert(file_);
            return EndOfDirective(err);
        }
        if (word == "include") {
            if (pos_ >= text_.size() || text_[pos_] != '"') return Fail(err, line_, "#include needs a file name in quotes");
            const size_t close = text_.find('"', pos_ + 1);
            if (close == std::string::npos || text_.find('\n', pos_) < close)
                return Fail(err, line_, "#include's file name is not closed on its line");
            const std::string name = text_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            if (!EndOfDirective(err)) return false;
            // This test comes before the one for depth, so a cycle through a file already marked
            // ends quietly here, while a cycle among unmarked files goes on until the limit stops
            // it. The script itself is at depth 0, so included files may nest eight deep.
            if (context_.onceFiles.count(name)) return true;
            if (depth_ >= MaxIncludeDepth) return Fail(err, line_, "#include \"" + name + "\" is nested too deeply");
            std::string included;
            if (!context_.loader || !*context_.loader || !(*context_.loader)(name, included))
                return Fail(err, line_, "included file \"" + name + "\" cannot be read");
            // The nested lexer shares context_, so its definitions stay in force after it returns,
            // and it counts its own lines from 1. It only refers to the text in included, which
            // lives until this Run is over.
            return Lexer(included, context_, name, depth_ + 1).Run(out, err);
        }
        return Fail(err, line_, "preprocessor line '#" + word + "' is not supported");
    }

    // Reads from the opening quote past the closing one and appends the decoded text to out. A
    // doubled quote stands for one, so "a""b" yields a"b; a backslash before a quote is refused as
    // an unknown escape.
    bool ReadString(std::string& out, ResourceScriptError& err) {
        int startLine = line_;
        ++pos_;  // opening quote
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                return Fail(err, startLine, "string is not closed on its line");
            char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    out += '"';
                    ++pos_;
                    continue;
                }
                return true;
            }
            if (c == '\\') {
                if (pos_ >= text_.size()) return Fail(err, line_, "string ends in a backslash");
                char e = text_[pos_++];
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case '\\': out += '\\'; break;
                default: {
                    std::string what = "unknown escape \\";
                    what += e;
                    what += " in string (write \\\\ for a backslash)";
                    return Fail(err, line_, what);
                }
                }
                continue;
            }
            out += c;
        }
    }

    // Must be called on a digit, as both callers make sure. Decimal and 0x numbers are read, with
    // one optional L at the end; a leading zero does not mean octal, so 010 is 10. A letter or
    // underscore straight after the number is refused, and the message shows the text up to it:
    // 12ab is reported as '12a'.
    bool ReadNumber(Token& t, ResourceScriptError& err) {
        size_t start = pos_;
        int base = 10;
        if (text_[pos_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
        }
        size_t digitsStart = pos_;
        while (pos_ < text_.size() &&
               (base == 16 ? std::isxdigit(static_cast<unsigned char>(text_[pos_]))
                           : std::isdigit(static_cast<unsigned char>(text_[pos_]))))
            ++pos_;
        if (pos_ == digitsStart) return Fail(err, line_, "number has no digits");
        std::string digits = text_.substr(digitsStart, pos_ - digitsStart);
        if (pos_ < text_.size() && (text_[pos_] == 'L' || text_[pos_] == 'l')) ++pos_;
        if (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            return Fail(err, line_, "malformed number '" + text_.substr(start, pos_ + 1 - start) + "'");
        if (digits.size() > 10) return Fail(err, line_, "number is too large");
        t.value = static_cast<long>(std::strtoul(digits.c_str(), nullptr, base));
        if (t.value > 0xFFFFFFFFL) return Fail(err, line_, "number is too large");
        t.text = text_.substr(start, pos_ - start);
        return true;
    }

    const std::string& text_;
    LexContext& context_;
    const std::string file_;  // empty for the script itself, else the name #include gave
    const int depth_;
    size_t pos_ = 0;
    int line_ = 1;
};

// A style expression's meaning: bits to set and bits that NOT takes away.
struct StyleValue {
    DWORD set = 0;
    DWORD cleared = 0;
    // Bits in set win over bits in cleared. With the defaults WS_CHILD | WS_VISIBLE, the
    // expression NOT WS_VISIBLE | WS_BORDER gives WS_CHILD | WS_BORDER.
    DWORD Apply(DWORD defaults) const { return (defaults & ~cleared) | set; }
};

// Recursive descent over the token list. A reading method returns true with pos_ just past what it
// took, or false with err_ filled, and its callers pass the false on at once. pos_ cannot leave
// the list, because it moves past a token only after that token has proved not to be End; new code
// has to keep to this.
class Parser {
public:
    Parser(std::vector<Token> tokens, ResourceScript& out, ResourceScriptError& err)
        : toks_(std::move(tokens)), out_(out), err_(err) {}

    bool Run() {
        while (Cur().kind != Tok::End) {
            if (IsWord("STRINGTABLE")) {
                if (!StringTable()) return false;
                continue;
            }
            if (Cur().kind != Tok::Word && Cur().kind != Tok::Number)
                return Fail("expected a resource name or STRINGTABLE");
            // The name is taken before the type is known, which leaves the cursor on the type
            // word. A number, or a name that #define replaced, serves as well, since only the
            // token's text is stored.
            Token name = Next();
            if (IsWord("DIALOG")) {
                if (!Dialog(name)) return false;
            } else if (IsWord("ICON")) {
                if (!Icon(name)) return false;
            } else {
                return Fail("unknown resource type '" + Cur().text + "' after '" + name.text + "'");
            }
        }
        return true;
    }

private:
    const Token& Cur() const { return toks_[pos_]; }
    Token Next() {
        Token t = toks_[pos_];
        if (t.kind != Tok::End) ++pos_;
        return t;
    }
    // Compares without regard to case, provided w itself is in upper case. Only Word tokens
    // qualify, so a quoted "END" does not close a block.
    bool IsWord(const char* w) const {
        return Cur().kind == Tok::Word && Upper(Cur().text) == w;
    }
    bool IsPunct(char c) const {
        return Cur().kind == Tok::Punct && Cur().text[0] == c;
    }
    // Blames the line of the current token. A check made after the cursor has moved on has to set
    // err_.line itself, as the duplicate checks do. err_.file stays empty, because an included
    // file yields no tokens and a parser fault therefore lies in the script.
    bool Fail(const std::string& message) {
        err_.line = Cur().line;
        err_.message = message;
        return false;
    }
    std::string Describe(const Token& t) const {
        switch (t.kind) {
        case Tok::End: return "end of script";
        case Tok::String: return "string \"" + t.text + "\"";
        default: return "'" + t.text + "'";
        }
    }
    bool Expect(char c) {
        if (!IsPunct(c)) return Fail(std::string("expected '") + c + "' but found " + Describe(Cur()));
        ++pos_;
        return true;
    }
    bool OptionalComma() {
        if (IsPunct(',')) ++pos_;
        return true;
    }
    bool Begin() {
        if (IsWord("BEGIN") || IsPunct('{')) { ++pos_; return true; }
        return Fail("expected BEGIN but found " + Describe(Cur()));
    }
    bool AtEnd() const { return IsWord("END") || IsPunct('}'); }

    void SkipLoadOptions() {
        static const char* options[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PRELOAD",
                                        "LOADONCALL", "PURE", "IMPURE", "SHARED", "NONSHARED"};
        for (;;) {
            bool found = false;
            for (const char* o : options)
                if (IsWord(o)) found = true;
            if (!found) return;
            ++pos_;
        }
    }

    // term: number | name | NOT term | ( expr ) | - term
    bool Term(StyleValue& v, bool& negative) {
        negative = false;
        if (IsWord("NOT")) {
            ++pos_;
            StyleValue inner;
            bool neg;
            if (!Term(inner, neg)) return false;
            // Only the bits set inside are taken over, as bits to clear: NOT (WS_BORDER |
            // WS_SYSMENU) clears both, while a NOT directly inside another contributes nothing.
            // Without parentheses NOT reaches just the next term.
            v.cleared |= inner.set;
            return true;
        }
        if (IsPunct('-')) {
            ++pos_;
            if (!Term(v, negative)) return false;
            // The negation is done in 64 bits and wraps on the way back to 32: 1 becomes
            // 0xFFFFFFFF, which Integer then reads as -1.
            v.set = static_cast<DWORD>(-static_cast<int64_t>(v.set));
            negative = !negative;
            return true;
        }
        if (IsPunct('(')) {
            ++pos_;
            if (!Expression(v)) return false;
            return Expect(')');
        }
        if (Cur().kind == Tok::Number) {
            v.set = static_cast<DWORD>(Next().value);
            return true;
        }
        if (Cur().kind == Tok::Word) {
            DWORD value;
            if (!LookUpStyleName(Cur().text, value)) return Fail("unknown name '" + Cur().text + "'");
            ++pos_;
            v.set = value;
            return true;
        }
        return Fail("expected a number or a style name but found " + Describe(Cur()));
    }

    // '|' and '+' have equal rank and are applied from left to right, so 1 | 2 + 1 is 3 + 1 = 4. A
    // minus is only a sign: in 10 - 5 the expression ends after the 10 and the caller meets the
    // '-'. Cleared bits are gathered from all the terms, wherever the NOT stands.
    bool Expression(StyleValue& v) {
        bool neg;
        if (!Term(v, neg)) return false;
        while (IsPunct('|') || IsPunct('+')) {
            bool plus = IsPunct('+');
            ++pos_;
            StyleValue rhs;
            if (!Term(rhs, neg)) return false;
            v.set = plus ? v.set + rhs.set : (v.set | rhs.set);
            v.cleared |= rhs.cleared;
        }
        return true;
    }

    // The range admits both the signed and the unsigned reading of 16 bits but keeps them apart:
    // -1 arrives as -1 and 0xFFFF as 65535, while 70000 is refused. NOT is refused because a plain
    // number has no defaults to take bits from. out is written only on success.
    bool Integer(int& out, const char* what) {
        StyleValue v;
        if (!Expression(v)) return false;
        if (v.cleared != 0) return Fail(std::string("NOT is not allowed in ") + what);
        int32_t value = static_cast<int32_t>(v.set);
        if (value < -32768 || value > 65535) return Fail(std::string(what) + " is out of range");
        out = value;
        return true;
    }

    bool Rect(int& x, int& y, int& cx, int& cy) {
        if (!Integer(x, "x")) return false;
        if (!Expect(',')) return false;
        if (!Integer(y, "y")) return false;
        if (!Expect(',')) return false;
        if (!Integer(cx, "width")) return false;
        if (!Expect(',')) return false;
        if (!Integer(cy, "height")) return false;
        if (cx < 0 || cy < 0) return Fail("width and height must not be negative");
        return true;
    }

    bool String(std::string& out, const char* what) {
        if (Cur().kind != Tok::String)
            return Fail(std::string("expected ") + what + " in quotes but found " + Describe(Cur()));
        out = Next().text;
        return true;
    }

    // All blocks add to one map, so an id repeated in a second STRINGTABLE is caught just like one
    // repeated within a block. The comma between id and text may be left out.
    bool StringTable() {
        ++pos_;
        SkipLoadOptions();
        if (!Begin()) return false;
        while (!AtEnd()) {
            if (Cur().kind == Tok::End) return Fail("STRINGTABLE is not closed by END");
            // Kept because the cursor is already past the entry when its length and id are
            // checked.
            int line = Cur().line;
            int id;
            if (!Integer(id, "string id")) return false;
            // Integer also lets negative values through, and the cast to UINT below would turn
            // them into huge keys.
            if (id < 0 || id > 65535) return Fail("string id is out of range");
            OptionalComma();
            std::string text;
            if (!String(text, "the string")) return false;
            // The length is that of the decoded text in bytes, so an escape such as \n counts as
            // one.
            if (text.size() > 255) {
                err_.line = line;
                err_.message = "string " + std::to_string(id) + " is longer than 255 characters";
                return false;
            }
            auto key = static_cast<UINT>(id);
            if (out_.strings.count(key)) {
                err_.line = line;
                err_.message = "string id " + std::to_string(id) + " is defined twice";
                return false;
            }
            out_.strings[key] = text;
        }
        ++pos_;
        return true;
    }

    bool Icon(const Token& name) {
        ++pos_;
        SkipLoadOptions();
        IconResource icon;
        icon.name = name.text;
        icon.line = name.line;
        if (Cur().kind == Tok::String) {
            icon.file = Next().text;
        } else if (Cur().kind == Tok::Word) {
            // An unquoted name works only if the lexer delivers it as one word; a path with
            // separators needs quotes, with its backslashes doubled.
            icon.file = Next().text;
        } else {
            return Fail("expected the icon's file name");
        }
        if (out_.FindIcon(icon.name.c_str())) {
            err_.line = name.line;
            err_.message = "icon '" + icon.name + "' is defined twice";
            return false;
        }
        out_.icons.push_back(icon);
        return true;
    }

    // Collects the dialog in a local and adds it to out_ only after its END has been read. The
    // statements between the rectangle and BEGIN may come in any order and may repeat, in which
    // case the last one counts.
    bool Dialog(const Token& name) {
        ++pos_;
        SkipLoadOptions();
        DialogTemplate d;
        d.name = name.text;
        d.line = name.line;
        // These bits hold only while no STYLE statement follows; STYLE replaces them as a whole,
        // because Apply(0) starts from nothing.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        if (out_.FindDialog(d.name.c_str())) {
            err_.line = name.line;
            err_.message = "dialog '" + d.name + "' is defined twice";
            return false;
        }
        if (!Rect(d.x, d.y, d.cx, d.cy)) return false;
        // Remembered because STYLE may come after CAPTION, so whether to add WS_CAPTION can be
        // decided only once all the statements are read. An explicit STYLE, even one of 0, gets no
        // caption bar it does not ask for.
        bool styleGiven = false;
        for (;;) {
            if (IsWord("STYLE")) {
                ++pos_;
                StyleValue v;
                if (!Expression(v)) return false;
                d.style = v.Apply(0);
                styleGiven = true;
            } else if (IsWord("CAPTION")) {
                ++pos_;
                if (!String(d.caption, "the caption")) return false;
            } else if (IsWord("FONT")) {
                ++pos_;
                if (!Integer(d.fontPoints, "font size")) return false;
                if (!Expect(',')) return false;
                if (!String(d.fontFace, "the font name")) return false;
            } else if (IsWord("CLASS")) {
                ++pos_;
                if (!String(d.className, "the class name")) return false;
            } else if (IsWord("EXSTYLE")) {
                ++pos_;
                StyleValue v;
                if (!Expression(v)) return false;
                d.exStyle = v.Apply(0);
            } else {
                break;
            }
        }
        // A caption implies a caption bar, as in the classic compiler.
        if (!d.caption.empty() && !styleGiven) d.style |= WS_CAPTION;
        if (!Begin()) return false;
        while (!AtEnd()) {
            if (Cur().kind == Tok::End) return Fail("dialog '" + d.name + "' is not closed by END");
            DialogItemTemplate item;
            if (!Control(item)) return false;
            // Controls with the id -1 or 0xFFFF may repeat, as fixed texts commonly do. Both
            // values are tested because Integer does not fold one into the other.
            if (item.id != -1 && item.id != 0xFFFF) {
                for (const DialogItemTemplate& other : d.items) {
                    if (other.id == item.id) {
                        err_.line = item.line;
                        err_.message = "control id " + std::to_string(item.id) + " is used twice in dialog '" +
                                       d.name + "' (first on line " + std::to_string(other.line) + ")";
                        return false;
                    }
                }
            }
            d.items.push_back(item);
        }
        ++pos_;
        out_.dialogs.push_back(d);
        return true;
    }

    // The low bits of a control's style name its kind (a button's type, a
    // combo box's type, a text's alignment): a style that names a kind
    // replaces the statement's default kind instead of mixing with it.
    bool OptionalStyle(DialogItemTemplate& item, DWORD defaults, DWORD kindMask) {
        DWORD base = WS_CHILD | WS_VISIBLE | defaults;
        if (IsPunct(',')) {
            ++pos_;
            StyleValue v;
            if (!Expression(v)) return false;
            // Take CHECKBOX with the style BS_3STATE: left in place, the default kind 2 would mix
            // with 5 into 7, which is BS_GROUPBOX; clearing the mask first leaves 5. A style
            // without kind bits, such as WS_DISABLED, keeps the default kind, and with a mask of 0
            // nothing is cleared here.
            if (v.set & kindMask) base &= ~kindMask;
            item.style = v.Apply(base);
            if (IsPunct(',')) {
                ++pos_;
                StyleValue ex;
                if (!Expression(ex)) return false;
                item.exStyle = ex.Apply(0);
            }
        } else {
            item.style = base;
        }
        return true;
    }

    // Reads one statement in one of three shapes: with a text, without one, or CONTROL, which
    // names its own class and must give a style before the rectangle. In the first two the style
    // follows the rectangle and may be missing. The extended style is optional and comes last in
    // all three.
    bool Control(DialogItemTemplate& item) {
        if (Cur().kind != Tok::Word) return Fail("expected a control statement but found " + Describe(Cur()));
        item.line = Cur().line;
        std::string kw = Upper(Next().text);
        struct TextControl {
            const char* keyword;
            const char* cls;
            DWORD style;
            DWORD kindMask;
        };
        static const TextControl textControls[] = {
            {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, SS_TYPEMASK},
            {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, SS_TYPEMASK},
            {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, SS_TYPEMASK},
            {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, BS_TYPEMASK},
            {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, BS_TYPEMASK},
            {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, BS_TYPEMASK},
            {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, BS_TYPEMASK},
            {"GROUPBOX", "BUTTON", BS_GROUPBOX, BS_TYPEMASK},
        };
        // These statements take no text. The mask 3 matters for COMBOBOX: CBS_DROPDOWN (2) mixed
        // with the default CBS_SIMPLE (1) would give 3, which is CBS_DROPDOWNLIST. In EDITTEXT the
        // same two bits hold the alignment. LISTBOX has a mask of 0, so given styles add to its
        // defaults and only NOT removes one.
        static const TextControl plainControls[] = {
            {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, 3},
            {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 0},
            {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, 3},
        };
        for (const TextControl& tc : textControls) {
            if (kw != tc.keyword) continue;
            item.className = tc.cls;
            if (!String(item.text, "the control's text")) return false;
            if (!Expect(',')) return false;
            if (!Integer(item.id, "control id")) return false;
            if (!Expect(',')) return false;
            if (!Rect(item.x, item.y, item.cx, item.cy)) return false;
            return OptionalStyle(item, tc.style, tc.kindMask);
        }
        for (const TextControl& tc : plainControls) {
            if (kw != tc.keyword) continue;
            item.className = tc.cls;
            if (!Integer(item.id, "control id")) return false;
            if (!Expect(',')) return false;
            if (!Rect(item.x, item.y, item.cx, item.cy)) return false;
            return OptionalStyle(item, tc.style, tc.kindMask);
        }
        if (kw == "CONTROL") {
            if (!String(item.text, "the control's text")) return false;
            if (!Expect(',')) return false;
            if (!Integer(item.id, "control id")) return false;
            if (!Expect(',')) return false;
            if (!String(item.className, "the class name")) return false;
            // Upper case makes a class written as "Button" equal to the names used in the tables
            // above.
            item.className = Upper(item.className);
            if (!Expect(',')) return false;
            StyleValue v;
            if (!Expression(v)) return false;
            item.style = v.Apply(WS_CHILD | WS_VISIBLE);
            if (!Expect(',')) return false;
            if (!Rect(item.x, item.y, item.cx, item.cy)) return false;
            if (IsPunct(',')) {
                ++pos_;
                StyleValue ex;
                if (!Expression(ex)) return false;
                item.exStyle = ex.Apply(0);
            }
            return true;
        }
        // Steps back onto the keyword, so that the message quotes it and the fault is reported on
        // its line. This is possible because Next has just moved past a word.
        --pos_;
        return Fail("unknown control statement '" + Cur().text + "'");
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    ResourceScript& out_;
    ResourceScriptError& err_;
};

}  // namespace

// Compares without regard to case and over the full length: the loop stops at the end of the
// shorter name, and the last line demands that both end there. ABOUT against AboutBox stops at
// index 5, where b still has a 'B', so they differ. A null b equals nothing, not even an empty
// name.
bool ResourceNameEquals(const std::string& a, const char* b) {
    if (!b) return false;
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// The pointer leads into the dialogs vector, so it holds only until that vector changes or the
// script goes away. An unknown or null name gives nullptr.
const DialogTemplate* ResourceScript::FindDialog(const char* name) const {
    for (const DialogTemplate& d : dialogs)
        if (ResourceNameEquals(d.name, name)) return &d;
    return nullptr;
}

const IconResource* ResourceScript::FindIcon(const char* name) const {
    for (const IconResource& i : icons)
        if (ResourceNameEquals(i.name, name)) return &i;
    return nullptr;
}

// fileName is the name of the script itself and is used only when the fault carries no file of its
// own. The result looks like app.rc(12): string is not closed on its line.
std::string ResourceScriptError::Describe(const std::string& fileName) const {
    return (file.empty() ? fileName : file) + "(" + std::to_string(line) + "): " + message;
}

// Leaves value untouched when the name is unknown. Only the built-in table is searched; the lexer
// has replaced the names given by #define before the parser calls this.
bool LookUpStyleName(const std::string& name, DWORD& value) {
    auto it = StyleNames().find(Upper(name));
    if (it == StyleNames().end()) return false;
    value = it->second;
    return true;
}

// Empties out and error first, so nothing from an earlier call survives, and leaves out empty
// whenever it returns false. The definitions live in the local context and end with the call.
bool ParseResourceScript(const std::string& text, ResourceScript& out, ResourceScriptError& error,
                         const ResourceIncludeLoader& loader) {
    out = ResourceScript{};
    error = ResourceScriptError{};
    std::vector<Token> tokens;
    LexContext context;
    context.loader = &loader;
    Lexer lexer(text, context);
    // Parsing waits until the whole script is split into tokens, so an unclosed string near the
    // end is reported ahead of a misplaced keyword near the beginning.
    if (!lexer.Run(tokens, error)) return false;
    Parser parser(std::move(tokens), out, error);
    if (!parser.Run()) {
        // The parser may have stored dialogs, icons or strings before it met the fault; dropping
        // them keeps a half-read script from the caller.
        out = ResourceScript{};
        return false;
    }
    return true;
}
