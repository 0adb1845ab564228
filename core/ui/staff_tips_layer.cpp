/*
 * Runs a short sequence around one flag: init puts up the guide and starts a timed action,
 * addExitTips sets exitTipsShown, and onTouchBegan reads it to choose between swallowing a touch
 * and closing the layer. init clears the delegate, so setDelegate belongs after create().
 */
#include "core/ui/staff_tips_layer.h"

#include "stage/action.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/sprite.h"

StaffTipsLayer* StaffTipsLayer::create() {
    return stage::createWithInit<StaffTipsLayer>();
}

bool StaffTipsLayer::init() {
    if (!stage::Layer::init())
        return false;
    delegate = nullptr;
    exitTipsShown = false;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](stage::Touch* touch) { return onTouchBegan(touch); };
    stage::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, this);
    addUI();
    return true;
}

void StaffTipsLayer::addUI() {
    const stage::Size win = stage::Director::getInstance()->getWinSize();
    if (stage::Sprite* guide = stage::Sprite::create("staff_guide.png")) {
        guide->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(guide);
    }
    runAction(stage::Sequence::create(
        {stage::DelayTime::create(kHintDelay),
         stage::CallFuncN::create([this](stage::Node* sender) { addExitTips(sender); })}));
}

void StaffTipsLayer::addExitTips(stage::Ref*) {
    const stage::Size win = stage::Director::getInstance()->getWinSize();
    if (stage::Sprite* hint = stage::Sprite::create("staff_guide_tip.png")) {
        hint->setAnchorPoint(stage::Vec2(0.5f, 1.0f));
        hint->setPosition(win.width * 0.5f, win.height - 46);
        addChild(hint);
    }
    // Set even if the hint picture is missing; otherwise no touch could ever close the guide.
    exitTipsShown = true;
}

bool StaffTipsLayer::onTouchBegan(stage::Touch*) {
    if (!exitTipsShown)
        return true;
    // Keep this layer alive until the handler returns: removing it releases it.
    retain();
    // The delegate hears of the closing while the layer still has its parent; without a delegate
    // the layer closes all the same.
    if (delegate != nullptr)
        delegate->onStaffTipsClosed();
    removeFromParent();
    release();
    return true;
}
