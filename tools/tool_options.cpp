#include "tools/tool_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/score_file.h"

namespace pipa::tools {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string quoted(const std::string& word) {
    return "'" + word + "'";
}

// The words of a list as "a, b or c".
std::string alternatives(const std::vector<std::string>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

}  // namespace

ToolCommandLine::ToolCommandLine(std::string tool, std::vector<std::string> valueOptions,
                                 std::vector<std::string> flags)
    : tool_(std::move(tool)), valueOptions_(std::move(valueOptions)), flags_(std::move(flags)) {}

int ToolCommandLine::parse(const std::vector<std::string>& args, const char* help,
                           const std::vector<std::string>& operands) {
    bool helpAsked = false;
    std::string mistake;
    auto note = [&mistake](const std::string& what) {
        if (mistake.empty())
            mistake = what;
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            if (operands_.size() < operands.size()) {
                operands_.push_back(word);
            } else {
                note("unexpected argument " + quoted(word));
            }
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
        } else if (word == "-h" || word == "--help") {
            helpAsked = true;
        } else {
            const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
            const std::string name = word.substr(0, equals);
            if (contains(flags_, name)) {
                if (equals != std::string::npos) {
                    note(name + " takes no value");
                } else {
                    given_[name] = "";
                }
            } else if (!contains(valueOptions_, name)) {
                note("unknown option " + quoted(name));
            } else if (equals != std::string::npos) {
                given_[name] = word.substr(equals + 1);
            } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                given_[name] = args[++i];
            } else {
                note("missing value for " + name);
            }
        }
    }
    if (helpAsked) {
        std::fputs(help, stdout);
        return 0;
    }
    if (mistake.empty() && operands_.size() < operands.size())
        mistake = "missing " + operands[operands_.size()];
    if (!mistake.empty())
        return usageError(mistake);
    return -1;
}

std::string ToolCommandLine::value(const std::string& option, const std::string& fallback) const {
    auto found = given_.find(option);
    return found != given_.end() ? found->second : fallback;
}

bool ToolCommandLine::intValue(const std::string& option, int lowest, int highest, int& out) const {
    if (!has(option))
        return true;
    const std::string text = value(option);
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' ||
        errno == ERANGE || number < lowest || number > highest) {
        return badValue(option, "a whole number from " + std::to_string(lowest) + " to " +
                                    std::to_string(highest));
    }
    out = static_cast<int>(number);
    return true;
}

bool ToolCommandLine::numberValue(const std::string& option, double lowest, double highest,
                                  const char* expected, double& out) const {
    if (!has(option))
        return true;
    const std::string text = value(option);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' ||
        !std::isfinite(number) || number < lowest || number > highest) {
        return badValue(option, expected);
    }
    out = number;
    return true;
}

bool ToolCommandLine::choiceValue(const std::string& option,
                                  const std::vector<std::string>& choices, std::string& out) const {
    if (!has(option))
        return true;
    if (!contains(choices, value(option)))
        return badValue(option, alternatives(choices));
    out = value(option);
    return true;
}

bool ToolCommandLine::inputScore(const std::string& path) const {
    const std::string refusal = scoreFileRefusal(path);
    if (refusal.empty())
        return true;
    usageError(path + ": " + refusal);
    return false;
}

bool ToolCommandLine::outputFile(const std::string& path) const {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        usageError(path + ": a folder, not a file name");
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        usageError(path + ": no folder " + quoted(folder.string()));
        return false;
    }
    return true;
}

int ToolCommandLine::usageError(const std::string& what) const {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", tool_.c_str(), what.c_str(), tool_.c_str());
    return 2;
}

bool ToolCommandLine::badValue(const std::string& option, const std::string& expected) const {
    usageError("bad value " + quoted(value(option)) + " for " + option + " (" + expected + ")");
    return false;
}

}  // namespace pipa::tools
