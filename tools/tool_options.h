#pragma once

#include <map>
#include <string>
#include <vector>

namespace pipa::tools {

// The command line of one tool. Every mistake on it is one line on stderr that
// names the culprit and points at the tool's help; the tool then exits with 2.
class ToolCommandLine {
public:
    // `tool` is how the tool is called ("pipa timeline"). `valueOptions` take
    // one value each ("--fps 30" or "--fps=30"); `flags` take none. -h and
    // --help are always known.
    ToolCommandLine(std::string tool, std::vector<std::string> valueOptions,
                    std::vector<std::string> flags = {"--verbose"});

    // `alias` is another name of the value option or flag `option` ("-o" of
    // "--out"): has, value and the typed values know it by `option`, and a
    // message about its value names it as it was given.
    void addAlias(std::string alias, std::string option);
    // For a tool that hands the rest of its line to another program (the Java
    // host): words that are not this tool's options go, in order, to
    // passedOn() instead of being mistakes.
    void passOthersOn() { passOthersOn_ = true; }

    // -1 when the tool is to run. Otherwise the status to exit with: 0 after
    // `help` on stdout (asked for anywhere on the line), 2 after the first
    // mistake on stderr. `operands` names, in order, the words that are not
    // options ("FILE"); exactly that many must be given. After "--" every
    // word is an operand. A value option given twice, under one name or two,
    // is a mistake: the second is never taken silently over the first.
    int parse(const std::vector<std::string>& args, const char* help,
              const std::vector<std::string>& operands);

    const std::string& operand(size_t index) const { return operands_.at(index); }
    const std::vector<std::string>& passedOn() const { return passedOn_; }
    bool has(const std::string& option) const { return given_.count(optionNamed(option)) != 0; }
    // The option's value, or `fallback` when it was not given.
    std::string value(const std::string& option, const std::string& fallback = "") const;

    // Typed values: `out` is left alone when the option was not given; false
    // after the mistake was printed.
    bool intValue(const std::string& option, int lowest, int highest, int& out) const;
    bool numberValue(const std::string& option, double lowest, double highest, const char* expected,
                     double& out) const;
    bool choiceValue(const std::string& option, const std::vector<std::string>& choices,
                     std::string& out) const;

    // A score file to read: false after its one line when every tool would
    // refuse it unread (see scoreFileRefusal).
    bool inputScore(const std::string& path) const;
    // Another file to read, of any size: false after its one line when it is
    // missing, a folder, no regular file or cannot be opened.
    bool inputFile(const std::string& path) const;
    // A file to write: no folder, in a folder that exists.
    bool outputFile(const std::string& path) const;

    // For a value the tool checks itself: "bad value 'V' for OPTION
    // (EXPECTED)", naming the option as it was given; gives 2.
    int badValueError(const std::string& option, const std::string& expected) const {
        badValue(option, expected);
        return 2;
    }
    // Prints "TOOL: WHAT; try 'TOOL --help'" and gives 2.
    int usageError(const std::string& what) const;

private:
    bool badValue(const std::string& option, const std::string& expected) const;
    std::string optionNamed(const std::string& word) const;

    std::string tool_;
    std::vector<std::string> valueOptions_;
    std::vector<std::string> flags_;
    std::vector<std::string> operands_;
    std::map<std::string, std::string> aliases_;  // alias -> option
    bool passOthersOn_ = false;
    std::vector<std::string> passedOn_;
    std::map<std::string, std::string> given_;
    std::map<std::string, std::string> spelled_;  // option -> the name it was given by
};

}  // namespace pipa::tools
