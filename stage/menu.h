#pragma once

#include <vector>

#include "stage/node.h"

namespace stage {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

// Holds menu items and activates the item under a touch when the touch is
// released on it. A touch that lands on an enabled, visible item is claimed and
// swallowed; the item shows its selected state while the finger stays on it.
// The menu ignores touches while it, or anything above it, is hidden or while
// it is disabled. A menu covers the window and sits at its parent's origin.
class Menu : public Node {
public:
    Menu() = default;
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The enabled, visible item under a point in world coordinates, topmost first.
    MenuItem* itemAtWorldPoint(const Vec2& worldPoint) const;

    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    bool shownOnScreen() const;

    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;  // not retained; one of the children
    // The one finger the menu follows, from its press to its release; not
    // retained, only compared.
    const Touch* touch_ = nullptr;
};

}  // namespace stage
