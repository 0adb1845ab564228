#pragma once

#include <string>
#include <vector>

#include "core/ui/staff_tips_layer.h"
#include "core/staff/staff_view_layer_delegate.h"
#include "stage/array.h"
#include "stage/geometry.h"
#include "stage/scene.h"
#include "stage/table_view.h"

namespace stage {
class Menu;
class MenuItemImage;
class MenuItemToggle;
class Ref;
class Scale9Sprite;
class Sprite;
class Touch;
}  // namespace stage

// The score of the current song as a scrolling list of page pictures, with the
// favourite toggle and the practice button on top. Pages are downloaded one at a
// time through the picture cache; a status picture stands in while they load,
// when the song has no score and when a page failed (a touch then retries).
// Two sizes: the part view at the bottom of the window and the full view.
// Split by concern: staff_view_layer.cpp (set-up, sizes, buttons, the guide) and
// staff_page_loading.cpp (statuses, downloads, the table's pages).
class StaffViewLayer : public stage::Layer,
                       public stage::TableViewDataSource,
                       public stage::TableViewDelegate,
                       public StaffTipsLayerDelegate {
public:
    static constexpr float kPartShare = 0.375f;  // of the window height
    static constexpr int kStatusLoading = 0;
    static constexpr int kStatusWithout = 1;
    static constexpr int kStatusFailed = 2;
    // Tint of the pages, so that their white paper matches the viewer.
    static const stage::Color3B kPageTint;
    // Z-order of the guide on the running scene: above the play scene, below its
    // loading overlay (5000).
    static constexpr int kGuideZOrder = 4000;
    static constexpr const char* kGuideSeenKey = "staffGuideSeen";

    // A viewer with its set-up done, or null when a picture of it is missing.
    // Not autoreleased: the one reference belongs to the caller, who releases it
    // once the viewer is in the tree (or no longer wanted).
    static StaffViewLayer* create();
    bool init() override;
    ~StaffViewLayer() override;
    void onExit() override;

    virtual StaffViewLayerDelegate* getStaffViewLayerDelegate() const;
    virtual void setStaffViewLayerDelegate(StaffViewLayerDelegate* delegate);
    void tableCellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    stage::TableViewCell* tableCellAtIndex(stage::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(stage::TableView* table) override;
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;

    void onStaffTipsClosed() override;

    void loadStatus(int status);
    void loadStaff(const std::vector<std::string>& urls);
    void loadImage();
    void picDownload(stage::Ref* message);
    void handleCollection(bool show, int favourite);
    void hidePracticeBtn();
    void showAll();
    void showPart(float height);
    void buttonAction(stage::Ref* sender);

    // The guide this viewer put on the scene, or null; kept until the viewer goes.
    StaffTipsLayer* getStaffTips() const { return staffTips; }
    // The digest of the page being downloaded; empty when none is.
    const std::string& getPageInFlight() const { return pageInFlight; }

    // State (the play scene reads fullScreen to choose between the two sizes)
    StaffViewLayerDelegate* delegate = nullptr;  // not owned
    bool fullScreen = false;
    stage::Size winSize;
    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;
    float edgeTB = 0.0f;
    stage::Scale9Sprite* background = nullptr;  // children of the viewer
    stage::Scale9Sprite* frameTop = nullptr;
    stage::Scale9Sprite* frameBottom = nullptr;
    stage::MenuItemToggle* favouriteButton = nullptr;
    stage::MenuItemImage* practiceButton = nullptr;
    stage::Layer* statusLayer = nullptr;
    stage::Sprite* statusSprite = nullptr;
    stage::TableView* tableView = nullptr;
    stage::Array* pageSprites = nullptr;  // retained; the pages that loaded, in order
    std::vector<std::string> pageUrls;
    int pageCount = 0;
    int currentPage = 0;
    bool loadFailed = false;

private:
    StaffViewLayer() = default;
    bool initUI();
    bool initStatus();
    bool initStaff();
    bool onTouchBegan(stage::Touch* touch);
    // Step 3 of loadStaff: every page of the list from the first.
    void startPass();
    // Forgets the page being downloaded, so that its result changes nothing.
    void dropPageInFlight();
    void showPages();
    // Width of a cell, and the scale that fits a page into it (0 for a page
    // without width, which then gets a cell of height 0).
    float cellWidth() const;
    float pageWidth() const;  // a page's drawn width, at most the cell's
    float pageScale(const stage::Sprite* page) const;
    stage::MenuItemToggle* makeFavouriteToggle();
    void showGuideOnce();

    std::string pageInFlight;
    StaffTipsLayer* staffTips = nullptr;  // retained
};
