#include "core/score/performance_order.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>

#include "core/score/score_numbers.h"

using tinyxml2::XMLElement;

namespace {

// What one measure says about the order it is played in.
struct MeasureMarks {
    bool forward = false;   // a forward repeat: a repeated section starts here
    int backwardTimes = 0;  // a backward repeat: the section is played this often
    bool endingStarts = false;
    std::vector<int> endingNumbers;  // the passes the ending starting here is played on
    bool endingEnds = false;         // an ending stops or is discontinued here
    bool segno = false;
    bool coda = false;
    bool toCoda = false;
    bool fine = false;
    bool daCapo = false;
    bool dalSegno = false;
};

const char* textOf(const XMLElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// "1", "1, 2", "1,2" and "1 2" alike.
std::vector<int> endingNumbers(const char* text) {
    std::vector<int> numbers;
    int value = 0;
    bool inNumber = false;
    for (const char* c = text;; ++c) {
        if (*c >= '0' && *c <= '9') {
            value = std::min(value * 10 + (*c - '0'), 1000000);
            inNumber = true;
        } else {
            if (inNumber)
                numbers.push_back(value);
            value = 0;
            inNumber = false;
            if (*c == '\0')
                break;
        }
    }
    return numbers;
}

std::string lowered(const char* text) {
    std::string result;
    for (const char* c = text; *c != '\0'; ++c)
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    const size_t first = result.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = result.find_last_not_of(" \t\r\n");
    return result.substr(first, last - first + 1);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The sound attributes that steer the order; true when the sound has any.
bool readSound(const XMLElement* sound, MeasureMarks& marks) {
    bool any = false;
    if (sound->Attribute("segno") != nullptr)
        any = marks.segno = true;
    if (sound->Attribute("coda") != nullptr)
        any = marks.coda = true;
    if (sound->Attribute("tocoda") != nullptr)
        any = marks.toCoda = true;
    if (sound->Attribute("fine") != nullptr)
        any = marks.fine = true;
    if (sound->Attribute("dacapo", "yes") != nullptr)
        any = marks.daCapo = true;
    if (sound->Attribute("dalsegno") != nullptr)
        any = marks.dalSegno = true;
    return any;
}

// The usual words and signs of a direction no sound speaks for.
void readWords(const XMLElement* type, MeasureMarks& marks, bool& toCodaHere) {
    for (const XMLElement* child = type->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "segno") == 0) {
            marks.segno = true;
        } else if (std::strcmp(child->Name(), "coda") == 0) {
            marks.coda = true;
        } else if (std::strcmp(child->Name(), "words") == 0) {
            const std::string words = lowered(textOf(child));
            if (startsWith(words, "d.c.") || startsWith(words, "da capo") ||
                startsWith(words, "d. c.")) {
                marks.daCapo = true;
            } else if (startsWith(words, "d.s.") || startsWith(words, "dal segno") ||
                       startsWith(words, "d. s.")) {
                marks.dalSegno = true;
            } else if (words == "fine") {
                marks.fine = true;
            } else if (startsWith(words, "to coda")) {
                marks.toCoda = true;
                toCodaHere = true;
            } else if (words == "coda") {
                marks.coda = true;
            }
        }
    }
}

MeasureMarks readMarks(const XMLElement* measure) {
    MeasureMarks marks;
    for (const XMLElement* child = measure->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const char* name = child->Name();
        if (std::strcmp(name, "barline") == 0) {
            const XMLElement* repeat = child->FirstChildElement("repeat");
            if (repeat != nullptr && repeat->Attribute("direction", "forward")) {
                marks.forward = true;
            } else if (repeat != nullptr && repeat->Attribute("direction", "backward")) {
                const char* times = repeat->Attribute("times");
                const int count = times != nullptr ? readScoreInt(times) : 2;
                marks.backwardTimes = count > 0 ? count : 2;
            }
            for (const XMLElement* ending = child->FirstChildElement("ending"); ending != nullptr;
                 ending = ending->NextSiblingElement("ending")) {
                if (ending->Attribute("type", "start")) {
                    marks.endingStarts = true;
                    marks.endingNumbers = endingNumbers(
                        ending->Attribute("number") != nullptr ? ending->Attribute("number") : "");
                } else {
                    marks.endingEnds = true;
                }
            }
        } else if (std::strcmp(name, "sound") == 0) {
            readSound(child, marks);
        } else if (std::strcmp(name, "direction") == 0) {
            MeasureMarks own;
            bool spoken = false;
            for (const XMLElement* sound = child->FirstChildElement("sound"); sound != nullptr;
                 sound = sound->NextSiblingElement("sound"))
                spoken = readSound(sound, own) || spoken;
            bool toCodaHere = own.toCoda;
            if (!spoken) {
                for (const XMLElement* type = child->FirstChildElement("direction-type");
                     type != nullptr; type = type->NextSiblingElement("direction-type"))
                    readWords(type, own, toCodaHere);
            }
            // "To Coda" is often written beside a coda sign: the sign then names
            // the jump, not its target.
            if (toCodaHere)
                own.coda = false;
            marks.segno |= own.segno;
            marks.coda |= own.coda;
            marks.toCoda |= own.toCoda;
            marks.fine |= own.fine;
            marks.daCapo |= own.daCapo;
            marks.dalSegno |= own.dalSegno;
        }
    }
    return marks;
}

bool plays(const MeasureMarks& marks, int pass) {
    return std::find(marks.endingNumbers.begin(), marks.endingNumbers.end(), pass) !=
           marks.endingNumbers.end();
}

// A repeated section: where it starts, which pass through it is played, and
// the ending being played in it (none when past the measures).
struct Section {
    size_t start = 0;
    int pass = 1;
    size_t endingAt = SIZE_MAX;
    bool forward = false;  // started by a forward repeat, not after the last repeat
};

class OrderWalk {
public:
    explicit OrderWalk(std::vector<MeasureMarks> marks) : marks_(std::move(marks)) {}

