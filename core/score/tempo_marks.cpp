/*
 * Turns a sound's tempo text or a metronome mark into whole quarter notes a minute. Both end in
 * the same rounding, but a metronome's count is first scaled by the length of its beat unit. No
 * state is kept between calls.
 */
#include "core/score/tempo_marks.h"

#include <tinyxml2.h>

#include <cstring>

#include "core/score/score_numbers.h"

using tinyxml2::XMLElement;

namespace {

// Quarter notes in one beat of the unit.
double quartersOfUnit(const char* unit) {
    static const struct {
        const char* name;
        double quarters;
    } kUnits[] = {{"whole", 4}, {"half", 2}, {"quarter", 1}, {"eighth", 0.5}, {"16th", 0.25}};
    for (const auto& known : kUnits) {
        if (std::strcmp(unit, known.name) == 0)
            return known.quarters;
    }
    return 1;
}

// The first beat unit with its dots, each adding half of the one before.
double beatQuarters(const XMLElement* metronome) {
    const XMLElement* unit = metronome->FirstChildElement("beat-unit");
    if (unit == nullptr)
        return 1;
    const char* name = unit->GetText();
    // An empty element has null text, which strcmp must not get; "" matches no name and yields 1.
    double quarters = quartersOfUnit(name != nullptr ? name : "");
    double added = quarters;
    // Stops at the first sibling that is no dot, so a second beat unit's dots are not counted.
    for (const XMLElement* dot = unit->NextSiblingElement();
         dot != nullptr && std::strcmp(dot->Name(), "beat-unit-dot") == 0;
         dot = dot->NextSiblingElement()) {
        added /= 2;
        quarters += added;
    }
    return quarters;
}

int roundedTempo(double quartersPerMinute) {
    return truncateToInt(quartersPerMinute + 0.5);
}

}  // namespace

int soundTempo(const char* tempoText) {
    return roundedTempo(readScoreDouble(tempoText));
}

int metronomeTempo(const XMLElement* metronome) {
    const XMLElement* perMinute = metronome->FirstChildElement("per-minute");
    if (perMinute == nullptr)
        return 0;
    const char* text = perMinute->GetText();
    const int beats = readScoreInt(text != nullptr ? text : "");
    // A dotted eighth at 90 gives 90 * 0.75 = 67.5, rounded to 68.
    return beats > 0 ? roundedTempo(static_cast<double>(beats) * beatQuarters(metronome)) : 0;
}
