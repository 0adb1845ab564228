/*
 * Implements the entries a menu selects and activates: a plain one with a callback, one that shows
 * a picture per state, and one that cycles through sub-items. Selecting, unselecting and enabling
 * go to the base class first, then to the pictures or sub-items. The picture item keeps its images
 * as children and makes the one for its state visible; the toggle keeps its items in a retained
 * list and adds only the selected one as a child.
 */
#include "stage/menu_item.h"

#include "stage/log.h"
#include "stage/sprite.h"

namespace stage {

MenuItem::MenuItem() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
}

MenuItem* MenuItem::create() {
    return create(MenuCallback());
}

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return finishCreate(new (std::nothrow) MenuItem(),
                        [&](MenuItem* item) { return item->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init())
        return false;
    callback_ = callback;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_)
        return;
    // The callback may remove the item; keep it and the callback alive until it returns.
    retain();
    MenuCallback callback = callback_;
    callback(this);
    release();
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // The test runs in the item's own space, where its rectangle starts at the origin, so
    // position, scale and rotation need no handling of their own.
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

MenuItemSprite* MenuItemSprite::createGrayPressed(const std::string& picture,
                                                  const MenuCallback& callback) {
    // Two sprites are needed because each state's node has its own colour and visibility; the gray
    // tint then leaves the normal one as it is.
    Sprite* normal = Sprite::create(picture);
    Sprite* pressed = Sprite::create(picture);
    if (normal == nullptr || pressed == nullptr)
        return nullptr;
    pressed->setColor(Color3B::gray());
    return create(normal, pressed, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const MenuCallback& callback) {
    return finishCreate(new (std::nothrow) MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normal, selected, disabled, callback);
    });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const MenuCallback& callback) {
    if (normal == nullptr || !initWithCallback(callback))
        return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Without this exit, setting the same image again would remove it, and perhaps destroy it,
    // before adding it back.
    if (slot == image)
        return;
    if (slot != nullptr)
        removeChild(slot, true);
    slot = nullptr;
    if (image == nullptr)
        return;
    // A node already shown elsewhere cannot become an image of this item.
    if (image->getParent() != nullptr)
        image->removeFromParentAndCleanup(false);
    image->setAnchorPoint(Vec2(0, 0));
    image->setPosition(0, 0);
    addChild(image);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (image == nullptr)
        return;
    replaceImage(normalImage_, image);
    // Only the normal image sets the item's size, and with it the touch area; a larger selected
    // image does not widen it.
    setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabledImage_, image);
    updateImagesVisibility();
}

// The normal image is the fallback. A disabled item shows its disabled image if it has one, even
// while selected_ is set; an enabled, selected item shows its selected image if it has one.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normalImage_;
    if (!enabled_ && disabledImage_ != nullptr)
        shown = disabledImage_;
    if (enabled_ && selected_ && selectedImage_ != nullptr)
        shown = selectedImage_;
    for (Node* image : {normalImage_, selectedImage_, disabledImage_}) {
        if (image != nullptr)
            image->setVisible(image == shown);
    }
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& selectedImage,
                                     const std::string& disabledImage,
                                     const MenuCallback& callback) {
    return finishCreate(new (std::nothrow) MenuItemImage(), [&](MenuItemImage* item) {
        return item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage,
                                        const std::string& selectedImage,
                                        const std::string& disabledImage,
                                        const MenuCallback& callback) {
    Sprite* normal = Sprite::create(normalImage);
    if (normal == nullptr) {
        log("MenuItemImage: no item without its normal picture \"%s\"", normalImage.c_str());
        return false;
    }
    // Only the normal picture is required; a selected or disabled one that is not named or cannot
    // be created stays null, and the normal picture is shown for that state.
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, callback);
}

MenuItemToggle::~MenuItemToggle() {
    // Balances the retain in addSubItem() once per entry, so an item added twice is released
    // twice.
    for (MenuItem* item : items_) item->release();
}

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback,
                                                   const std::vector<MenuItem*>& items) {
    return finishCreate(new (std::nothrow) MenuItemToggle(), [&](MenuItemToggle* toggle) {
        if (!toggle->initWithCallback(callback))
            return false;
        for (MenuItem* item : items) toggle->addSubItem(item);
        return true;
    });
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (item == nullptr)
        return;
    // Items not shown are not children, so this reference is what keeps them alive while they wait
    // in the list.
    item->retain();
    items_.push_back(item);
    if (items_.size() == 1)
        showSelectedItem();
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < items_.size() ? items_[selectedIndex_] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size())
        return;
    if (MenuItem* old = getSelectedItem()) {
        // Taken out without cleanup, since it may be shown again; the reference held through
        // items_ keeps it alive.
        if (old->getParent() == this)
            removeChild(old, false);
    }
    selectedIndex_ = index;
    showSelectedItem();
}

void MenuItemToggle::showSelectedItem() {
    MenuItem* item = getSelectedItem();
    if (item == nullptr)
        return;
    if (item->getParent() != nullptr && item->getParent() != this)
        item->removeFromParentAndCleanup(false);
    // The toggle takes the size of the shown item, and this must happen before the position is
    // worked out: an item of 60 by 20 is centred at (30, 10).
    setContentSize(item->getContentSize());
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(contentSize_.width * 0.5f, contentSize_.height * 0.5f);
    item->setEnabled(enabled_);
    if (item->getParent() == nullptr)
        addChild(item);
}

void MenuItemToggle::activate() {
    if (!enabled_)
        return;
    // The index moves before the callback runs, so the callback sees the new choice. Three items
    // go 0, 1, 2 and back to 0, as (2 + 1) % 3 is 0; the check for an empty list avoids a modulo
    // by zero. The sub-item's own callback is not called.
    if (!items_.empty())
        setSelectedIndex(static_cast<unsigned>((selectedIndex_ + 1) % items_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    // A menu calls this before activate(), so the shown item drops its pressed look before the
    // toggle moves on to the next.
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : items_) item->setEnabled(enabled);
}

}  // namespace stage
