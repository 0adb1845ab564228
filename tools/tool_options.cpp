/*
 * Parses the command line of a tool and checks the values and paths it names. The constructor and
 * addAlias say which options exist, parse then sorts the words into options, operands and words to
 * pass on, and the typed getters read the stored text afterwards. Values are stored under the
 * option's main name, with the spelling the user typed kept beside them for messages. Problems end
 * in usageError, which prints one line and supplies exit status 2.
 */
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
        // The last word gets "or", so two words read "listen or practice" and a single word stands
        // alone.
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

// An alias is looked up one step deep, so it must name a real option and not another alias. Add it
// before parse runs.
void ToolCommandLine::addAlias(std::string alias, std::string option) {
    aliases_[std::move(alias)] = std::move(option);
}

std::string ToolCommandLine::optionNamed(const std::string& word) const {
    auto alias = aliases_.find(word);
    return alias != aliases_.end() ? alias->second : word;
}

// Returns -1 to go on, 0 after printing the help and 2 for a mistake. It reads to the end even
// after a mistake, so that a later --help still wins.
int ToolCommandLine::parse(const std::vector<std::string>& args, const char* help,
                           const std::vector<std::string>& operands) {
    bool helpAsked = false;
    std::string mistake;
    // Keeps the first mistake and drops later ones.
    auto note = [&mistake](const std::string& what) {
        if (mistake.empty())
            mistake = what;
    };
    // Takes an option's value, or says which other name gave it already.
    auto give = [&](const std::string& spelled, const std::string& option, std::string value) {
        // Looks under the main name, so "--frame 10x10 --frame-size 20x20" is caught as one option
        // given twice. The first value stays.
        auto earlier = spelled_.find(option);
        if (earlier == spelled_.end()) {
            spelled_[option] = spelled;
            given_[option] = std::move(value);
        } else if (earlier->second == spelled) {
            note(spelled + " is given twice; give it once");
        } else {
            note(earlier->second + " and " + spelled + " are one option; give it once");
        }
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "-" or an empty word counts as an operand, and so does whatever follows "--".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            if (operands_.size() < operands.size()) {
                operands_.push_back(word);
            } else if (passOthersOn_) {
                passedOn_.push_back(word);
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
            // Words with two dashes may carry a value after the first "=". Without one, equals is
            // npos and the name is the whole word.
            const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
            const std::string name = word.substr(0, equals);
            const std::string option = optionNamed(name);
            if (contains(flags_, option)) {
                // A flag said twice says the same thing twice.
                if (equals != std::string::npos) {
                    note(name + " takes no value");
                } else if (spelled_.count(option) == 0) {
                    // The empty value just marks the flag as given.
                    give(name, option, "");
                }
            } else if (!contains(valueOptions_, option)) {
                if (passOthersOn_) {
                    passedOn_.push_back(word);
                } else {
                    note("unknown option " + quoted(name));
                }
            } else if (equals != std::string::npos) {
                // Splitting at the first "=" leaves later ones in the value, and "--song=" gives
                // an empty value rather than a missing one.
                give(name, option, word.substr(equals + 1));
            } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                give(name, option, args[++i]);
            } else {
                note("missing value for " + name);
            }
        }
    }
    if (helpAsked) {
        std::fputs(help, stdout);
        return 0;
    }
    // The number of operands found is also the index of the first missing name.
    if (mistake.empty() && operands_.size() < operands.size())
        mistake = "missing " + operands[operands_.size()];
    if (!mistake.empty())
        return usageError(mistake);
    return -1;
}

// Accepts an alias as well. An option given with an empty value returns that, not the fallback.
std::string ToolCommandLine::value(const std::string& option, const std::string& fallback) const {
    auto found = given_.find(optionNamed(option));
    return found != given_.end() ? found->second : fallback;
}

// An option that was not given is fine and leaves out as the caller set it; a bad one prints its
// message and leaves out unchanged too.
bool ToolCommandLine::intValue(const std::string& option, int lowest, int highest, int& out) const {
    if (!has(option))
        return true;
    const std::string text = value(option);
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it, so an old ERANGE would spoil a good
    // number.
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading blanks and stops at the first odd character, so " 5" and "12x" are
    // refused by hand. The range is tested on the long, before the cast to int.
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
    // isfinite refuses "nan" and "inf", and also "1e999", which strtod turns into infinity. An
    // exponent within range is accepted: "1e2" is 100.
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
    // The match is exact, including case.
    if (!contains(choices, value(option)))
        return badValue(option, alternatives(choices));
    out = value(option);
    return true;
}

bool ToolCommandLine::inputScore(const std::string& path) const {
    const std::string refusal = scoreFileRefusal(path);
    if (refusal.empty())
        return true;
    // The message is what counts here; callers return the status 2 themselves.
    usageError(path + ": " + refusal);
    return false;
}

bool ToolCommandLine::inputFile(const std::string& path) const {
    const std::string refusal = inputFileRefusal(path);
    if (refusal.empty())
        return true;
    usageError(path + ": " + refusal);
    return false;
}

// Checks without creating anything, and an existing file is accepted. The write itself can still
// fail later.
bool ToolCommandLine::outputFile(const std::string& path) const {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        usageError(path + ": a folder, not a file name");
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "OUT.png" has no parent path and means the current folder, so there is
    // nothing to test.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        usageError(path + ": no folder " + quoted(folder.string()));
        return false;
    }
    return true;
}

// Returns the status so that a caller can print and leave in one statement.
int ToolCommandLine::usageError(const std::string& what) const {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", tool_.c_str(), what.c_str(), tool_.c_str());
    return 2;
}

// Names the option as the user typed it, so a bad "--frame" is not reported as "--frame-size". The
// constant false lets the getters return it directly.
bool ToolCommandLine::badValue(const std::string& option, const std::string& expected) const {
    auto spelled = spelled_.find(optionNamed(option));
    usageError("bad value " + quoted(value(option)) + " for " +
               (spelled != spelled_.end() ? spelled->second : option) + " (" + expected + ")");
    return false;
}

}  // namespace pipa::tools
