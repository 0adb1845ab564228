#pragma once

#include <cstdint>
#include <map>
#include <string>

// The song the learner chose, as the host described it: typed once when the
// choice arrives (from the host's callback or the library's message), then
// read by every later step of loading and showing it.
struct SongChoice {
    int64_t songId = 0;
    std::string digitalAudio;  // the score attachment's id
    int64_t puId = 0;          // the score pages' id; 0 for none
    int64_t courseId = 0;      // the course the song belongs to; below 1 for a library song
    int favorite = 0;          // follows the favourite replies while the song is shown
    std::string name;
    std::string subName;
    std::string videoLink;
    std::string segment;  // the song's passages as measure ranges, or empty
    std::string groupingTags;

    // The library's message: values that are missing or no numbers read as 0;
    // ids past the 64-bit range stop at its end.
    static SongChoice fromLibraryMessage(const std::map<std::string, std::string>& values);

    // A score of the learner's own: no ids, its passages the given measure ranges.
    static SongChoice ownScore(std::string segment);

    // The id as the server's int fields carry it: 0 (no id) past the int range,
    // since held at the range's end it would name another song.
    int serverSongId() const;
    bool isCourseSong() const { return courseId > 0; }
    // Only library songs with an id can be marked as a favourite.
    bool offersFavorite() const { return !isCourseSong() && serverSongId() >= 1; }
    // The decimal text of the song's id, as the usage events name it.
    std::string songIdText() const;
};

// The leading decimal integer of a text, as atoi reads it, held at the int
// range instead of overflowing.
int leadingInt(const std::string& text);
