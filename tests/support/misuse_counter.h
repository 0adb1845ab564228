#pragma once

#include <string>
#include <vector>

#include "stage/check.h"

namespace pipa::test {

// While alive, a failed check is logged and counted instead of stopping a
// debug build, so a misuse test runs the same in every build.
class MisuseCounter {
public:
    MisuseCounter()
        : previous_(stage::setCheckFailureAction(
              [this](const char* what, const stage::CheckPlace& place) {
                  stage::logMisuse(what, place);
                  caught_.push_back(what);
                  places_.push_back(std::string(place.file) + ":" + place.function);
              })) {}
    ~MisuseCounter() { stage::setCheckFailureAction(std::move(previous_)); }
    MisuseCounter(const MisuseCounter&) = delete;
    MisuseCounter& operator=(const MisuseCounter&) = delete;

    size_t count() const { return caught_.size(); }
    // What each caught misuse said, in order.
    const std::vector<std::string>& caught() const { return caught_; }
    // "stage/node.cpp:addChild" for each, in order.
    const std::vector<std::string>& places() const { return places_; }

private:
    stage::CheckFailureAction previous_;
    std::vector<std::string> caught_;
    std::vector<std::string> places_;
};

}  // namespace pipa::test
