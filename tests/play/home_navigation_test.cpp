#include <gtest/gtest.h>

#include <algorithm>

#include "stage/director.h"
#include "stage/http_client.h"
#include "stage/label.h"
#include "tests/play/play_scene_fixture.h"

namespace {

using pipa::test::PlaySceneTest;
using HomeNavigation = PlaySceneTest;

int64_t fakeNow = 0;
int64_t fakeClock() {
    return fakeNow;
}

TEST_F(HomeNavigation, BackKeyTwiceWithinTwoSecondsClosesTheApp) {
    start();
    scene->wallClockSeconds = fakeClock;
    struct Case {
        int64_t first, second;
        bool closes;
    };
    for (const Case& c : {Case{100, 102, true}, Case{100, 103, false}}) {
        scene->lastBackKeyTime = 0;
        fakeNow = c.first;
        scene->onBackKey();
        EXPECT_EQ(takeCalls("showToast"),
                  (std::vector<std::string>{"showToast(\"再次点击返回键退出\")"}));
        fakeNow = c.second;
        scene->onBackKey();
        std::vector<std::string> calls = host->calls();
        host->clearCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "appClose()"), c.closes ? 1 : 0)
            << c.second;
        if (!c.closes) {
            EXPECT_EQ(scene->lastBackKeyTime, c.second);
        }
    }
}

TEST_F(HomeNavigation, TipsBarShowsTheFirstHomeTipUnlessInReview) {
    const std::string tips =
        R"({"home":[{"title":"新曲上线","link":"https://example.invalid/t"}]})";
    for (bool review : {false, true}) {
        host->script("getSystemConfigTips", tips);
        host->script("getIsInReview", review ? "true" : "false");
        start();
        stage::Node* bar = scene->getChildByTag(MainPlayScene::kTagTipsBar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), !review);
        auto* label = dynamic_cast<stage::Label*>(bar->getChildByTag(MainPlayScene::kTagTipsMenu)
                                                      ->getChildByTag(MainPlayScene::kTagTipsText)
                                                      ->getChildByTag(MainPlayScene::kTagTipsText));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), review ? "" : "新曲上线");
        EXPECT_EQ(scene->tipsHomeLink, review ? "" : "https://example.invalid/t");
        stage::Director::getInstance()->end();
    }
}

TEST_F(HomeNavigation, BrokenConfigurationTextsLeaveNoTipAndNoAd) {
    for (const char* text :
         {"", "not json", "[]", R"({"home":[]})", R"({"home":[3]})", R"({"home":{"a":1}})"}) {
        host->script("getSystemConfigTips", text);
        host->script("getSystemAds", text);
        start();
        EXPECT_FALSE(scene->getChildByTag(MainPlayScene::kTagTipsBar)->isVisible()) << text;
        EXPECT_EQ(scene->adLink, "") << text;
        stage::Node* menu = scene->getChildByTag(MainPlayScene::kTagAdMenu);
        EXPECT_NE(menu->getChildByTag(MainPlayScene::kTagAdButton), nullptr)
            << text << ": the default ad picture still shows";
        stage::Director::getInstance()->end();
    }
}

TEST_F(HomeNavigation, TheAdButtonIsReplacedAtEveryEntryAndLeadsToItsLink) {
    host->script("getSystemAds",
                 R"({"home":[{"link":"https://l.invalid/x","img":"https://a.invalid/ad.png"}]})");
    host->script("getIsInReview", std::vector<std::string>{"false", "false", "false", "true"});
    start();
    EXPECT_EQ(scene->adImage, "https://a.invalid/ad.png&size=400x");
    for (int entry = 0; entry < 3; ++entry) {
        scene->onExit();
        scene->onEnter();
    }
    auto count = [](stage::Node* parent, int tag) {
        return std::count_if(parent->getChildren().begin(), parent->getChildren().end(),
                             [tag](stage::Node* n) { return n->getTag() == tag; });
    };
    EXPECT_EQ(count(scene, MainPlayScene::kTagAdFrame), 1);
    stage::Node* menu = scene->getChildByTag(MainPlayScene::kTagAdMenu);
    ASSERT_EQ(count(menu, MainPlayScene::kTagAdButton), 1);
    EXPECT_EQ(scene->adImage, "") << "review mode shows the default picture";
    stage::Node* button = menu->getChildByTag(MainPlayScene::kTagAdButton);
    EXPECT_EQ(button->getBoundingBox().size, stage::Size(240, 120));
    EXPECT_EQ(button->getPosition(), stage::Vec2(17, 1280 - 17));

    host->clearCalls();
    scene->turnToAd();
    auto calls = host->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "onUmengEvent(\"HomeAD\", \"\")"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "transToShortLink(\"https://l.invalid/x\")"),
              calls.end());
    stage::HttpClient::destroyInstance();
}

}  // namespace
