/*
 * Turns one finger's touch into the selection and activation of a menu item. init() registers a
 * swallowing touch listener whose callbacks run the press as a small state machine: touch_ is the
 * finger being followed and selectedItem_ the item now highlighted, which may be null while the
 * finger is off the items. Ending or cancelling the touch, or leaving the scene, clears both.
 */
#include "stage/menu.h"

#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/menu_item.h"
#include "stage/touch.h"

namespace stage {

Menu* Menu::create() {
    return createWithInit<Menu>();
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray(item != nullptr ? std::vector<MenuItem*>{item}
                                           : std::vector<MenuItem*>{});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    if (menu == nullptr)
        return nullptr;
    for (MenuItem* item : items) menu->addChild(item);
    return menu;
}

bool Menu::init() {
    if (!Node::init())
        return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                         this);
    return true;
}

bool Menu::shownOnScreen() const {
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

MenuItem* Menu::itemAtWorldPoint(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    // Searched from the last child to the first, so of two overlapping items the later one wins.
    // Children that are not menu items are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled())
            continue;
        if (item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // While one finger is followed, a second one is refused and not claimed.
    if (!enabled_ || touch_ != nullptr || !shownOnScreen())
        return false;
    selectedItem_ = itemAtWorldPoint(touch->getLocation());
    if (selectedItem_ == nullptr)
        return false;
    touch_ = touch;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (touch != touch_)
        return;
    // The finger may slide to another item, which then becomes the one to activate, or off all of
    // them and back again.
    MenuItem* under = itemAtWorldPoint(touch->getLocation());
    if (under == selectedItem_)
        return;
    if (selectedItem_ != nullptr)
        selectedItem_->unselected();
    selectedItem_ = under;
    if (selectedItem_ != nullptr)
        selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (touch != touch_)
        return;
    // The state is cleared before activate(), because the callback may remove this menu, and
    // onExit() should then find nothing left to unselect.
    touch_ = nullptr;
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (item == nullptr)
        return;
    // Released elsewhere: nothing happens.
    bool releasedOnItem = itemAtWorldPoint(touch->getLocation()) == item;
    // The callback may drop the last other reference to the menu or the item, so both are held
    // until it returns.
    retain();
    item->retain();
    item->unselected();
    if (releasedOnItem && enabled_)
        item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (touch != touch_)
        return;
    touch_ = nullptr;
    if (selectedItem_ != nullptr)
        selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    if (selectedItem_ != nullptr)
        selectedItem_->unselected();
    selectedItem_ = nullptr;
    touch_ = nullptr;
    Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // selectedItem_ is not retained, so it is cleared before the removal can destroy the item.
    if (child == selectedItem_)
        selectedItem_ = nullptr;
    Node::removeChild(child, cleanup);
}

}  // namespace stage
