/*
 * Turns script text into statements, each a command name with typed arguments (strings, integers,
 * floats, flags, bare words) and its starting line, and gives commands the same number rules for
 * their argument text. Parser walks the text once, dispatching on each character to a reader that
 * advances i_ and hands its token to add, which opens a statement with a word or appends to the
 * open one; semicolons close it. The first error stops parsing, clears the output and reports
 * "line N: ...".
 */
#include "commands/CommandLanguage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mayahost {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// The '\0' test matters because strchr also finds the string's terminator, so without it a NUL
// byte would count as a word character.
bool isWordChar(char c) {
    return isLetter(c) || isDigit(c) || (c != '\0' && std::strchr("_.|:[]*?", c) != nullptr);
}
bool isFlagChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

// End of the number that starts at pos, or pos when none starts there. Sets isFloat when it has
// a fraction or an exponent.
size_t scanNumber(const std::string& s, size_t pos, bool& isFloat) {
    isFloat = false;
    size_t i = pos;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        isFloat = true;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // A sign or point with no digit is no number: "-." returns pos with isFloat cleared.
    if (digits == 0) {
        isFloat = false;
        return pos;
    }
    // An exponent is taken only when a digit follows the e and its optional sign; for "3e+" the
    // scan stops before the e and returns 1.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j])) ++j;
            isFloat = true;
            i = j;
        }
    }
    return i;
}

std::string describeChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    char buffer[32];
    // Printable characters other than space are shown quoted; space, control characters and bytes
    // above 0x7e are shown as two hex digits, a tab as 0x09.
    if (u > 0x20 && u < 0x7f)
        std::snprintf(buffer, sizeof buffer, "'%c'", c);
    else
        std::snprintf(buffer, sizeof buffer, "0x%02x", u);
    return buffer;
}

