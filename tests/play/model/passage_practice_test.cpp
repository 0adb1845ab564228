// Passage practice's rules as tables: the loop, the rate and the trainer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/play/model/passage_practice.h"
#include "core/score/song_book.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"

namespace {

// One note per measure, a second long each.
class PassagePracticeModel : public ::testing::Test {
protected:
    void SetUp() override {
        notes = stage::Array::create();
        // The array comes from create() autoreleased, so the fixture takes its own reference to
        // keep it through the test.
        notes->retain();
        for (int m = 1; m <= 8; ++m) {
            SongBook* note = SongBook::initWithID(m, 0, 60 + m, 1, 120, 0, 0);
            note->measure = m;
            note->startTime = static_cast<float>(m - 1);
            // Measure 3, for example, sits at index 2 and sounds from 2.0 to 2.5 s.
            note->endTime = static_cast<float>(m) - 0.5f;
            notes->addObject(note);
        }
    }
    // The fixture's reference goes first, then the drain frees what was only waiting in the pool,
    // so nothing carries over to the next test.
    void TearDown() override {
        notes->release();
        stage::AutoreleasePool::getInstance().drain();
    }
    stage::Array* notes = nullptr;
};

TEST_F(PassagePracticeModel, RatesAreHeldInTheirRange) {
    // Finite rates are clamped to 0.25 and 1.5, but NAN and INFINITY fall back to 1.0 instead of
    // the nearest bound.
    const struct {
        float given, kept;
    } cases[] = {{1.0f, 1.0f}, {0.1f, 0.25f}, {9.0f, 1.5f}, {NAN, 1.0f}, {INFINITY, 1.0f},
                 {-1.0f, 0.25f}, {0.8f, 0.8f}};
    for (const auto& c : cases) {
        PassagePractice practice;
        practice.setRate(c.given);
        EXPECT_EQ(practice.playbackRate(), c.kept) << c.given;
    }
}

TEST_F(PassagePracticeModel, ALoopIsAPassageOrTheWholeSong) {
    // playEnd is one past the last note: "3-5" plays indices 2 to 4 and ends at 5. The unreadable
    // "bad" falls back to passages of four measures, so passage 1 covers indices 4 to 7. Without a
    // loop the end is the full count, 8.
    const struct {
        std::string segment;
        int passage;
        bool loops;
        int firstNote, playEnd;
    } cases[] = {{"", 0, true, 0, 4},        {"", 1, true, 4, 8},   {"", 2, false, 0, 8},
                 {"", -1, false, 0, 8},      {"3-5", 0, true, 2, 5}, {"1-2,3-8", 1, true, 2, 8},
                 {"bad", 1, true, 4, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segment + " " + std::to_string(c.passage));
        PassagePractice practice;
        EXPECT_EQ(practice.setLoop(notes, c.segment, c.passage), c.loops);
        EXPECT_EQ(practice.isLooping(), c.loops);
        EXPECT_EQ(practice.playEnd(static_cast<int>(notes->count())), c.playEnd);
        if (c.loops) {
            EXPECT_EQ(practice.loop().firstNote, c.firstNote);
        }
    }
}

TEST_F(PassagePracticeModel, TheTrainerRaisesTheRateAfterCleanPracticePassesUpToItsTarget) {
    PassagePractice practice;
    ASSERT_TRUE(practice.setTrainer(0.2f, 1.0f));
    practice.setRate(0.6f);
    practice.setLoop(notes, "", 0);
    // The first clean pass lifts 0.6 to 0.8. A mistake or a listening pass leaves the rate alone,
    // the next clean pass reaches the target 1.0, and the last cannot go beyond it. The mistake
    // counts against its own pass only. Practice passes report the clean count, so passes 1, 4 and
    // 5 make 3 clean out of 5.
    const struct {
        bool practising, mistake;
        int passes;
        bool rose;
        float rate;
    } passes[] = {{true, false, 1, true, 0.8f},  {true, true, 1, false, 0.8f},
                  {false, false, 3, false, 0.8f}, {true, false, 2, true, 1.0f},
                  {true, false, 3, false, 1.0f}};  // a listening pass counts all passes
    for (const auto& p : passes) {
        if (p.mistake)
            practice.markMistake();
        const PassagePractice::PassEnd end = practice.passDone(p.practising);
        EXPECT_EQ(end.passage, 0);
        EXPECT_EQ(end.passes, p.passes);
        EXPECT_EQ(end.rateRose, p.rose);
        EXPECT_NEAR(end.rate, p.rate, 1e-6f);
    }
    EXPECT_EQ(practice.passesDone(), 5);
    EXPECT_EQ(practice.cleanPasses(), 3);
}

TEST_F(PassagePracticeModel, ATrainerWithoutAPositiveStepIsOff) {
    // NAN is refused as well, and even a clean practice pass then leaves the rate where it was.
    for (float step : {0.0f, -0.1f, NAN}) {
        PassagePractice practice;
        EXPECT_FALSE(practice.setTrainer(step, 1.5f));
        practice.setLoop(notes, "", 0);
        EXPECT_FALSE(practice.passDone(true).rateRose);
    }
}

}  // namespace
