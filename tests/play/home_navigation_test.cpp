/*
 * Checks how the play scene opens the host's pages, reacts to the back key, shows tips and ads,
 * and steps down through its exit dialog. A scripted host supplies answers by call name and
 * records the calls made to it, so a test scripts the answers, starts the scene, acts and then
 * compares the record. Answers read on entry must be scripted before the scene starts. Loops that
 * need a fresh scene end the director at the bottom of each pass. The dialog tests tap screen
 * positions and let a frame run before looking at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/ui/exit_dialog.h"
#include "stage/director.h"
#include "stage/http_client.h"
#include "stage/label.h"
#include "stage/menu_item.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using HomeNavigationScene = PlaySceneTest;

// Seconds, as the back key sees them. A plain function cannot capture, so the tests move time
// through this global.
int64_t fakeNow = 0;
int64_t fakeClock() {
    return fakeNow;
}

TEST_F(HomeNavigationScene, BackKeyTwiceWithinTwoSecondsClosesTheApp) {
    start();
    scene->homeNavigation().setWallClock(fakeClock);
    struct Case {
        int64_t first, second;
        bool closes;
    };
    // Two seconds apart still counts: 102 - 100 = 2 closes the app, while 103 - 100 = 3 does not.
    for (const Case& c : {Case{100, 102, true}, Case{100, 103, false}}) {
        scene->homeNavigation().setWallClock(fakeClock);  // the back key's window starts afresh
        fakeNow = c.first;
        scene->homeNavigation().onBackKey();
        EXPECT_EQ(takeCalls("showToast"),
                  (std::vector<std::string>{"showToast(\"再次点击返回键退出\")"}));
        fakeNow = c.second;
        scene->homeNavigation().onBackKey();
        // Copied before the record is cleared, since the next case must start with none of this
        // one's calls.
        std::vector<std::string> calls = host->calls();
        host->clearCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "appClose()"), c.closes ? 1 : 0)
            << c.second;
        // A press that comes too late becomes the first of a new pair, so the stored time moves
        // from 100 to 103.
        if (!c.closes) {
            EXPECT_EQ(scene->state().lastBackKeyTime(), c.second);
        }
    }
}

TEST_F(HomeNavigationScene, TipsBarShowsTheFirstHomeTipUnlessInReview) {
    const std::string tips =
        R"({"home":[{"title":"新曲上线","link":"https://example.invalid/t"}]})";
    for (bool review : {false, true}) {
        host->script("getSystemConfigTips", tips);
        host->script("getIsInReview", review ? "true" : "false");
        start();
        stage::Node* bar = scene->getChildByTag(MainPlayScene::kTagTipsBar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), !review);
        // The label sits inside a node that carries the same tag, hence two lookups of it after
        // the menu.
        auto* label = dynamic_cast<stage::Label*>(bar->getChildByTag(MainPlayScene::kTagTipsMenu)
                                                      ->getChildByTag(MainPlayScene::kTagTipsText)
                                                      ->getChildByTag(MainPlayScene::kTagTipsText));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), review ? "" : "新曲上线");
        EXPECT_EQ(scene->state().tipsHomeLink(), review ? "" : "https://example.invalid/t");
        // Ends this scene so that the next pass starts its own with the changed answers.
        stage::Director::getInstance()->end();
    }
}

TEST_F(HomeNavigationScene, BrokenConfigurationTextsLeaveNoTipAndNoAd) {
    // Among these are text that is no JSON, an array where an object belongs, an empty list, a
    // number as an entry and an object in place of the list. Each goes to tips and ads alike.
    for (const char* text :
         {"", "not json", "[]", R"({"home":[]})", R"({"home":[3]})", R"({"home":{"a":1}})"}) {
        host->script("getSystemConfigTips", text);
        host->script("getSystemAds", text);
        start();
        EXPECT_FALSE(scene->getChildByTag(MainPlayScene::kTagTipsBar)->isVisible()) << text;
        EXPECT_EQ(scene->state().adLink(), "") << text;
        stage::Node* menu = scene->getChildByTag(MainPlayScene::kTagAdMenu);
        EXPECT_NE(menu->getChildByTag(MainPlayScene::kTagAdButton), nullptr)
            << text << ": the default ad picture still shows";
        stage::Director::getInstance()->end();
    }
}

TEST_F(HomeNavigationScene, TheAdButtonIsReplacedAtEveryEntryAndDoesNothingInReview) {
    host->script("getSystemAds",
                 R"({"home":[{"link":"https://l.invalid/x","img":"https://a.invalid/ad.png"}]})");
    // One answer per entry: the start takes the first and the three re-entries the rest, so only
    // the last entry is in review.
    host->script("getIsInReview", std::vector<std::string>{"false", "false", "false", "true"});
    start();
    // The picture address is kept with a size suffix added to the one the host gave.
    EXPECT_EQ(scene->state().adImage(), "https://a.invalid/ad.png&size=400x");
    for (int entry = 0; entry < 3; ++entry) {
        scene->onExit();
        scene->onEnter();
    }
    auto count = [](stage::Node* parent, int tag) {
        // getChildByTag returns a single node and would hide a leftover twin, so the children are
        // counted.
        return std::count_if(parent->getChildren().begin(), parent->getChildren().end(),
                             [tag](stage::Node* n) { return n->getTag() == tag; });
    };
    EXPECT_EQ(count(scene, MainPlayScene::kTagAdFrame), 1);
    stage::Node* menu = scene->getChildByTag(MainPlayScene::kTagAdMenu);
    ASSERT_EQ(count(menu, MainPlayScene::kTagAdButton), 1);
    EXPECT_EQ(scene->state().adImage(), "") << "review mode shows the default picture";
    stage::Node* button = menu->getChildByTag(MainPlayScene::kTagAdButton);
    EXPECT_EQ(button->getBoundingBox().size, stage::Size(240, 120));
    EXPECT_EQ(button->getPosition(), stage::Vec2(17, 960 - 40 - 17));  // under the video button

    // The learner's tap on the ad: nothing at all in review mode, its link otherwise.
    const stage::Rect box = button->getBoundingBox();
    // The box is in the menu's space, while touches are given in world space.
    const stage::Vec2 centre = menu->convertToWorldSpace(stage::Vec2(box.getMidX(), box.getMidY()));
    // Review is asked again at the tap, not remembered from the entry, so the answer can change
    // here without a new entry. The link is still held although the last entry left no picture
    // address, and the second pass opens it.
    for (bool review : {true, false}) {
        SCOPED_TRACE(review ? "in review" : "not in review");
        host->script("getIsInReview", review ? "true" : "false");
        host->clearCalls();
        touchBegin(3, centre.x, centre.y);
        touchEnd(3, centre.x, centre.y);
        const std::vector<std::string> expected =
            review ? std::vector<std::string>{"getIsInReview()"}
                   : std::vector<std::string>{"getIsInReview()", "pauseSoundAll()",
                                              R"(onUmengEvent("HomeAD", ""))",
                                              R"(transToShortLink("https://l.invalid/x"))"};
        EXPECT_EQ(host->calls(), expected);
    }
    // The client is a singleton and would otherwise live on into the next test.
    stage::HttpClient::destroyInstance();
}

// Each page of the host the scene opens: whether the operation stops a running
// demonstration, the host calls in their order (sounds paused, the event, the
// page) and whether the screen is switched to the scene's mode afterwards.
TEST_F(HomeNavigationScene, EachOperationOpensItsPageWithItsEventAndItsPauseRule) {
    struct Case {
        const char* name;
        // A pointer to member function lets one loop run each operation through std::invoke.
        void (HomeNavigation::*operation)();
        std::string adLink;
        bool review;
        bool stopsTheDemonstration;
        bool changesUI;
        std::string calls;  // the host calls in their order, joined by " | "
    };
    // Opening the shop pauses the sounds yet leaves the demonstration running. An ad without a
    // link still stops the demonstration and sends its event but opens no page. In review the ad
    // ends after the question, with nothing paused or stopped.
    const Case cases[] = {
        {"shop", &HomeNavigation::turnToShop, "", false, false, false,
         R"(pauseSoundAll() | onUmengEvent("HomeStore", "") | transToShop())"},
        {"song library", &HomeNavigation::turnToSongList, "", false, true, true,
         R"(pauseSoundAll() | onUmengEvent("HomeLibrary", "") | transToSongLib())"},
        {"videos", &HomeNavigation::turnToVideo, "", false, true, false,
         R"(pauseSoundAll() | onUmengEvent("HomeVideo", "") | transToSolmira(0))"},
        {"settings", &HomeNavigation::turnToSetting, "", false, true, false,
         R"(pauseSoundAll() | onUmengEvent("HomeSetting", "") | transToSetting())"},
        {"publishing", &HomeNavigation::turnToPublish, "", false, true, false,
         R"(pauseSoundAll() | onUmengEvent("HomePublish", "") | transToKestoPublish())"},
        {"works", &HomeNavigation::turnToContent, "", false, true, false,
         R"(pauseSoundAll() | onUmengEvent("HomeOpus", "") | transToSolmira(2))"},
        {"ad", &HomeNavigation::turnToAd, "https://l.invalid/x", false, true, false,
         R"(getIsInReview() | pauseSoundAll() | onUmengEvent("HomeAD", "") | )"
         R"(transToShortLink("https://l.invalid/x"))"},
        {"ad without a link", &HomeNavigation::turnToAd, "", false, true, false,
         R"(getIsInReview() | pauseSoundAll() | onUmengEvent("HomeAD", ""))"},
        {"ad in review", &HomeNavigation::turnToAd, "https://l.invalid/x", true, false, false,
         "getIsInReview()"},
    };
    auto joined = [](const std::vector<std::string>& calls) {
        std::string text;
        for (const std::string& call : calls) text += (text.empty() ? "" : " | ") + call;
        return text;
    };
    start();
    addNote(60, 0.0f, 0.5f);
    // The note at 4 s keeps the demonstration going, so that a stop can only come from the
    // operation.
    addNote(62, 4.0f, 0.5f);
    stage::Node* homeMenu = scene->getChildByTag(MainPlayScene::kTagMainLayer)
                                ->getChildByTag(MainPlayScene::kTagHomeMenu);
    ASSERT_NE(homeMenu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew for each case, because the case before may have stopped the demonstration.
        listen();
        frame();
        ASSERT_TRUE(scene->state().performance().isAutoPlaying);
        scene->homeNavigation().setAdLink(c.adLink);
        host->script("getIsInReview", c.review ? "true" : "false");
        // Listening hides the home menu: shown, it tells whether the screen was switched.
        homeMenu->setVisible(true);
        // Drops the calls made by listening, so that the comparison sees the operation's alone.
        host->clearCalls();

        std::invoke(c.operation, scene->homeNavigation());
        EXPECT_EQ(joined(host->calls()), c.calls);
        EXPECT_EQ(scene->state().performance().isAutoPlaying, !c.stopsTheDemonstration);
        // The flag alone would not show a timer left scheduled, so both have to agree.
        EXPECT_EQ(scene->isScheduled("onTimer"), !c.stopsTheDemonstration);
        // Of these cases only the song library switches the screen, and the mode it goes to hides
        // the home menu again.
        EXPECT_EQ(homeMenu->isVisible(), !c.changesUI);
    }
}

// The scene's own way to end the engine's main loop: at the next frame, so that
// the handler asking for it is not freed while it runs.
TEST_F(HomeNavigationScene, MenuCloseCallbackEndsTheMainLoopAtTheNextFrame) {
    start();
    stage::Director* director = stage::Director::getInstance();
    scene->homeNavigation().menuCloseCallback(nullptr);
    // Still running and still current right after the call: the end has only been requested.
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_EQ(currentPlayScene, scene);
    frame();
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(currentPlayScene, nullptr);
    // The scene went with the main loop, so the fixture's pointer is dropped before anything can
    // use it again.
    scene = nullptr;
    frames(3);  // nothing is left to run
    EXPECT_TRUE(host->calls().empty());
}

// Every label text under a node, depth first.
std::vector<std::string> textsUnder(stage::Node* root) {
    // A node's own text comes before those of its children. The root must not be null, as its
    // children are read without a check.
    std::vector<std::string> texts;
    if (auto* label = dynamic_cast<stage::Label*>(root))
        texts.push_back(label->getString());
    for (stage::Node* child : root->getChildren()) {
        // The returned vector lives until the inner loop ends, so its strings can be moved out
        // instead of copied.
        for (std::string& t : textsUnder(child)) texts.push_back(std::move(t));
    }
    return texts;
}

// The dialog's buttons, where the learner taps them (centre of a 720 x 1280 screen).
const stage::Vec2 kDialogExit(360 - 104, 640 - 88);
// 640 - 88 = 552 puts both buttons on one row, exit at x = 256 and restart at x = 476.
const stage::Vec2 kDialogRestart(360 + 116, 640 - 88);

// Keeps no dialog pointer: each helper looks the dialog up afresh, since a tap or a second back
// key can remove or replace it.
class ExitFlow : public PlaySceneTest {
protected:
    ExitDialog* dialog() {
        return dynamic_cast<ExitDialog*>(scene->getChildByTag(MainPlayScene::kTagExitDialog));
    }
    // Counts by tag, so an older dialog left beside the new one would show as 2.
    int dialogs() {
        int n = 0;
        for (stage::Node* child : scene->getChildren())
            n += child->getTag() == MainPlayScene::kTagExitDialog;
        return n;
    }
    // One frame runs after the release, so the checks see the scene after its next update.
    void tap(const stage::Vec2& at) {
        touchBegin(9, at.x, at.y);
        touchEnd(9, at.x, at.y);
        frame();
    }
    // Needs an open dialog, because the text walk reads its root unchecked; the tests assert that
    // first.
    bool hasTitle(const std::string& title) {
        std::vector<std::string> texts = textsUnder(dialog());
        return std::find(texts.begin(), texts.end(), title) != texts.end();
    }
};

TEST_F(ExitFlow, TheBackKeyOpensOneDialogTitledByTheModeAndConfirmingStepsDownOneMode) {
    // The course id decides which end the host is told: 0 gives onSongLibPlayEnd, 5 gives
    // onBoutiqueCourseEnd.
    for (int64_t course : {0, 5}) {
        SCOPED_TRACE(course);
        start();
        SongChoice chosen;
        chosen.courseId = course;
        scene->setChosenSong(chosen);
        addNote(60, 0.0f, 0.5f);
        addNote(62, 4.0f, 0.5f);
        scene->showMode(SceneMode::Practice);
        scene->startPractice();
        scene->homeNavigation().onBackKey();
        scene->homeNavigation().onBackKey();  // an older dialog gives way to the new one
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialogs(), 1);
        EXPECT_EQ(dialog()->getDelegate(), scene);
        EXPECT_TRUE(hasTitle("是否退出歌曲练习？"));
        // Leaving practice goes to listening, not straight home, and rewinds: the clock returns to
        // -1, one second before the first note, and the index to 0.
        tap(kDialogExit);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(scene->state().performance().mode, SceneMode::Listening);
        EXPECT_FALSE(scene->state().performance().isAutoPlaying);
        EXPECT_EQ(scene->state().performance().playClock, -1.0f);
        EXPECT_EQ(scene->state().performance().playIndex, 0);

        // Cleared so that the notices below can come only from the step to home.
        host->clearCalls();
        scene->homeNavigation().onBackKey();
        ASSERT_NE(dialog(), nullptr);
        EXPECT_TRUE(hasTitle("是否退出歌曲欣赏？"));
        tap(kDialogExit);
        EXPECT_EQ(scene->state().performance().mode, SceneMode::Home);
        // The host's recommendation is withdrawn, then the song view's end told once.
        const std::vector<std::string> notices = {
            "cancelSimpleRecommendPW()",
            course == 0 ? "onSongLibPlayEnd()" : "onBoutiqueCourseEnd()"};
        EXPECT_EQ(
            callsNamed({"cancelSimpleRecommendPW", "onSongLibPlayEnd", "onBoutiqueCourseEnd"}),
            notices);
        stage::Director::getInstance()->end();
    }
}

TEST_F(ExitFlow, RestartPlaysFromTheFirstNoteAndTheEndOfTheSongOffersNoClose) {
    start();
    addNote(57, 0.0f, 0.2f);
    addNote(59, 0.3f, 0.2f);
    listen();
    // 180 frames at 60 a second carry the clock from -1 to about 2 s, while the last note ends at
    // 0.5 s.
    frames(180);  // past the last note: the dialog opens without its close button
    ASSERT_NE(dialog(), nullptr);
    int items = 0;
    // Walks the dialog's tree with an explicit stack; the order does not matter, since items are
    // only counted.
    std::vector<stage::Node*> todo{dialog()};
    while (!todo.empty()) {
        stage::Node* n = todo.back();
        todo.pop_back();
        items += dynamic_cast<stage::MenuItem*>(n) != nullptr;
        for (stage::Node* child : n->getChildren()) todo.push_back(child);
    }
    EXPECT_EQ(items, 2) << "restart and exit only";
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
    scene->onCloseDialog();  // after the last note nothing is left to resume
    EXPECT_FALSE(scene->state().performance().isAutoPlaying);
    EXPECT_FALSE(scene->isScheduled("onTimer"));

    tap(kDialogRestart);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(scene->state().performance().isAutoPlaying);
    EXPECT_EQ(scene->state().performance().mode, SceneMode::Listening);
    takeCalls("");
    // 70 frames are about 1.17 s, so the clock reaches some 0.17 s: past the note at 0 and before
    // the one at 0.3.
    frames(70);  // the clock starts a second before the first note
    EXPECT_GE(scene->state().performance().playIndex, 1);
    EXPECT_FALSE(takeCalls("playSimple").empty()) << "the first note is struck again";
}

}  // namespace
