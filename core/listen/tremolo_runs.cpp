/*
 * Works in two passes: the first assigns each heard note to a run and counts it, the second uses
 * the finished counts to keep notes separate or fold them into one tremolo.
 */
#include "core/listen/tremolo_runs.h"

#include <algorithm>

namespace pipa::listen {

std::vector<PlayedNote> gatherStrokes(const std::vector<HeardNote>& heard) {
    // Each note's run: a new one at stroke 0, else the last run of its key.
    std::vector<size_t> runOf(heard.size());
    std::vector<PlayedNote> runs;
    for (size_t i = 0; i < heard.size(); ++i) {
        size_t run = runs.size();
        if (heard[i].stroke > 0) {
            for (size_t r = runs.size(); r-- > 0;) {
                if (runs[r].first.key == heard[i].key) {
                    run = r;
                    break;
                }
            }
        }
        // A later stroke whose key has no run yet also opens one; the count starts at 0 because
        // this stroke is added just below.
        if (run == runs.size())
            runs.push_back(PlayedNote{heard[i], 0, false});
        ++runs[run].strokes;
        runOf[i] = run;
    }
    std::vector<PlayedNote> notes;
    for (size_t i = 0; i < heard.size(); ++i) {
        const PlayedNote& run = runs[runOf[i]];
        // Strokes 0, 1, 2 on one key give one note; strokes 0, 1 give two.
        if (run.strokes < kTremoloStrokes)
            notes.push_back(PlayedNote{heard[i], 1, false});  // a repeated note stays a note
        else if (run.first.onset == heard[i].onset)
            notes.push_back(PlayedNote{run.first, run.strokes, true});
    }
    std::stable_sort(notes.begin(), notes.end(), [](const PlayedNote& a, const PlayedNote& b) {
        return a.first.onset < b.first.onset;
    });
    return notes;
}

}  // namespace pipa::listen
