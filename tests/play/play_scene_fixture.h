#pragma once

#include <string>
#include <vector>

#include "core/play/main_play_scene.h"
#include "core/score/song_book.h"
#include "stage/sprite.h"
#include "tests/support/jvm_env.h"
#include "tests/support/temp_dir.h"

namespace pipa::test {

// A play scene on a 720 x 1280 screen, running on the director, with a
// recording host; the host's answers can be scripted before `start()`.
class PlaySceneTest : public JvmTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Builds the scene (after any scripting) on a screen of the given pixels and
    // runs its first frame.
    void start(float edgeInset = 0.0f, float frameWidth = 720, float frameHeight = 1280);
    void frame(float dt = 1.0f / 60);
    void frames(int n, float dt = 1.0f / 60);

    // A note at a start time with a length in seconds.
    SongBook* addNote(int key, float start, float length, const std::string& technique = "");
    void listen();  // listening mode, notesAutoPlay

    // Touches in design coordinates.
    void touchBegin(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchEnd(int id, float x, float y);
    // The design point at the middle of main segment i (13 * string + code).
    stage::Vec2 segmentCentre(int i);

    stage::Sprite* mainSegment(int i) {
        return scene->state().stringSegments()->at<stage::Sprite>(static_cast<size_t>(i));
    }
    stage::Sprite* mainGlyph(int i) {
        return scene->state().noteGlyphs()->at<stage::Sprite>(static_cast<size_t>(i));
    }
    stage::Sprite* halfSegment(int i) {
        return scene->state().halfStringSegments()->at<stage::Sprite>(static_cast<size_t>(i));
    }
    stage::Sprite* halfGlyph(int i) {
        return scene->state().halfNoteGlyphs()->at<stage::Sprite>(static_cast<size_t>(i));
    }

    // Recorded host calls whose text starts with `prefix`, taken from the log.
    std::vector<std::string> takeCalls(const std::string& prefix);
    // The recorded calls of the named host methods, in their order; the log stays.
    std::vector<std::string> callsNamed(const std::vector<std::string>& names) const;

    TempDir dir;
    RecordingHost* host = nullptr;
    MainPlayScene* scene = nullptr;
};

}  // namespace pipa::test
