// The strings name their notes in the loaded song's key however the learner
// reaches practice: from the demonstration, or after the song has ended and the
// exit dialog was closed. With the real Java host, a score downloaded as the
// app's are, and the learner tapping what the screen shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/audio/pipa_audio_types.h"
#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "stage/director.h"
#include "stage/event_dispatcher.h"
#include "stage/snapshot.h"
#include "tests/play/song_road_fixture.h"
#include "tests/play/sprite_picture.h"

namespace {

using pipa::test::pictureOf;
using pipa::test::scoreOf;
using pipa::test::Song;
using pipa::test::SongRoadTest;

// Three quarter notes in E major (four sharps), inside the practice range.
std::string scoreInE() {
    std::string xml = scoreOf({64, 66, 68});
    const std::string attributes = "<divisions>1</divisions>";
    xml.insert(xml.find(attributes) + attributes.size(),
               "<key><fifths>4</fifths><mode>major</mode></key>");
    return xml;
}

class SongKey : public SongRoadTest {
protected:
    // What the learner sees on the main strings: each glyph's picture, empty when hidden.
    std::vector<std::string> shownNames() {
        std::vector<std::string> names;
        for (int i = 0; i < PipaViewSpec::kStrings * PipaViewSpec::main().segments; ++i)
            names.push_back(mainGlyph(i)->isVisible() ? pictureOf(mainGlyph(i)) : "");
        return names;
    }
    // The names of a key, as the novice setting shows them.
    static std::vector<std::string> namesIn(int keySig) {
        std::vector<std::string> names;
        for (int i = 0; i < PipaViewSpec::kStrings * PipaViewSpec::main().segments; ++i) {
            const int n = kMainOpenNotes[keySig][i / PipaViewSpec::main().segments] +
                          i % PipaViewSpec::main().segments;
            names.push_back(isSharpGlyph(n) ? "" : noteNumberImages[n]);
        }
        return names;
    }
    bool shows(const std::string& picture) {
        return !stage::visiblePictureCentres(picture).empty();
    }
    void tapPicture(const std::string& picture) {
        const std::vector<stage::Vec2> at = stage::visiblePictureCentres(picture);
        ASSERT_FALSE(at.empty()) << picture << " is not on the screen";
        const stage::Vec2 p =
            stage::Director::getInstance()->framePointToDesign(at.back().x, at.back().y);
        touchBegin(1, p.x, p.y);
        frame();
        touchEnd(1, p.x, p.y);
        frame();
    }
    void backKey() {
        stage::Director::getInstance()->getEventDispatcher().keyReleased(stage::KeyCode::Back);
        frame();
    }
};

TEST_F(SongKey, PracticeNamesTheStringsInTheSongsKeyHoweverItIsReached) {
    struct Case {
        const char* road;
        bool toTheEnd;  // the song plays to its end, then back key and close
    } cases[] = {{"from the demonstration", false}, {"after the song ended", true}};
    host->script("getCurrentTuning", "0");  // the settings' key: D
    host->script("isNoviceNo", "true");
    ASSERT_NE(namesIn(PipaKeySigE), namesIn(PipaKeySigD));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        start();
        dir.write("zither_12.xml", scoreInE());
        choose(Song{});
        frame();
        ASSERT_TRUE(songStarted());
        if (c.toTheEnd) {
            for (int f = 0; f < 600 && !shows("bg_option.png"); ++f) frame();
            ASSERT_TRUE(shows("bg_option.png")) << "the song's end opens the exit dialog";
            backKey();
            tapPicture("icon_close.png");
            ASSERT_FALSE(shows("bg_option.png"));
        } else {
            frames(90);  // the first note has sounded
        }
        tapPicture("btn_exercise.png");
        ASSERT_EQ(scene->state().performance().mode, SceneMode::Practice);
        EXPECT_EQ(shownNames(), namesIn(PipaKeySigE));
        stage::Director::getInstance()->end();
    }
}

TEST_F(SongKey, TheSettingsKeyTakesOverOnlyBackOnTheHomeScreen) {
    host->script("getCurrentTuning", "0");
    host->script("isNoviceNo", "true");
    start();
    dir.write("zither_12.xml", scoreInE());
    choose(Song{});
    frame();
    ASSERT_TRUE(songStarted());
    tapPicture("btn_exercise.png");
    ASSERT_EQ(scene->state().performance().mode, SceneMode::Practice);

    // The host's settings page ends with another key chosen while the song is shown.
    host->script("getCurrentTuning", std::to_string(PipaKeySigG));
    jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
    ASSERT_NE(helper, nullptr);
    env->CallStaticVoidMethod(helper, env->GetStaticMethodID(helper, "onSettingEnd", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(helper);
    EXPECT_EQ(scene->state().currentTuning(), PipaKeySigG);
    EXPECT_EQ(shownNames(), namesIn(PipaKeySigE));

    scene->onExitConfirm();  // practice -> listening
    scene->onExitConfirm();  // listening -> home
    ASSERT_EQ(scene->state().performance().mode, SceneMode::Home);
    EXPECT_EQ(shownNames(), namesIn(PipaKeySigG));
}

}  // namespace
