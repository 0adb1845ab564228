#pragma once

#include <string>

#include "stage/ref.h"

// The leading decimal integer of a text, as atoi reads it, held at the int
// range instead of overflowing.
int leadingInt(const std::string& text);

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
    int songIdNumber() const { return leadingInt(songId); }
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
