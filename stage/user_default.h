#pragma once

#include <map>
#include <string>

namespace stage {

// The engine's key-value store: bool, int and text values in one file of the
// writable directory. Every change is written at once and atomically, so a crash
// leaves either the old or the new values, never a broken file. A missing or
// damaged file reads as empty.
class UserDefault {
public:
    static UserDefault& getInstance();
    static constexpr const char* kFileName = "UserDefault.store";

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Forgets what was read, so the next access reads the file again (a restart).
    void reload();
    std::string filePath() const;

private:
    UserDefault() = default;
    void ensureLoaded();
    void save();

    bool loaded_ = false;
    std::map<std::string, std::string> values_;  // typed by a one-letter prefix
};

}  // namespace stage
