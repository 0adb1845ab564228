#pragma once

#include <map>
#include <string>

#include "stage/ref.h"

namespace stage {

// A text as an engine object, for user data and message objects.
class StringObject : public Ref {
public:
    static StringObject* create(const std::string& text);
    const std::string& getString() const { return text_; }
    void setString(const std::string& text) { text_ = text; }

private:
    explicit StringObject(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// A dictionary of text values keyed by text (notification message objects).
class StringDictionary : public Ref {
public:
    static StringDictionary* create();

    void setValue(const std::string& key, const std::string& value) { values_[key] = value; }
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    // The empty text when the key is absent.
    std::string valueForKey(const std::string& key) const;
    void removeKey(const std::string& key) { values_.erase(key); }
    size_t count() const { return values_.size(); }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    StringDictionary() = default;
    std::map<std::string, std::string> values_;
};

}  // namespace stage
