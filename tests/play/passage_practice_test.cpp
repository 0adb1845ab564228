// Practising a passage: passages cut from the song's segment text or by four
// measures, a passage on a loop, the playing rate and the speed trainer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/play/model/passages.h"
#include "core/ui/exit_dialog.h"
#include "stage/array.h"
#include "stage/director.h"
#include "stage/label.h"
#include "tests/play/play_scene_fixture.h"

namespace {

class PassagePracticeScene : public pipa::test::PlaySceneTest {
protected:
    // Two notes a measure, half a second each: measure m holds notes 2m-2 and 2m-1.
    void addMeasures(int measures) {
        // Measures count from 1, note indices and times from 0: measure 3 has notes 4 and 5 at 2.0
        // and 2.5. The passage tests compute their expected notes from this layout.
        for (int m = 1; m <= measures; ++m) {
            for (int i = 0; i < 2; ++i) {
                const float start = static_cast<float>((m - 1) * 2 + i) * 0.5f;
                addNote(i == 0 ? 60 : 62, start, 0.5f)->measure = m;
            }
        }
    }
    // The clock at each strike while `count` frames run.
    std::vector<float> strikeClocks(int count) {
        std::vector<float> clocks;
        for (int f = 0; f < count; ++f) {
            const int before = scene->state().performance().playIndex;
            frame();
            if (scene->state().performance().playIndex != before)
                clocks.push_back(scene->state().performance().playClock);
        }
        return clocks;
    }
    // The frame numbers of the strikes while `count` frames run.
    std::vector<int> strikeFrames(int count) {
        // A strike shows as a change of playIndex across one frame. The numbers count from the
        // start of this call, so only the gaps between them are meaningful.
        std::vector<int> frames;
        for (int f = 0; f < count; ++f) {
            const int before = scene->state().performance().playIndex;
            frame();
            if (scene->state().performance().playIndex != before)
                frames.push_back(f);
        }
        return frames;
    }
};

TEST_F(PassagePracticeScene, PassagesComeFromTheSegmentTextOrFourMeasures) {
    start();
    addMeasures(10);
    // One faulty piece discards the whole text, even if the others are good: "1-4,9-11" does not
    // keep 1-4 but falls back to groups of four measures. A valid text need not cover the song, as
    // "2-2" shows. The fallback's last group is named 9-12 although the song stops at measure 10.
    struct Case {
        std::string segment;
        std::vector<std::pair<int, int>> measures;
    } cases[] = {
        {"1-3,4-8,9-10", {{1, 3}, {4, 8}, {9, 10}}},
        {"2-2", {{2, 2}}},
        {"", {{1, 4}, {5, 8}, {9, 12}}},
        {"1-4,3-6", {{1, 4}, {5, 8}, {9, 12}}},   // overlapping
        {"4-1", {{1, 4}, {5, 8}, {9, 12}}},       // backwards
        {"1-4,9-11", {{1, 4}, {5, 8}, {9, 12}}},  // past the last measure
        {"1-4;5-8", {{1, 4}, {5, 8}, {9, 12}}},
        {"a-b", {{1, 4}, {5, 8}, {9, 12}}},
        {"1-4,", {{1, 4}, {5, 8}, {9, 12}}},
        {"0-4", {{1, 4}, {5, 8}, {9, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("segment \"" + c.segment + "\"");
        std::vector<Passage> passages =
            cutPassages(scene->state().performance().notes(), c.segment);
        ASSERT_EQ(passages.size(), c.measures.size());
        for (size_t i = 0; i < passages.size(); ++i) {
            EXPECT_EQ(passages[i].firstMeasure, c.measures[i].first);
            EXPECT_EQ(passages[i].lastMeasure, c.measures[i].second);
            const int firstNote = 2 * (c.measures[i].first - 1);
            EXPECT_EQ(passages[i].firstNote, firstNote);
            // endNote is one past the last note: 1-3 ends at 6, where 4-8 begins. For the group
            // 9-12 the formula gives 24, so it is held to the 20 notes there are.
            EXPECT_EQ(passages[i].endNote, std::min(20, 2 * c.measures[i].second));
            EXPECT_FLOAT_EQ(passages[i].startTime, firstNote * 0.5f);
        }
    }
    // Without notes there is nothing to cut, even if the text is well formed.
    EXPECT_TRUE(cutPassages(stage::Array::create(), "1-4").empty());
}

TEST_F(PassagePracticeScene, ALoopRepeatsItsStrikesExactlyAndTellsTheHostEachPass) {
    start();
    addMeasures(8);
    scene->setChosenSong(SongChoice::ownScore("3-4"));
    listen();
    scene->setPassageLoop(0);
    ASSERT_TRUE(scene->state().practice().isLooping());
    // Throws away the calls made so far, so that the counts below begin with the loop.
    takeCalls("");
    // Notes 4..7 start at 2.0, 2.5, 3.0 and 3.5, and the passage ends at 4.0.
    std::vector<float> clocks;
    std::vector<std::string> calls;
    // A pass lasts 2 seconds, 120 frames at 60 a second. The limit of 130 frames a pass leaves
    // some room and ends the test if the loop ever stalls.
    for (int f = 0; f < 50 * 130; ++f) {
        const int before = scene->state().performance().playIndex;
        frame();
        if (scene->state().performance().playIndex > before)  // a strike (the rewind goes back)
            clocks.push_back(scene->state().performance().playClock);
        // Calls are handed out once, so they are gathered over all frames; the count of progress
        // calls then shows when 50 passes are over.
        for (std::string& call : takeCalls("")) calls.push_back(call);
        if (std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
                return c.rfind("onPassageProgress", 0) == 0;
            }) == 50)
            break;
    }
    ASSERT_EQ(clocks.size(), 200u) << "four strikes a pass, no extra one";
    EXPECT_NEAR(clocks[0], 2.0f, 1.0f / 60);
    // The first strike may fall anywhere within a frame of 2.0, but later passes must repeat the
    // clocks of the first. A rewind that carried over part of a frame would shift them and soon
    // exceed the tolerance.
    for (size_t pass = 1; pass < 50; ++pass) {
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(clocks[4 * pass + i], clocks[i], 1e-4f) << "pass " << pass << ", strike " << i;
    }
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("playSimple", 0) == 0; }),
              200);
    // The host is told the passage's index, the number of passes and the rate. While listening
    // each pass counts.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "onPassageProgress(0, 1, 1.0)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "onPassageProgress(0, 50, 1.0)"), calls.end());

    scene->setPassageLoop(-1);
    EXPECT_FALSE(scene->state().practice().isLooping());
}

