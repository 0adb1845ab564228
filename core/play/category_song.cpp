#include "core/play/category_song.h"

#include <new>
#include <utility>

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