std::string describeArgument(const Argument& arg) {
    switch (arg.kind) {
        case ArgKind::kString:
            return "string \"" + arg.text + "\"";
        case ArgKind::kInt:
        case ArgKind::kFloat:
            return "number " + arg.text;
        case ArgKind::kFlag:
            return "flag " + arg.text;
        case ArgKind::kWord:
            break;
    }
    return "'" + arg.text + "'";
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    bool run(std::vector<Statement>& out, std::string& error) {
        bool ok = parse();
        if (ok) {
            out = std::move(statements_);
        } else {
            out.clear();
            error = error_;
        }
        return ok;
    }

private:
    char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

    bool fail(int line, const std::string& what) {
        error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // A token ends at the end of the text, a blank, a newline, a semicolon, a quote or the start
    // of a comment, so "ls;" splits into a word and a statement end without a space.
    bool atDelimiter(size_t i) const {
        char c = at(i);
        return i >= s_.size() || isSpace(c) || c == '\n' || c == ';' || c == '"' ||
               (c == '/' && (at(i + 1) == '/' || at(i + 1) == '*'));
    }

    // The run of characters from start up to the next delimiter, for messages.
    std::string runFrom(size_t start) const {
        size_t end = start;
        while (end < s_.size() && !atDelimiter(end)) ++end;
        return s_.substr(start, end - start);
    }

    // The first token of a statement must be a bare word, which becomes the command name; every
    // later token joins the latest statement's arguments until a semicolon calls endStatement.
    bool add(ArgKind kind, std::string text) {
        Argument arg{kind, std::move(text)};
        if (!inStatement_) {
            if (kind != ArgKind::kWord)
                return fail(line_, "expected a command name, found " + describeArgument(arg));
            statements_.push_back(Statement{arg.text, {}, line_});
            inStatement_ = true;
        } else {
            statements_.back().args.push_back(std::move(arg));
        }
        return true;
    }

    void endStatement() { inStatement_ = false; }

    bool parse() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            char next = at(i_ + 1);
            // Newlines only advance line_ and do not end a statement, so a command may continue on
            // the next line.
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (isSpace(c)) {
                ++i_;
            } else if (c == '/' && next == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && next == '*') {
                if (!skipBlockComment()) return false;
            } else if (c == ';') {
                endStatement();
                ++i_;
            } else if (c == '"') {
                if (!readString()) return false;
            } else if (isDigit(c) || ((c == '.' || c == '-' || c == '+') && isDigit(next)) ||
                       ((c == '-' || c == '+') && next == '.' && isDigit(at(i_ + 2)))) {
                // A number starts with a digit, a sign or point followed by a digit, or a sign,
                // point and digit as in "-.5"; a minus before a letter is read as a flag instead.
                if (!readNumber()) return false;
            } else if (c == '-' && isLetter(next)) {
                if (!readFlag()) return false;
            } else if (isWordChar(c)) {
                if (!readWord()) return false;
            } else {
                return fail(line_, "unexpected character " + describeChar(c));
            }
        }
        return true;
    }

    bool skipBlockComment() {
        int startLine = line_;
        size_t close = s_.find("*/", i_ + 2);
        if (close == std::string::npos) return fail(startLine, "unterminated comment");
        for (size_t k = i_; k < close; ++k)
            if (s_[k] == '\n') ++line_;
        i_ = close + 2;
        return true;
    }

    bool readString() {
        std::string text;
        size_t i = i_ + 1;
        while (true) {
            // Strings may not span lines: a raw newline leaves them unterminated, while the escape
            // \n puts one in the text.
            if (i >= s_.size() || s_[i] == '\n') return fail(line_, "unterminated string");
            char c = s_[i];
            if (c == '"') break;
            if (c == '\\') {
                char e = at(i + 1);
                switch (e) {
                    case '"':
                        text += '"';
                        break;
                    case '\\':
                        text += '\\';
                        break;
                    case 'n':
                        text += '\n';
                        break;
                    case 't':
                        text += '\t';
                        break;
                    case 'r':
                        text += '\r';
                        break;
                    case '\0':
                    case '\n':
                        return fail(line_, "unterminated string");
                    default:
                        return fail(line_, "unknown escape sequence '\\" + std::string(1, e) +
                                               "' in string");
                }
                i += 2;
            } else {
                text += c;
                ++i;
            }
        }
        // Parsing resumes after the closing quote with no delimiter required, so "a"b reads as a
        // string followed by a word.
        i_ = i + 1;
        return add(ArgKind::kString, std::move(text));
    }

    bool readNumber() {
        bool isFloat = false;
        size_t end = scanNumber(s_, i_, isFloat);
        // "3+4" stops the scan at '+', which is neither a delimiter nor a word character, so it
        // fails as a malformed number; a run made only of word characters is read again as a word.
        if (!atDelimiter(end)) {
            // A word that starts like a number ("2crowd", "1.2.3") goes to its command, which
            // says what it wanted there.
            const std::string run = runFrom(i_);
            if (std::all_of(run.begin(), run.end(), isWordChar)) return readWord();
            return fail(line_, "malformed number '" + run + "'");
        }
        std::string text = s_.substr(i_, end - i_);
        i_ = end;
        return add(isFloat ? ArgKind::kFloat : ArgKind::kInt, std::move(text));
    }

    bool readFlag() {
        // Flag names take letters, digits and underscores after the minus; "-a.b" fails because
        // '.' is neither a flag character nor a delimiter.
        size_t end = i_ + 1;
        while (end < s_.size() && isFlagChar(s_[end])) ++end;
        if (!atDelimiter(end)) return fail(line_, "malformed flag '" + runFrom(i_) + "'");
        std::string text = s_.substr(i_, end - i_);
        i_ = end;
        return add(ArgKind::kFlag, std::move(text));
    }

    bool readWord() {
        size_t end = i_;
        while (end < s_.size() && isWordChar(s_[end])) ++end;
        // A word must end at a delimiter, so "ls," fails naming ','.
        if (!atDelimiter(end)) return fail(line_, "unexpected character " + describeChar(s_[end]));
        std::string text = s_.substr(i_, end - i_);
        i_ = end;
        return add(ArgKind::kWord, std::move(text));
    }

    // A reference to the caller's text, so a Parser must not outlive it; parseStatements uses it
    // for one run only.
    const std::string& s_;
    size_t i_ = 0;
    int line_ = 1;
    bool inStatement_ = false;
    std::vector<Statement> statements_;
    std::string error_;
};

}  // namespace

bool parseStatements(const std::string& text, std::vector<Statement>& statements,
                     std::string& error) {
    return Parser(text).run(statements, error);
}

// The whole text must be one number with no fraction or exponent: "-12" passes, while "12.", "1e3"
// and text with spaces around it do not.
bool isIntegerText(const std::string& text) {
    bool isFloat = false;
    return !text.empty() && scanNumber(text, 0, isFloat) == text.size() && !isFloat;
}

bool isNumberText(const std::string& text) {
    bool isFloat = false;
    return !text.empty() && scanNumber(text, 0, isFloat) == text.size();
}

NumberRead readNumber(const std::string& text, double& value) {
    // Only text that isNumberText accepts reaches strtod, so its end pointer is not needed; value
    // is left untouched on either failure.
    if (!isNumberText(text)) return NumberRead::kNotANumber;
    // A number written in full is never infinite but when it is beyond the range.
    const double read = std::strtod(text.c_str(), nullptr);
    // "1e999" gives kBeyondRange, while "1e-999" underflows toward zero rather than to infinity
    // and reads as a number.
    if (std::isinf(read)) return NumberRead::kBeyondRange;
    value = read;
    return NumberRead::kNumber;
}

std::string beyondRangeText(const std::string& text) {
    return "'" + text + "' is beyond the range of a number";
}

}  // namespace mayahost