    PerformanceOrder run() {
        const size_t count = marks_.size();
        size_t at = 0;
        // The repeated section being played; an outer one waits on `outer`
        // while a section nested in it is played.
        Section section;
        std::vector<Section> outer;
        bool jumped = false;
        bool enteredByRepeat = false;
        while (at < count) {
            if (order_.measures.size() >= kMaxPerformedMeasures) {
                order_.tooLong = true;
                break;
            }
            const MeasureMarks& here = marks_[at];
            if (here.endingStarts) {
                if (!takesEnding(at, section.pass, jumped)) {
                    at = endingEnd(at) + 1;
                    continue;
                }
                section.endingAt = at;
            }
            if (here.forward && !enteredByRepeat && !jumped) {
                outer.push_back(section);
                section = Section{at, 1, count, true};
            }
            enteredByRepeat = false;
            order_.measures.push_back(at);
            if (jumped && here.fine)
                break;
            if (here.backwardTimes > 0 && !jumped) {
                if (repeatsAgain(at, section)) {
                    ++section.pass;
                    at = section.start;
                    section.endingAt = count;
                    enteredByRepeat = true;
                    continue;
                }
                closeSection(at, section, outer);
            } else if (here.endingEnds && !jumped && section.endingAt < count) {
                // A last ending without a repeat closes its section.
                closeSection(at, section, outer);
            }
            if (jumped && here.toCoda) {
                const size_t coda = codaAfter(at);
                if (coda < count) {
                    at = coda;
                    continue;
                }
                unresolved(at, "to coda without a coda after it");
            }
            if (!jumped && (here.daCapo || here.dalSegno)) {
                size_t target = 0;
                if (here.dalSegno) {
                    target = segnoBefore(at);
                    if (target >= count) {
                        unresolved(at, "D.S. without a segno");
                        ++at;
                        continue;
                    }
                }
                jumped = true;
                outer.clear();
                section = Section{target, 1, count, false};
                at = target;
                continue;
            }
            ++at;
        }
        return std::move(order_);
    }

private:
    // Whether the ending starting at `at` is played on this pass. After a jump
    // only the last ending of each group is played, as on the last pass.
    bool takesEnding(size_t at, int pass, bool jumped) {
        const size_t next = endingEnd(at) + 1;
        const bool anotherFollows = next < marks_.size() && marks_[next].endingStarts;
        if (jumped)
            return !anotherFollows;
        if (plays(marks_[at], pass))
            return true;
        // Skipped, unless no later ending of the group is played on this pass:
        // that ending never comes, and this one is played as written.
        for (size_t later = next; later < marks_.size() && marks_[later].endingStarts;
             later = endingEnd(later) + 1) {
            if (plays(marks_[later], pass))
                return false;
        }
        if (unresolvedEndings_.insert(at).second)
            unresolved(at, "an ending for pass " + std::to_string(pass) + " never comes");
        return true;
    }

