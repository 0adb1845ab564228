/*
 * Predicts, from the reader's sorted list alone, how the demonstration times notes that share a
 * start. spreadChords first gives every record a frame number, then both functions walk the list
 * in runs of equal start time and report indices into it. The runs compare neighbouring start
 * times exactly, so the list must already be in start order. Nothing is kept between calls and the
 * list is only read.
 */
#include "tools/check_chords.h"

#include <algorithm>
#include <cmath>

#include "core/score/song_book.h"
#include "stage/array.h"

namespace pipa::tools {

std::vector<SpreadChord> spreadChords(const stage::Array* sorted, double framesPerSecond,
                                      double limitSeconds) {
    // The clock starts at -1 s; a record starts in the first frame after the
    // previous one whose clock has reached its start time. Frames are counted
    // in double so that no score time can overflow them.
    const size_t count = sorted->count();
    std::vector<double> frames(count);
    double previous = 0;
    for (size_t i = 0; i < count; ++i) {
        // At 60 frames a second a start of 0 s is due in frame 60, so three records there get
        // frames 60, 61 and 62.
        const double due = std::ceil((sorted->at<SongBook>(i)->startTime + 1.0) * framesPerSecond);
        frames[i] = std::max(previous + 1, due);
        previous = frames[i];
    }

    std::vector<SpreadChord> chords;
    for (size_t begin = 0; begin < count;) {
        const float start = sorted->at<SongBook>(begin)->startTime;
        size_t end = begin + 1;
        while (end < count && sorted->at<SongBook>(end)->startTime == start) ++end;
        SpreadChord chord;
        double lastStrike = -1;
        for (size_t i = begin; i < end; ++i) {
            const SongBook* record = sorted->at<SongBook>(i);
            if (record->key <= 0 || record->grace)
                continue;
            chord.members.push_back(i);
            if (!record->tieStop)
                lastStrike = frames[i];
        }
        // A lastStrike still at -1 means that every member only continues a tie, so there is no
        // strike to measure. With the defaults two adjacent notes spread 1/60 s (0.017) and pass;
        // three spread 2/60 s (0.033) and are reported.
        if (chord.members.size() >= 2 && lastStrike >= 0) {
            chord.spreadSeconds = (lastStrike - frames[chord.members.front()]) / framesPerSecond;
            if (chord.spreadSeconds > limitSeconds)
                chords.push_back(std::move(chord));
        }
        begin = end;
    }
    return chords;
}

std::vector<size_t> gracesStruckWithTheirNote(const stage::Array* sorted) {
    std::vector<size_t> graces;
    const size_t count = sorted->count();
    for (size_t begin = 0; begin < count;) {
        const float start = sorted->at<SongBook>(begin)->startTime;
        size_t end = begin + 1;
        while (end < count && sorted->at<SongBook>(end)->startTime == start) ++end;
        // Rests and other graces do not count as a main note; without one, the run's graces are
        // left out.
        bool mainNote = false;
        for (size_t i = begin; i < end; ++i) {
            const SongBook* record = sorted->at<SongBook>(i);
            mainNote = mainNote || (record->key > 0 && !record->grace);
        }
        for (size_t i = begin; i < end && mainNote; ++i) {
            const SongBook* record = sorted->at<SongBook>(i);
            if (record->key > 0 && record->grace)
                graces.push_back(i);
        }
        begin = end;
    }
    return graces;
}

}  // namespace pipa::tools
