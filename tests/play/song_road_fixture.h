#pragma once

#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "tests/play/play_scene_fixture.h"

namespace stage {
class MenuItemToggle;
}

namespace pipa::test {

// What the host's library says about the chosen song.
struct Song {
    long long songId = 42;
    std::string digitalAudio = "12";
    long long puId = 0;
    long long courseId = 0;
    int favorite = 0;
    std::string name = "Moon";
};

// A one-part score of the given key numbers, a quarter note each.
std::string scoreOf(const std::vector<int>& keys);

// The play scene over the loopback content server, with a recording host whose
// samples are all loaded and whose user 7 is logged in.
class SongRoadTest : public PlaySceneTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The host's library chooses a song, through the native callback.
    void choose(const Song& s);
    // NativeHelper.onSongLibSelected, or null; `helper` receives its class.
    jmethodID songLibSelected(jclass& helper);
    void cacheScore(const std::string& id, const std::vector<int>& keys);
    bool called(const std::string& call) const;
    int overlays() const;
    bool songStarted() const;
    bool endedHome() const;
    stage::MenuItemToggle* favouriteToggle() const;
    // Song 42 from the cached score "12", started, its favourite toggle in the
    // given state; the host's calls so far forgotten.
    void startSongWithFavourite(int favorite);
    // The picture the score viewer's status shows ("icon_note_failed.png" ...).
    std::string viewerStatus() const;
    // The host's part of the score-pages request: fetches its URL from the content
    // server and answers with `handle` as the desktop host does (any failure or a
    // status other than 2xx is a failed request).
    void answerPagesFromServer(long long handle);
};

}  // namespace pipa::test
