/*
 * Converts between the builder's assembler conventions and avra's, one string at a time.
 * SemicolonComments turns a "//" comment into a ";" comment. RewriteMessage turns "file(line) :
 * Kind: text" messages into "file:line: level: text". TranslateArguments maps the builder's
 * options onto avra options, takes the one source file, and keeps the first problem in
 * Command::error.
 */
#include "outside/avrasm2/AsmText.h"

#include <algorithm>
#include <cctype>

namespace zo::avrasm2 {

// Tracks whether the scan is inside a quote, so "//" or ";" inside a string is left alone; a
// backslash in a quote skips the next character. For example, `ldi r16,1 // x` becomes `ldi r16,1
// ; x`.
std::string SemicolonComments(const std::string& line) {
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == '\\' && i + 1 < line.size()) ++i;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            // A ";" outside quotes already starts a comment, so a later "//" is left as it is.
            return line;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            return line.substr(0, i) + ";" + line.substr(i + 2);
        }
    }
    return line;
}

// For example, `a.asm(12) : Error : bad` becomes `a.asm:12: error: bad`. Empty or non-digit
// parentheses, a missing colon or an unknown kind leave the line unchanged.
std::string RewriteMessage(const std::string& line) {
    const size_t open = line.find('(');
    const size_t close = open == std::string::npos ? open : line.find(')', open);
    if (close == std::string::npos || close == open + 1) return line;
    const std::string number = line.substr(open + 1, close - open - 1);
    if (!std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); })) return line;
    const size_t colon = line.find(':', close);
    if (colon == std::string::npos) return line;
    const size_t second = line.find(':', colon + 1);
    if (second == std::string::npos) return line;
    std::string kind = line.substr(colon + 1, second - colon - 1);
    kind.erase(std::remove(kind.begin(), kind.end(), ' '), kind.end());
    std::string level;
    if (kind == "Error") level = "error";
    else if (kind == "Warning") level = "warning";
    else if (kind == "Info" || kind == "Message") level = "note";
    else return line;
    std::string text = line.substr(second + 1);
    text.erase(0, text.find_first_not_of(' '));
    return line.substr(0, open) + ":" + number + ": " + level + ": " + text;
}

Command TranslateArguments(const std::vector<std::string>& args) {
    Command c;
    // Accepts the value joined ("-oout") or as the next argument ("-o out"), moving i past it.
    // With no argument left it sets the error, which ends the loop.
    auto value = [&](size_t& i, const std::string& option) -> std::string {
        if (args[i].size() > option.size()) return args[i].substr(option.size());
        if (i + 1 >= args.size()) {
            c.error = "нет значения ключа " + option;
            return {};
        }
        return args[++i];
    };
    for (size_t i = 0; i < args.size() && c.error.empty(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("-f", 0) == 0) {
            const std::string type = value(i, "-f");
            if (type != "I" && type != "M" && type != "O" && type != "G") c.error = "неизвестный формат выходного файла " + type;
            c.avraOptions.push_back("-f" + type);  // avra takes the type in the same argument
        } else if (a.rfind("-o", 0) == 0) {
            c.avraOptions.insert(c.avraOptions.end(), {"-o", value(i, "-o")});
        } else if (a.rfind("-l", 0) == 0) {
            c.avraOptions.insert(c.avraOptions.end(), {"-l", value(i, "-l")});
        } else if (a.rfind("-m", 0) == 0) {
            c.avraOptions.insert(c.avraOptions.end(), {"-m", value(i, "-m")});
        } else if (a.rfind("-e", 0) == 0) {
            c.avraOptions.insert(c.avraOptions.end(), {"-e", value(i, "-e")});
        } else if (a.rfind("-I", 0) == 0) {
            c.avraOptions.insert(c.avraOptions.end(), {"-I", value(i, "-I")});
        } else if (a.rfind("-D", 0) == 0) {
            c.avraOptions.insert(c.avraOptions.end(), {"-D", value(i, "-D")});
        } else if (a.rfind("-W", 0) == 0) {
            // Warning settings of the builder's assembler: avra has its own.
        } else if (!a.empty() && a[0] == '-') {
            c.error = "неизвестный ключ " + a;
        } else if (c.source.empty()) {
            c.source = a;
        } else {
            c.error = "больше одного исходного файла: " + a;
        }
    }
    if (c.error.empty() && c.source.empty()) c.error = "не задан исходный файл";
    // Backslashes become slashes in every avra argument, the option names included, and in the
    // source.
    for (std::string& o : c.avraOptions) std::replace(o.begin(), o.end(), '\\', '/');
    std::replace(c.source.begin(), c.source.end(), '\\', '/');
    return c;
}

}  // namespace zo::avrasm2
