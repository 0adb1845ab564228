#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stage/node.h"

namespace stage {

class Sprite;

using MenuCallback = std::function<void(Ref* sender)>;

// Something a menu can activate. A plain item is an area of its content size
// that shows its children. The default anchor is the centre.
class MenuItem : public Node {
public:
    MenuItem();
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);
    bool initWithCallback(const MenuCallback& callback);

    // Calls the callback with the item as sender, when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }
    // Whether a point in world coordinates falls on the item's content.
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Shows one of up to three nodes: the normal one, the selected one while
// pressed, the disabled one while disabled (each falls back to the normal one).
// The item takes the normal node's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  const MenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                              const MenuCallback& callback);
    // One picture, shown tinted gray while pressed; null when it does not load.
    static MenuItemSprite* createGrayPressed(const std::string& picture,
                                             const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();
    Node* normalImage_ = nullptr;  // children of the item
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;
};

// Image items from picture files; creation fails (with a log line) when the
// normal picture does not load. An empty name means no such picture.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);
};

// Several items of which one is shown; activation moves to the next (after
// the last comes the first) and then calls the toggle's callback.
class MenuItemToggle : public MenuItem {
public:
    ~MenuItemToggle() override;
    static MenuItemToggle* createWithCallback(const MenuCallback& callback,
                                              const std::vector<MenuItem*>& items);
    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    // Out-of-range indices are ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void showSelectedItem();
    std::vector<MenuItem*> items_;  // retained
    unsigned selectedIndex_ = 0;
};

}  // namespace stage
