// The badge that tells the learner a passage is looping: its number and the
// playing rate, beside the exit button, so a loop is never silent on screen.
#include <cmath>
#include <cstdio>

#include "core/ui/dialog_look.h"
#include "core/play/main_play_scene.h"
#include "stage/keep_inside.h"
#include "stage/label.h"
#include "stage/layer_color.h"

namespace {

constexpr int kBadgeBackground = 1;
constexpr int kBadgeText = 2;
constexpr float kFontSize = 26;
constexpr float kPaddingX = 12;
constexpr float kPaddingY = 6;
constexpr float kGap = 8;     // between the button and the badge
constexpr float kMargin = 4;  // from the visible screen's edges

stage::Node* firstChild(const stage::Node* node) {
    return node != nullptr && !node->getChildren().empty() ? node->getChildren().front() : nullptr;
}

}  // namespace

stage::Node* MainPlayScene::visibleExitButton() const {
    // The exit item comes first in the play menu and is the practice-exit menu's only one.
    if (performance_.mode == SceneMode::Listening)
        return firstChild(getChildByTag(kTagPlayMenu));
    if (performance_.mode == SceneMode::Practice) {
        stage::Node* layer = mainLayer();
        return firstChild(layer != nullptr ? layer->getChildByTag(kTagPracticeExitMenu) : nullptr);
    }
    return nullptr;
}

void MainPlayScene::refreshPassageBadge() {
    stage::Node* badge = getChildByTag(kTagPassageBadge);
    stage::Node* button = practice_.isLooping() ? visibleExitButton() : nullptr;
    if (button == nullptr) {
        if (badge != nullptr)
            badge->setVisible(false);
        return;
    }
    if (badge == nullptr) {
        badge = stage::Node::create();
        stage::LayerColor* background = stage::LayerColor::create(dialog_look::kDimColour, 0, 0);
        stage::Label* label = stage::Label::createWithSystemFont("", "Arial", kFontSize);
        if (badge == nullptr || background == nullptr || label == nullptr)
            return;
        label->setTextColor(dialog_look::kTextColour);
        label->setAnchorPoint(stage::Vec2(0, 0));
        label->setPosition(kPaddingX, kPaddingY);
        badge->addChild(background, 0, kBadgeBackground);
        badge->addChild(label, 1, kBadgeText);
        addChild(badge, kTagPassageBadge, kTagPassageBadge);
    }
    auto* label = static_cast<stage::Label*>(badge->getChildByTag(kBadgeText));
    char text[64];
    std::snprintf(text, sizeof text, "第%d段 · 速度 %d%%", practice_.loopPassage() + 1,
                  static_cast<int>(std::lround(practice_.playbackRate() * 100.0f)));
    label->setString(text);
    const stage::Size textSize = label->getContentSize();
    const stage::Size size(textSize.width + 2 * kPaddingX, textSize.height + 2 * kPaddingY);
    badge->setContentSize(size);
    badge->getChildByTag(kBadgeBackground)->setContentSize(size);

    // Left-aligned with the button, on its side towards the middle of the
    // screen, and kept inside the visible screen between the unsafe edges.
    const stage::Rect box = stage::worldBoundingBox(button);
    const bool buttonLow = box.getMidY() < visibleOrigin.y + visibleSize.height / 2;
    badge->setPosition(box.getMinX(), buttonLow ? box.getMaxY() + kGap
                                                : box.getMinY() - kGap - size.height);
    stage::keepInside(badge, stage::Rect(visibleOrigin.x + kMargin,
                                         visibleOrigin.y + edgeTB + kMargin,
                                         visibleSize.width - 2 * kMargin,
                                         visibleSize.height - 2 * (edgeTB + kMargin)));
    badge->setVisible(true);
}
