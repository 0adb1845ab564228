#pragma once

#include "stage/scene.h"

namespace stage {
class Ref;
class Touch;
}  // namespace stage

// Hears that the learner closed the score guide.
class StaffTipsLayerDelegate {
public:
    virtual void onStaffTipsClosed() = 0;

protected:
    ~StaffTipsLayerDelegate() = default;
};

// The guide to the score view: a guide picture, after a second a hint that a
// touch closes it. Modal: it takes every touch while shown, and the touches of
// the first second do nothing, so a tap meant for what was below does not
// dismiss the guide unread.
class StaffTipsLayer : public stage::Layer {
public:
    static constexpr float kHintDelay = 1.0f;

    static StaffTipsLayer* create();
    bool init() override;

    virtual void addUI();
    virtual void addExitTips(stage::Ref* sender);
    void setDelegate(StaffTipsLayerDelegate* delegate) { this->delegate = delegate; }
    bool isExitTipsShown() const { return exitTipsShown; }

private:
    bool onTouchBegan(stage::Touch* touch);

    StaffTipsLayerDelegate* delegate = nullptr;  // not owned
    bool exitTipsShown = false;
};
