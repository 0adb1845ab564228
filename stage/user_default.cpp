/*
 * Holds typed settings in one sorted string map and mirrors that map to a text file. Getters and
 * setters first go through ensureLoaded, which reads and parses the file on first use; setters
 * then change the map and have save rewrite the whole file. The type is part of the map key, as a
 * leading b, i or s, so one name can hold a bool, an int and a text side by side without clashing.
 */
#include "stage/user_default.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "stage/file_utils.h"
#include "stage/log.h"

namespace stage {

// File layout: a header line, one "key<TAB>value" line per entry (tabs, newlines
// and backslashes escaped), then an end line carrying the entry count. A file without its end
// line was cut short and is not trusted.
namespace {
const char* const kHeader = "stage-kv 1";
const char* const kEnd = "end ";

// Doubling the backslash keeps a literal backslash followed by t distinct from an escaped tab, so
// unescape gives back the exact text.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// On false, out may hold the part decoded so far, so callers must drop it.
bool unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a field that ends in a lone backslash has
        // none and is refused.
        if (++i >= text.size())
            return false;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 't')
            out += '\t';
        else if (text[i] == 'n')
            out += '\n';
        else
            return false;
    }
    return true;
}

// Succeeds only through a matching end line. On false, values may already hold some entries, which
// is why ensureLoaded clears the map again.
bool parse(const std::string& content, std::map<std::string, std::string>& values) {
    values.clear();
    size_t pos = 0;
    auto nextLine = [&](std::string& line) {
        if (pos >= content.size())
            return false;
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            return false;  // every line ends with a newline
        line = content.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line != kHeader)
        return false;
    while (nextLine(line)) {
        // No entry written by save can be mistaken for this line, since entry keys start with b, i
        // or s.
        if (line.compare(0, 4, kEnd) == 0) {
            char* endp = nullptr;
            unsigned long count = std::strtoul(line.c_str() + 4, &endp, 10);
            // The count is compared with distinct keys, so two lines with the same key and "end 2"
            // fail: the map holds 1. Text after the end line fails too.
            return endp != nullptr && *endp == '\0' && count == values.size() &&
                   pos == content.size();
        }
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        std::string key, value;
        if (!unescape(line.substr(0, tab), key) || !unescape(line.substr(tab + 1), value))
            return false;
        if (key.empty())
            return false;  // every stored key has its type letter
        values[key] = value;
    }
    return false;
}
}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault store;
    return store;
}

std::string UserDefault::filePath() const {
    return FileUtils::getInstance().getWritablePath() + kFileName;
}

void UserDefault::reload() {
    loaded_ = false;
    values_.clear();
}

void UserDefault::ensureLoaded() {
    if (loaded_)
        return;
    // Set before reading, so a missing or damaged file is not tried again on every access; only
    // reload() clears it.
    loaded_ = true;
    std::string content;
    if (!FileUtils::getInstance().getStringFromFile(filePath(), content))
        return;
    if (!parse(content, values_)) {
        log("UserDefault: %s is damaged; starting empty", filePath().c_str());
        values_.clear();
    }
}

// A failed write is only logged: the new value stays in memory, and the next save writes it along
// with the rest.
void UserDefault::save() {
    std::string content = std::string(kHeader) + "\n";
    for (const auto& entry : values_)
        content += escape(entry.first) + "\t" + escape(entry.second) + "\n";
    content += kEnd + std::to_string(values_.size()) + "\n";
    if (!FileUtils::getInstance().writeFileAtomically(filePath(), content.data(), content.size())) {
        log("UserDefault: could not write %s", filePath().c_str());
    }
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureLoaded();
    auto it = values_.find("b" + key);
    if (it == values_.end())
        return defaultValue;
    // Stored text other than "1" reads as false, not as the default.
    return it->second == "1";
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureLoaded();
    auto it = values_.find("i" + key);
    if (it == values_.end())
        return defaultValue;
    // strtol reports overflow through errno, which it never resets itself. The INT_MIN and INT_MAX
    // test below catches values that fit a long but not an int.
    errno = 0;
    char* endp = nullptr;
    long value = std::strtol(it->second.c_str(), &endp, 10);
    if (errno != 0 || endp == it->second.c_str() || value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    ensureLoaded();
    auto it = values_.find("s" + key);
    return it == values_.end() ? defaultValue : it->second;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    ensureLoaded();
    values_["b" + key] = value ? "1" : "0";
    save();
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    ensureLoaded();
    values_["i" + key] = std::to_string(value);
    save();
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    ensureLoaded();
    values_["s" + key] = value;
    save();
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    // Removes the name under all three types, and leaves the file alone when none was stored.
    size_t erased = values_.erase("b" + key) + values_.erase("i" + key) + values_.erase("s" + key);
    if (erased > 0)
        save();
}

}  // namespace stage