    // Whether the backward repeat at `at` goes back once more after `pass`.
    // Outside an ending it goes back until the section has been played its
    // times; in an ending, while an ending of the group is still to come.
    bool repeatsAgain(size_t at, const Section& section) const {
        const size_t sectionStart = section.start;
        const size_t endingAt = section.endingAt;
        const int pass = section.pass;
        if (endingAt >= marks_.size())
            return pass < marks_[at].backwardTimes;
        int last = 0;
        size_t m = sectionStart;
        while (m < marks_.size() && (m <= endingAt || marks_[m].endingStarts)) {
            if (marks_[m].endingStarts) {
                for (int number : marks_[m].endingNumbers) last = std::max(last, number);
                m = endingEnd(m) + 1;
            } else {
                ++m;
            }
        }
        // An explicit times beyond the endings' numbers still counts.
        return pass < std::max(last, marks_[at].backwardTimes == 2 ? 0 : marks_[at].backwardTimes);
    }

    // The section ends at `at`. A section nested in another returns to it
    // while that one is in an ending or started by its own forward repeat;
    // otherwise the next section starts after this measure.
    void closeSection(size_t at, Section& section, std::vector<Section>& outer) const {
        if (section.forward && !outer.empty()) {
            section = outer.back();
            outer.pop_back();
            if (section.endingAt < marks_.size() || section.forward)
                return;
        }
        section = Section{at + 1, 1, marks_.size(), false};
    }

    // The last measure of the ending starting at `at`.
    size_t endingEnd(size_t at) const {
        for (size_t m = at; m < marks_.size(); ++m) {
            if (marks_[m].endingEnds)
                return m;
            if (m + 1 < marks_.size() && marks_[m + 1].endingStarts)
                return m;
        }
        // No end is written: the ending reaches its first backward repeat.
        for (size_t m = at; m < marks_.size(); ++m) {
            if (marks_[m].backwardTimes > 0)
                return m;
        }
        return at;
    }

    size_t segnoBefore(size_t at) const {
        for (size_t m = at + 1; m-- > 0;) {
            if (marks_[m].segno)
                return m;
        }
        return marks_.size();
    }

    size_t codaAfter(size_t at) const {
        for (size_t m = at + 1; m < marks_.size(); ++m) {
            if (marks_[m].coda)
                return m;
        }
        return marks_.size();
    }

    void unresolved(size_t at, const std::string& what) {
        order_.unresolved.push_back(PerformanceOrder::Unresolved{at, what});
    }

    std::vector<MeasureMarks> marks_;
    PerformanceOrder order_;
    std::set<size_t> unresolvedEndings_;
};

}  // namespace

PerformanceOrder performanceOrder(const XMLElement* root) {
    std::vector<MeasureMarks> marks;
    const XMLElement* part = root != nullptr ? root->FirstChildElement("part") : nullptr;
    if (part != nullptr) {
        for (const XMLElement* measure = part->FirstChildElement("measure"); measure != nullptr;
             measure = measure->NextSiblingElement("measure"))
            marks.push_back(readMarks(measure));
    }
    // An ending without a number is numbered by its place in its group.
    int place = 0;
    for (size_t m = 0; m < marks.size(); ++m) {
        if (!marks[m].endingStarts)
            continue;
        const bool follows = m > 0 && (marks[m - 1].endingEnds || marks[m - 1].endingStarts) &&
                             marks[m - 1].backwardTimes >= 0;
        place = follows || (m > 0 && place > 0 && marks[m - 1].endingEnds) ? place + 1 : 1;
        if (marks[m].endingNumbers.empty())
            marks[m].endingNumbers.push_back(place);
    }
    return OrderWalk(std::move(marks)).run();
}
