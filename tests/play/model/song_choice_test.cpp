// The song choice as the library's message types it, without a host.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>

#include "core/play/model/song_choice.h"

namespace {

TEST(SongChoice, ReadsTheLibraryMessageOnce) {
    // The numbers expected from one message. serverSongId is the song id where it fits an int and
    // 0 where it does not, as 2147483648 shows.
    struct Case {
        std::map<std::string, std::string> values;
        int64_t songId, puId, courseId;
        int favorite;
        int serverSongId;
        bool offersFavorite;
    };
    // Numbers are read from the front of the text: " 5" gives 5, "+7 songs" gives 7 and "-1.9"
    // gives -1. Text without a number gives 0, and so does the negative pu_id, while too large a
    // number stops at the type's maximum. The favorite is offered in the two rows where both it
    // and the server id are not 0; a server id alone, as in the third row, is not enough.
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0, false},
        {{{"idSong", "42"}, {"pu_id", "1001"}, {"favorite", "1"}}, 42, 1001, 0, 1, 42, true},
        {{{"idSong", "42"}, {"boutiqueCourseId", " 5"}}, 42, 0, 5, 0, 42, false},
        {{{"idSong", "abc"}, {"pu_id", "-5"}, {"boutiqueCourseId", "x"}, {"favorite", "yes"}},
         0, 0, 0, 0, 0, false},
        {{{"idSong", "99999999999999999999"}, {"favorite", "99999999999"}},
         INT64_MAX, 0, 0, INT_MAX, 0, false},
        {{{"idSong", "2147483648"}}, 2147483648LL, 0, 0, 0, 0, false},
        {{{"idSong", "+7 songs"}, {"favorite", "-1.9"}}, 7, 0, 0, -1, 7, true},
    };
    for (const Case& c : cases) {
        const SongChoice song = SongChoice::fromLibraryMessage(c.values);
        // Names the failing row by its song id, since the rows have no titles.
        SCOPED_TRACE(song.songIdText());
        EXPECT_EQ(song.songId, c.songId);
        EXPECT_EQ(song.puId, c.puId);
        EXPECT_EQ(song.courseId, c.courseId);
        EXPECT_EQ(song.favorite, c.favorite);
        EXPECT_EQ(song.serverSongId(), c.serverSongId);
        EXPECT_EQ(song.offersFavorite(), c.offersFavorite);
    }
}

TEST(SongChoice, KeepsTheTextsAsGiven) {
    // The name is not valid UTF-8 on purpose: its two bytes must come through unchanged, neither
    // repaired nor dropped.
    const SongChoice song = SongChoice::fromLibraryMessage({{"digital_audio", "12"},
                                                            {"name", "\xff\xfe"},
                                                            {"sub_name", "b"},
                                                            {"video_link", "v"},
                                                            {"segment", "1-4"},
                                                            {"grouping_tags", "t"}});
    EXPECT_EQ(song.digitalAudio, "12");
    EXPECT_EQ(song.name, "\xff\xfe");
    EXPECT_EQ(song.subName, "b");
    EXPECT_EQ(song.videoLink, "v");
    EXPECT_EQ(song.segment, "1-4");
    EXPECT_EQ(song.groupingTags, "t");
}

}  // namespace
