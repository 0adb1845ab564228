/*
 * Splits a time-ordered note list into passages by measure number. cutPassages finds the highest
 * measure, then tries the segment text: segmentRanges parses it and passageOf looks up the notes
 * of each range. One unusable range discards the whole text, and passages of a fixed length are
 * cut instead. A passage without notes is never returned, so firstNote is a valid index in each
 * result.
 */
#include "core/play/model/passages.h"

#include <algorithm>
#include <cstdlib>

#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/log.h"

namespace {

// Records made without a score (a test's, a host's) carry no measure: they
// count as the first.
int measureOf(const SongBook* note) {
    return std::max(1, static_cast<int>(note->measure));
}

// "A-B" with 1 <= A <= B, digits only; false otherwise.
bool parseRange(const std::string& text, int& first, int& last) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size())
        return false;
    const std::string a = text.substr(0, dash), b = text.substr(dash + 1);
    const auto digits = [](const std::string& s) {
        // At most six digits keep the value well within what atoi can return. A second dash, as in
        // "1-2-3", also fails here.
        return s.size() <= 6 && std::all_of(s.begin(), s.end(), [](char c) {
                   return c >= '0' && c <= '9';
               });
    };
    if (!digits(a) || !digits(b))
        return false;
    first = std::atoi(a.c_str());
    last = std::atoi(b.c_str());
    return first >= 1 && first <= last;
}

// The ranges of a segment text, ascending and apart; empty when it has none
// or any part of it is not such a range.
std::vector<std::pair<int, int>> segmentRanges(const std::string& segment) {
    std::vector<std::pair<int, int>> ranges;
    size_t from = 0;
    // Equality matters for a trailing comma: "1-8," gives one more, empty part, which parseRange
    // refuses.
    while (from <= segment.size()) {
        size_t comma = segment.find(',', from);
        if (comma == std::string::npos)
            comma = segment.size();
        int first = 0, last = 0;
        if (!parseRange(segment.substr(from, comma - from), first, last))
            return {};
        // Gaps are allowed but overlaps are not: "1-4,9-12" passes, while "1-8,8-16" is refused
        // because measure 8 is in both.
        if (!ranges.empty() && first <= ranges.back().second)
            return {};
        ranges.emplace_back(first, last);
        from = comma + 1;
    }
    return ranges;
}

// The passage of the measures [first, last], or one without notes.
Passage passageOf(const stage::Array* notes, int first, int last) {
    Passage p;
    p.firstMeasure = first;
    p.lastMeasure = last;
    p.firstNote = -1;
    for (size_t i = 0; i < notes->count(); ++i) {
        const SongBook* note = notes->at<SongBook>(i);
        if (measureOf(note) < first || measureOf(note) > last)
            continue;
        if (p.firstNote < 0) {
            p.firstNote = static_cast<int>(i);
            p.startTime = note->startTime;
            p.endTime = note->endTime;
        }
        p.endNote = static_cast<int>(i) + 1;
        // An earlier note can ring longer than a later one, so the latest end is kept rather than
        // the last note's.
        p.endTime = std::max(p.endTime, note->endTime);
    }
    return p;
}

}  // namespace

std::vector<Passage> cutPassages(const stage::Array* notes, const std::string& segment) {
    std::vector<Passage> passages;
    if (notes == nullptr || notes->count() == 0)
        return passages;
    int lastMeasure = 1;
    for (size_t i = 0; i < notes->count(); ++i)
        lastMeasure = std::max(lastMeasure, measureOf(notes->at<SongBook>(i)));

    if (!segment.empty()) {
        bool usable = true;
        const std::vector<std::pair<int, int>> ranges = segmentRanges(segment);
        for (const auto& range : ranges) {
            Passage p = passageOf(notes, range.first, range.second);
            if (range.second > lastMeasure || p.firstNote < 0) {
                usable = false;
                break;
            }
            passages.push_back(p);
        }
        // A text that failed to parse gives no ranges and leaves `usable` true, hence the second
        // test.
        if (usable && !ranges.empty())
            return passages;
        passages.clear();
        stage::log("passages: segment \"%s\" is no list of ranges within measures 1 to %d; "
                   "passages of %d measures instead",
                   segment.c_str(), lastMeasure, kDefaultPassageMeasures);
    }
    // With 10 measures this gives 1-4, 5-8 and 9-12, so the last passage may reach past the song.
    // Stretches without notes are skipped, so a passage's index cannot be worked out from its
    // measures.
    for (int first = 1; first <= lastMeasure; first += kDefaultPassageMeasures) {
        Passage p = passageOf(notes, first, first + kDefaultPassageMeasures - 1);
        if (p.firstNote >= 0)
            passages.push_back(p);
    }
    return passages;
}
