#pragma once

#include <string>

#include "stage/ref.h"

// The leading decimal integer of a text, as atoi reads it, held at the int
// range instead of overflowing.
int leadingInt(const std::string& text);
// The same for an id that travels in the server's int fields: one past the int
// range reads as 0 (no id), since held at the range's end it would name
// another song.
int leadingIntId(const std::string& text);

// The description of the song being loaded or shown, as the library chose it.
// Ids travel as decimal text; `favorite` follows the favourite replies.
class CategorySong : public stage::Ref {
public:
    CategorySong(std::string name, std::string digitalAudio, std::string videoLink,
                 std::string segment, std::string puId, std::string songId,
                 std::string boutiqueCourseId, int favorite);
    static CategorySong* create(std::string name, std::string digitalAudio, std::string videoLink,
                                std::string segment, std::string puId, std::string songId,
                                std::string boutiqueCourseId, int favorite);

    // The ids as the scene consults them: their text's leading integer.
    int songIdNumber() const { return leadingIntId(songId); }
    int courseIdNumber() const { return leadingInt(boutiqueCourseId); }

    std::string name;
    std::string digitalAudio;
    std::string videoLink;
    std::string segment;
    std::string puId;
    std::string songId;
    std::string boutiqueCourseId;
    int favorite = 0;
};
