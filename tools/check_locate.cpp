/*
 * Pairs the records of the reader's sorted list with the measures their note elements stand in. A
 * second run of the reader's walk gives the records in document order, and the note elements are
 * stepped through beside them, key against key. The places found are then put in the order of the
 * reader's sort and the records compared field by field with the list handed in. On disagreement
 * the result is false and the output is left empty.
 */
#include "tools/check_locate.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

#include "core/score/exchange_sort.h"
#include "core/score/pitch_names.h"
#include "core/score/score_numbers.h"
#include "core/score/score_walk.h"
#include "core/score/song_book.h"
#include "stage/array.h"

using tinyxml2::XMLElement;

namespace pipa::tools {

namespace {

const char* textOf(const XMLElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// The sounding key as the reader computes it, from the reader's own functions.
int soundingKey(const XMLElement* pitch) {
    std::string keyText = textOf(pitch->FirstChildElement("step"));
    keyText += '/';
    keyText += textOf(pitch->FirstChildElement("octave"));
    const XMLElement* alter = pitch->FirstChildElement("alter");
    return addClamped(toneFromKey(keyText), alter != nullptr ? readScoreInt(textOf(alter)) : 0);
}

bool sameRecord(const SongBook& a, const SongBook& b) {
    return a.noteId == b.noteId && a.key == b.key && a.staff == b.staff &&
           a.startTime == b.startTime && a.endTime == b.endTime && a.technique == b.technique;
}

}  // namespace

bool locateNotes(const XMLElement* root, const stage::Array* sorted, LocatedNotes& located) {
    located = LocatedNotes();
    // The retain is paired with the release near the end. Mismatches leave the loops through the
    // agree flag, not by returning, so that release is still reached.
    stage::Array* walked = stage::Array::create();
    if (walked == nullptr)
        return false;
    walked->retain();
    walkScoreParts(root, walked);

    std::vector<MeasurePlace> walkedPlaces;
    walkedPlaces.reserve(walked->count());
    bool agree = true;
    int partIndex = 0;
    for (const XMLElement* part = root->FirstChildElement("part"); part != nullptr && agree;
         part = part->NextSiblingElement("part"), ++partIndex) {
        int ordinal = 0;
        for (const XMLElement* measure = part->FirstChildElement("measure");
             measure != nullptr && agree; measure = measure->NextSiblingElement("measure")) {
            const MeasurePlace place{partIndex, ++ordinal};
            for (const XMLElement* note = measure->FirstChildElement("note"); note != nullptr;
                 note = note->NextSiblingElement("note")) {
                const XMLElement* pitch = note->FirstChildElement("pitch");
                // A note without a pitch must match a record of key -1. That value is exempt from
                // the range test, so such a note is not taken for a dropped one.
                const int key = pitch != nullptr ? soundingKey(pitch) : -1;
                if (pitch != nullptr && (key < kLowestScoreKey || key > kHighestScoreKey)) {
                    located.dropped.push_back({place, key});
                    continue;
                }
                // The number of places stored so far is also the index of the next record to
                // match. With keys 60, 40, 62 and 40 out of range, 62 is matched with record 1,
                // because the dropped note stores no place.
                const SongBook* record = walked->at<SongBook>(walkedPlaces.size());
                if (record == nullptr || record->key != key) {
                    agree = false;
                    break;
                }
                walkedPlaces.push_back(place);
            }
        }
    }
    // This catches records left over after the last note element, and makes sure the indexing of
    // both lists below stays in range.
    agree = agree && walkedPlaces.size() == walked->count() && sorted->count() == walked->count();

    if (agree) {
        // The reader's own sort, so that equal start times fall as they fall there.
        std::vector<float> startTimes;
        startTimes.reserve(walked->count());
        for (stage::Ref* object : *walked)
            startTimes.push_back(static_cast<SongBook*>(object)->startTime);
        const std::vector<size_t> order = exchangeSortOrder(startTimes);
        located.recordPlaces.reserve(order.size());
        for (size_t k = 0; k < order.size() && agree; ++k) {
            // order[k] is the document position of the record sorted k-th, so recordPlaces ends up
            // parallel to the sorted list.
            agree = sameRecord(*sorted->at<SongBook>(k), *walked->at<SongBook>(order[k]));
            located.recordPlaces.push_back(walkedPlaces[order[k]]);
        }
    }
    walked->release();
    if (!agree)
        located = LocatedNotes();
    return agree;
}

}  // namespace pipa::tools
