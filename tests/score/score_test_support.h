#pragma once

#include <string>
#include <vector>

#include "core/score/music_xml_parser.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/log.h"
#include "tests/support/temp_dir.h"

namespace pipa::test {

// Small MusicXML builders so that each fixture shows only what it is about.
std::string partwise(const std::vector<std::string>& parts);
std::string part(const std::vector<std::string>& measures);
std::string measure(const std::string& content);
std::string pitchedNote(const std::string& step, int octave, int duration,
                        const std::string& extra = "");
std::string rest(int duration, const std::string& extra = "");
std::string divisions(int value);

// A score read from a real file, with the list the reader filled.
class ReadScore {
public:
    ReadScore();
    ~ReadScore();
    ReadScore(const ReadScore&) = delete;
    ReadScore& operator=(const ReadScore&) = delete;

    // Writes `content` to a file in a fresh directory and reads it.
    bool read(const std::string& content);
    // Reads a copy, so that a failed reading can never delete the original.
    bool readCopyOf(const std::string& path);

    size_t size() const { return notes_->count(); }
    const SongBook& operator[](size_t index) const { return *notes_->at<SongBook>(index); }
    stage::Array* notes() const { return notes_; }
    const TempDir& dir() const { return dir_; }
    bool fileStillThere() const;

private:
    TempDir dir_;
    std::string path_;
    stage::Array* notes_;
};

// The shared corpus of real scores; tests that read it are skipped, with the
// reason, when the checkout has none beside it.
#define PIPA_SKIP_WITHOUT_CORPUS()                                                      \
    do {                                                                                \
        if (std::string(PIPA_CORPUS_DIR).empty())                                       \
            GTEST_SKIP() << "no MusicXML corpus beside the checkout (PIPA_CORPUS_DIR)"; \
    } while (false)

}  // namespace pipa::test
