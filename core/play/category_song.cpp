/*
 * Turns decimal id text into bounded ints and builds the song description on the heap. The strings
 * come in by value and are moved through the constructor into the members, and create leaves the
 * object in the autorelease pool, so a caller that keeps it must retain it.
 */
#include "core/play/category_song.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <utility>

int leadingInt(const std::string& text) {
    // Text without a leading number gives 0, and strtoll itself stops at the long long limits, so
    // even longer digit runs end at INT_MAX, as "3000000000" does.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int leadingIntId(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Here "3000000000" gives 0, the same as text without digits.
    return value > INT_MAX || value < INT_MIN ? 0 : static_cast<int>(value);
}

CategorySong::CategorySong(std::string name, std::string digitalAudio, std::string videoLink,
                           std::string segment, std::string puId, std::string songId,
                           std::string boutiqueCourseId, int favorite)
    : name(std::move(name)),
      digitalAudio(std::move(digitalAudio)),
      videoLink(std::move(videoLink)),
      segment(std::move(segment)),
      puId(std::move(puId)),
      songId(std::move(songId)),
      boutiqueCourseId(std::move(boutiqueCourseId)),
      favorite(favorite) {}

CategorySong* CategorySong::create(std::string name, std::string digitalAudio,
                                   std::string videoLink, std::string segment, std::string puId,
                                   std::string songId, std::string boutiqueCourseId, int favorite) {
    auto* song = new (std::nothrow) CategorySong(
        std::move(name), std::move(digitalAudio), std::move(videoLink), std::move(segment),
        std::move(puId), std::move(songId), std::move(boutiqueCourseId), favorite);
    if (song != nullptr)
        song->autorelease();
    return song;
}
