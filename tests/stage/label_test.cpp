/*
 * Checks how text labels measure, wrap, draw and get listed. The layout tests only create labels
 * and read their sizes and line counts. The test of odd texts also renders them, because a text
 * that measures well may still fail when its glyphs are drawn. The listing test runs a scene,
 * since visibleLabelTexts() takes no scene argument, and teardown ends the director so that no
 * scene reaches the next test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/snapshot.h"

namespace {

class Labels : public ::testing::Test {
protected:
    void TearDown() override {
        stage::Director::getInstance()->end();
        stage::AutoreleasePool::getInstance().drain();
    }
    // The default zero size lets the label follow its text. A width with zero height wraps the
    // text at that width, and two non-zero values fix the box.
    static stage::Label* make(const std::string& text, stage::Size dims = stage::Size()) {
        return stage::Label::createWithSystemFont(text, "Arial", 24, dims);
    }
};

TEST_F(Labels, SizeFollowsTextUnlessDimensionsFixIt) {
    stage::Label* one = make("加载中 0%");
    stage::Label* two = make("歌曲加载中\n请稍候...");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_GT(one->getContentSize().width, 24 * 3);
    EXPECT_NEAR(two->getContentSize().height, 2 * one->getContentSize().height, 1.0);
    EXPECT_EQ(two->getStringNumLines(), 2u);
    stage::Label* boxed = make("x", stage::Size(440, 24));
    EXPECT_EQ(boxed->getContentSize(), stage::Size(440, 24));
    boxed->setString("重新开始");
    EXPECT_EQ(boxed->getString(), "重新开始");
    EXPECT_EQ(boxed->getContentSize(), stage::Size(440, 24));
    // Dimensions set later also replace the measured size.
    one->setDimensions(382, 28);
    EXPECT_EQ(one->getContentSize(), stage::Size(382, 28));
    EXPECT_EQ(one->getAnchorPoint(), stage::Vec2(0.5f, 0.5f));
}

TEST_F(Labels, WidthWrapsBetweenWordsAndChineseCharacters) {
    stage::Label* words = make("one two three four five six", stage::Size(120, 0));
    stage::Label* chinese = make("是否退出歌曲练习是否退出歌曲练习", stage::Size(120, 0));
    for (stage::Label* l : {words, chinese}) {
        EXPECT_GT(l->getStringNumLines(), 1u);
        // The width stays the requested 120, even when no line fills it exactly.
        EXPECT_EQ(l->getContentSize().width, 120);
    }
    stage::Label* unwrapped = make("one two three four five six");
    EXPECT_EQ(unwrapped->getStringNumLines(), 1u);
}

TEST_F(Labels, EmptyHugeAndMalformedTextsWork) {
    stage::Label* empty = make("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), stage::Size(0, 0));
    std::string huge;
    // Ten thousand letters without a space, so the wrapped label has to break inside a word.
    for (int i = 0; i < 10000; ++i) huge += static_cast<char>('a' + i % 26);
    stage::Label* line = make(huge);
    stage::Label* wrapped = make(huge, stage::Size(300, 0));
    // The length 8 covers seven bytes and the literal's closing zero. 0xff never occurs in UTF-8,
    // 0xc3 lacks its second byte because a bracket follows, and the last two bytes begin a
    // three-byte character that never ends.
    stage::Label* broken = make(std::string("ok\xff\xc3(\xe4\xb8", 8));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(wrapped, nullptr);
    ASSERT_NE(broken, nullptr);
    EXPECT_GT(line->getContentSize().width, 10000 * 5);
    EXPECT_GT(wrapped->getStringNumLines(), 100u);
    // A negative font size still yields a label, one that takes no room.
    stage::Label* nosize = stage::Label::createWithSystemFont("x", "Arial", -3);
    ASSERT_NE(nosize, nullptr);
    EXPECT_EQ(nosize->getContentSize(), stage::Size(0, 0));
    // Digits at the tips' size and a huge one: some glyph edges have no width.
    stage::Label* digits = stage::Label::createWithSystemFont("0123456789", "Arial", 24);
    stage::Label* bigDigit = stage::Label::createWithSystemFont("0", "Arial", 306.5f);
    ASSERT_NE(digits, nullptr);
    ASSERT_NE(bigDigit, nullptr);

    auto* director = stage::Director::getInstance();
    director->setFrameSize(720, 1280);
    director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
    stage::Scene* scene = stage::Scene::create();
    for (stage::Label* l : {empty, line, wrapped, broken, nosize, digits, bigDigit}) {
        // All labels are centred on the same point, so the unwrapped line runs far past both sides
        // of the frame and has to be clipped.
        l->setPosition(360, 640);
        scene->addChild(l);
    }
    stage::Renderer r = stage::Renderer::forDirector();
    r.render(scene);
    int inked = 0;
    // Counts the pixels with any alpha, to show that the odd labels did not keep the others from
    // being drawn.
    for (size_t i = 3; i < r.pixels().size(); i += 4) inked += r.pixels()[i] != 0;
    EXPECT_GT(inked, 1000);
}

TEST_F(Labels, VisibleTextsFollowDrawOrderAndSkipHiddenOnes) {
    stage::Scene* scene = stage::Scene::create();
    stage::LayerColor* dialog = stage::LayerColor::create(stage::Color4B(0, 0, 0, 190));
    scene->addChild(dialog, 3000);
    dialog->addChild(make("确认退出"), 2);
    dialog->addChild(make("重新开始"), 1);
    stage::Label* hiddenParent = make("under a hidden label");
    stage::Label* child = make("child");
    hiddenParent->addChild(child);
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent, 5);
    scene->addChild(make(""), 1);
    scene->addChild(make("加载中 99%"), 233);
    stage::Director::getInstance()->runWithScene(scene);
    // Z-order counts among siblings: the empty label at 1, the hidden one at 5 left out together
    // with its child, the loading text at 233, then the dialog at 3000 with its children at 1 and
    // 2. An empty text is still listed.
    EXPECT_EQ(stage::visibleLabelTexts(),
              (std::vector<std::string>{"", "加载中 99%", "重新开始", "确认退出"}));
}

}  // namespace
