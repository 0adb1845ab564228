/*
 * Dims the scene and shows a panel with a message and a fainter tip below it, claiming each touch
 * that reaches the layer. The blocking starts in init, the pictures come with show, and
 * updateContent then rewrites the message through contentLabel. Nothing here takes the layer down
 * again.
 */
#include "core/ui/loading_layer2.h"

#include "core/ui/dialog_look.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/sprite.h"

LoadingLayer2* LoadingLayer2::create() {
    return stage::createWithInit<LoadingLayer2>();
}

bool LoadingLayer2::init() {
    if (!stage::Layer::init())
        return false;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](stage::Touch*) { return true; };
    stage::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, this);
    return true;
}

void LoadingLayer2::show(const std::string& tip) {
    const stage::Size win = stage::Director::getInstance()->getWinSize();
    if (auto* dim = stage::LayerColor::create(dialog_look::kDimColour))
        addChild(dim);

    stage::Sprite* panel = stage::Sprite::create("bg_pop.png");
    // Without the panel there is no message or tip: contentLabel stays null and updateContent does
    // nothing, while the dimming and the touch blocking remain.
    if (panel == nullptr)
        return;
    panel->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(panel, 1);
    const stage::Size box = panel->getContentSize();

    contentLabel = stage::Label::createWithSystemFont("歌曲加载中\n请稍候...", "Arial", 32);
    if (contentLabel != nullptr) {
        contentLabel->setHorizontalAlignment(stage::TextHAlignment::Center);
        contentLabel->setTextColor(dialog_look::kTextColour);
        // Both labels are children of the panel, so their positions count from its corner, not the
        // window's: a 500 x 300 panel puts the message at (250, 150).
        contentLabel->setPosition(box.width * 0.5f, box.height * 0.5f);
        panel->addChild(contentLabel);
    }

    stage::Label* tipLabel = stage::Label::createWithSystemFont(
        tip, "Arial", 24, stage::Size(440, 24), stage::TextHAlignment::Center,
        stage::TextVAlignment::Center);
    if (tipLabel != nullptr) {
        tipLabel->setPosition(box.width * 0.5f, 85);
        tipLabel->setTextColor(dialog_look::kTextColour);
        tipLabel->setOpacity(128);
        panel->addChild(tipLabel);
    }
}

void LoadingLayer2::updateContent(const std::string& text) {
    if (contentLabel != nullptr)
        contentLabel->setString(text);
}