TEST_F(PassagePracticeScene, AtHalfTheRateEveryGapBetweenStrikesDoubles) {
    start();
    addMeasures(2);
    listen();
    const std::vector<int> framesAtOne = strikeFrames(300);
    // The second run needs a new scene, so that neither the clock nor the notes of the first are
    // left in it. The rate is then set before listening starts.
    stage::Director::getInstance()->end();
    start();
    addMeasures(2);
    scene->setPlaybackRate(0.5f);
    listen();
    const std::vector<int> framesAtHalf = strikeFrames(600);
    ASSERT_EQ(framesAtOne.size(), 4u);
    ASSERT_EQ(framesAtHalf.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        const int gapAtOne = framesAtOne[i] - framesAtOne[i - 1];
        const int gapAtHalf = framesAtHalf[i] - framesAtHalf[i - 1];
        // Half a second between strikes is 30 frames at full rate and 60 at half. A strike falls
        // on a whole frame, so a gap may be one frame off.
        EXPECT_NEAR(gapAtHalf, 2 * gapAtOne, 1) << "gap " << i;
    }
    // Rates outside the range are not refused but moved to its nearer end.
    scene->setPlaybackRate(9.0f);
    EXPECT_EQ(scene->state().practice().playbackRate(), PassagePractice::kMaxPlaybackRate);
    scene->setPlaybackRate(0.0f);
    EXPECT_EQ(scene->state().practice().playbackRate(), PassagePractice::kMinPlaybackRate);
}

