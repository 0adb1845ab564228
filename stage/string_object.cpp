/*
 * Creates text and dictionary objects through finishCreate, with a set-up step that always
 * succeeds, and looks up dictionary values.
 */
#include "stage/string_object.h"

namespace stage {

StringObject* StringObject::create(const std::string& text) {
    return finishCreate(new (std::nothrow) StringObject(text), [](StringObject*) { return true; });
}

StringDictionary* StringDictionary::create() {
    return finishCreate(new (std::nothrow) StringDictionary(),
                        [](StringDictionary*) { return true; });
}

std::string StringDictionary::valueForKey(const std::string& key) const {
    // Unlike operator[], find adds no entry for an absent key.
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

}  // namespace stage
