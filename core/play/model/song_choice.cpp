/*
 * Reads the library's text values into typed fields, and gives the song id back as text or as the
 * server's int. Ids go through a 64-bit reader that stops at the range's end, the favourite mark
 * through the int reader, and the other texts are copied as they come. A missing key becomes an
 * empty string first, so it takes the same path as text without digits and ends as 0.
 */
#include "core/play/model/song_choice.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Leading decimal digits as a non-negative id; anything else reads as 0, and
// ids past the 64-bit range stop at its end instead of wrapping.
int64_t idFromText(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+')
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        // Tested before multiplying, because signed overflow is undefined. With value at
        // 922337203685477580 a digit of 7 still fits exactly, while 8 returns INT64_MAX.
        if (value > (INT64_MAX - digit) / 10)
            return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

int leadingInt(const std::string& text) {
    // strtoll itself stops at the long long range, so a number too long even for that still
    // reaches the int limits below.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

SongChoice SongChoice::fromLibraryMessage(const std::map<std::string, std::string>& values) {
    auto value = [&values](const char* key) {
        auto found = values.find(key);
        return found != values.end() ? found->second : std::string();
    };
    SongChoice song;
    song.songId = idFromText(value("idSong"));
    song.digitalAudio = value("digital_audio");
    song.puId = idFromText(value("pu_id"));
    song.courseId = idFromText(value("boutiqueCourseId"));
    song.favorite = leadingInt(value("favorite"));
    song.name = value("name");
    song.subName = value("sub_name");
    song.videoLink = value("video_link");
    song.segment = value("segment");
    song.groupingTags = value("grouping_tags");
    return song;
}

SongChoice SongChoice::ownScore(std::string segment) {
    SongChoice song;
    song.segment = std::move(segment);
    return song;
}

int SongChoice::serverSongId() const {
    return songId > INT_MAX || songId < INT_MIN ? 0 : static_cast<int>(songId);
}

std::string SongChoice::songIdText() const {
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, songId);
    return text;
}