TEST_F(PassagePracticeScene, TheTrainerRisesAfterCleanPassesOnlyAndStopsAtItsTarget) {
    start();
    addMeasures(4);
    scene->setChosenSong(SongChoice::ownScore("1-1"));  // notes 0 and 1: keys 60 and 62
    scene->showMode(SceneMode::Practice);
    // The trainer's start, step and target: it begins at 60% and may rise by 20 points at a time
    // up to 100%.
    scene->setSpeedTrainer(0.6f, 0.2f, 1.0f);
    scene->setPassageLoop(0);
    takeCalls("");
    auto playExpected = [&] {
        // Looked up at each call, because a right note moves the expected index on to the next
        // one.
        const stage::Vec2 at = segmentCentre(scene->state().performance().soundingIndex);
        touchBegin(1, at.x, at.y);
        touchEnd(1, at.x, at.y);
    };
    auto playWrong = [&] {
        const stage::Vec2 at =
            segmentCentre(scene->state().performance().soundingIndex == 0 ? 1 : 0);
        touchBegin(1, at.x, at.y);
        touchEnd(1, at.x, at.y);
    };
    struct Pass {
        bool mistake;
        // The rate after the pass: 0.6 rises to 0.8, stays there after the mistake, rises to 1.0
        // and then stays at the target. Repeated float additions are not exact, hence the
        // tolerance in the check.
        float rate;
    } passes[] = {{false, 0.8f}, {true, 0.8f}, {false, 1.0f}, {false, 1.0f}};
    std::vector<std::string> told;
    for (const Pass& p : passes) {
        // The wrong tap does not move the passage on, so two right notes are still needed to
        // finish it.
        if (p.mistake)
            playWrong();
        playExpected();
        playExpected();
        EXPECT_NEAR(scene->state().practice().playbackRate(), p.rate, 1e-5f);
        for (std::string& call : takeCalls("")) {
            if (call.rfind("showToast", 0) == 0 || call.rfind("onPassageProgress", 0) == 0)
                told.push_back(call);
        }
    }
    // A toast appears only when the rate changes, and before the progress call, which already
    // carries the new rate. The pass with the mistake is reported too, but its count stays at 1.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "showToast(\"速度 80%\")", "onPassageProgress(0, 1, 0.8)",
                        "onPassageProgress(0, 1, 0.8)", "showToast(\"速度 100%\")",
                        "onPassageProgress(0, 2, 1.0)", "onPassageProgress(0, 3, 1.0)"}));
    EXPECT_EQ(scene->state().practice().cleanPasses(), 3);
}

TEST_F(PassagePracticeScene, WhileLoopingTheExitDialogMovesBetweenPassages) {
    start();
    addMeasures(12);  // passages 1-4, 5-8, 9-12
    listen();
    // Reads the dialog's option texts from top to bottom as stored. Without a dialog the list is
    // empty, which fails the comparison instead of crashing.
    auto rows = [&] {
        auto* dialog = dynamic_cast<ExitDialog*>(scene->getChildByTag(MainPlayScene::kTagExitDialog));
        std::vector<std::string> texts;
        if (dialog == nullptr)
            return texts;
        for (stage::Ref* r : *dialog->getOptions()) texts.push_back(static_cast<stage::Label*>(r)->getString());
        return texts;
    };
    // The rows are restart, previous passage, next passage and confirm exit. The first passage has
    // no previous one and the last no next one, so those rows are left out.
    struct Case {
        int passage;
        std::vector<std::string> rows;
    } cases[] = {
        {0, {"重新开始", "下一段", "确认退出"}},
        {1, {"重新开始", "上一段", "下一段", "确认退出"}},
        {2, {"重新开始", "上一段", "确认退出"}},
    };
    for (const Case& c : cases) {
        scene->setPassageLoop(c.passage);
        // The dialog is opened again after each change of the loop, so its rows must follow the
        // passage that loops at that moment.
        scene->finishTouched(true);
        EXPECT_EQ(rows(), c.rows) << "passage " << c.passage;
    }
    // The loop stands on the last passage, index 2, from the table above. One step back gives 1,
    // and of the two steps forward the second has no effect: passages do not wrap round to the
    // first.
    scene->onSegment(ExitDialog::kPreviousSegment);
    EXPECT_EQ(scene->state().practice().loopPassage(), 1);
    scene->onSegment(ExitDialog::kNextSegment);
    scene->onSegment(ExitDialog::kNextSegment);  // past the last: stays
    EXPECT_EQ(scene->state().practice().loopPassage(), 2);
}

}  // namespace
