// The viewer's set-up, its two sizes, its buttons and the score guide.
#include "core/staff/staff_view_layer.h"

#include "core/host/platform_utils.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/notification_center.h"
#include "stage/scale9_sprite.h"
#include "stage/sprite.h"
#include "stage/user_default.h"

const stage::Color3B StaffViewLayer::kPageTint(128, 198, 206);

namespace {

constexpr float kButtonInset = 25;
constexpr float kFrameBottomHeight = 80;  // the bottom frame above the edge inset
constexpr float kTableBottom = 72;
constexpr float kTableInset = 16;
constexpr float kTableHeadroom = 88;
constexpr int kMenuZOrder = 200;
constexpr int kFrameZOrder = 400;
// Status and table can share a level because loadStatus and showPages show one and hide the other.
constexpr int kStatusZOrder = 100;
constexpr int kTableZOrder = 100;

}  // namespace

StaffViewLayer* StaffViewLayer::create() {
    auto* viewer = new (std::nothrow) StaffViewLayer();
    if (viewer != nullptr && viewer->init())
        return viewer;
    // Deleting a viewer whose init stopped early still runs the destructor, so the fields it reads
    // (pageInFlight, pageSprites, staffTips) need valid values before init begins.
    delete viewer;
    return nullptr;
}

StaffViewLayer::~StaffViewLayer() {
    // A viewer that never went on the stage may still be waiting for a page.
    dropPageInFlight();
    stage::NotificationCenter::getInstance().removeAllObservers(this);
    stage::safeRelease(pageSprites);
    if (staffTips != nullptr) {
        // The scene may hold the guide longer than this viewer lives, so its pointer back is
        // cleared before the reference is given up.
        staffTips->setDelegate(nullptr);
        stage::safeRelease(staffTips);
    }
}

// Order matters here: the sizes are read first because the three set-up steps compute their layout
// from them, and pageSprites must exist before initStaff makes the table, which asks this viewer
// for its cells.
bool StaffViewLayer::init() {
    if (!stage::Layer::init())
        return false;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    // Swallowing applies to touches that the callback claims, and onTouchBegan returns false, so
    // the table and buttons still get theirs.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](stage::Touch* touch) { return onTouchBegan(touch); };
    stage::Director* director = stage::Director::getInstance();
    director->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);

    winSize = director->getWinSize();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    edgeTB = PlatformUtils::getInstance()->getEdgeTB();
    fullScreen = false;
    pageCount = 0;
    loadFailed = false;
    pageSprites = stage::Array::create();
    // Keeps the array beyond this call; the destructor gives the reference back.
    pageSprites->retain();
    pageUrls.clear();
    if (!initUI() || !initStatus() || !initStaff()) {
        stage::log("StaffViewLayer: a picture of the viewer is missing");
        return false;
    }
    return true;
}

// Builds the layout for the lower part of the screen, whose height is the kPartShare portion of
// the window. The first picture that cannot be made ends the set-up and makes init fail.
bool StaffViewLayer::initUI() {
    const float Wv = visibleSize.width, Ox = visibleOrigin.x, Oy = visibleOrigin.y;
    const float part = winSize.height * kPartShare, E = edgeTB;

    background = stage::Scale9Sprite::create("bg_opern.png");
    if (background == nullptr)
        return false;
    background->setPreferredSize(stage::Size(Wv, part));
    background->setAnchorPoint(stage::Vec2(0, 0));
    background->setPosition(Ox, Oy);
    addChild(background, 0);

    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, kMenuZOrder);

    favouriteButton = makeFavouriteToggle();
    if (favouriteButton == nullptr)
        return false;
    // The tag is what buttonAction hands to the delegate, so it must be set for the button to be
    // told apart.
    favouriteButton->setTag(StaffViewLayerDelegate::kFavouriteToggle);
    // Anchored at its top left corner, so that kButtonInset is the gap between the button's own
    // corner and the part's.
    favouriteButton->setAnchorPoint(stage::Vec2(0, 1));
    favouriteButton->setPosition(Ox + kButtonInset, Oy + part - kButtonInset);
    menu->addChild(favouriteButton);

    practiceButton = stage::MenuItemImage::create("btn_exercise.png", "btn_exercise.png",
                                                  [this](stage::Ref* s) { buttonAction(s); });
    if (practiceButton == nullptr)
        return false;
    practiceButton->setTag(StaffViewLayerDelegate::kPracticeButton);
    practiceButton->setAnchorPoint(stage::Vec2(1, 1));
    practiceButton->setPosition(Ox + Wv - kButtonInset, Oy + part - kButtonInset);
    menu->addChild(practiceButton);

    frameTop = stage::Scale9Sprite::create("bg_opern_frame_top.png");
    if (frameTop == nullptr)
        return false;
    // The two frame heights add up to the part: with a part of 600 and an edge of 20, the bottom
    // frame takes 100 and the top one 500.
    frameTop->setPreferredSize(stage::Size(Wv, part - kFrameBottomHeight - E));
    frameTop->setAnchorPoint(stage::Vec2(0, 0));
    frameTop->setPosition(Ox, E + kFrameBottomHeight);
    addChild(frameTop, kFrameZOrder);

    frameBottom =
        stage::Scale9Sprite::create("bg_opern_frame_bottom.png", stage::Rect(25, 20, 670, 40));
    if (frameBottom == nullptr)
        return false;
    frameBottom->setPreferredSize(stage::Size(Wv, E + kFrameBottomHeight));
    frameBottom->setAnchorPoint(stage::Vec2(0, 0));
    frameBottom->setPosition(Ox, Oy);
    addChild(frameBottom, kFrameZOrder);
    return true;
}

stage::MenuItemToggle* StaffViewLayer::makeFavouriteToggle() {
    stage::MenuItem* notFavourite =
        stage::MenuItemSprite::createGrayPressed("btn_subscribe.png", nullptr);
    stage::MenuItem* favourite =
        stage::MenuItemSprite::createGrayPressed("btn_unsubscribe.png", nullptr);
    if (notFavourite == nullptr || favourite == nullptr)
        return nullptr;
    // The order of the items is relied on by handleCollection: index 0 is not a favourite, index 1
    // is one.
    return stage::MenuItemToggle::createWithCallback([this](stage::Ref* s) { buttonAction(s); },
                                                     {notFavourite, favourite});
}

bool StaffViewLayer::initStatus() {
    statusLayer = stage::Layer::create();
    statusLayer->setVisible(true);
    addChild(statusLayer, kStatusZOrder);
    statusSprite = stage::Sprite::create("icon_note_loading.png");
    if (statusSprite == nullptr)
        return false;
    statusSprite->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    // The centre of the part, not of the screen; showAll and showPart move it when the height
    // changes.
    statusSprite->setPosition(visibleOrigin.x + visibleSize.width * 0.5f,
                              visibleOrigin.y + winSize.height * kPartShare * 0.5f);
    statusLayer->addChild(statusSprite);
    return true;
}

bool StaffViewLayer::initStaff() {
    const float part = winSize.height * kPartShare;
    tableView = stage::TableView::create(
        this, stage::Size(visibleSize.width - 2 * kTableInset, part - kTableHeadroom - edgeTB));
    if (tableView == nullptr)
        return false;
    tableView->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    tableView->setPosition(visibleOrigin.x + kTableInset, visibleOrigin.y + kTableBottom + edgeTB);
    tableView->setDelegate(this);
    tableView->setVisible(false);
    addChild(tableView, kTableZOrder);
    return true;
}

// Ends what could still call back into the viewer: the page download, the observers and the guide.
void StaffViewLayer::onExit() {
    // A download that ends after this must find nobody listening.
    dropPageInFlight();
    stage::NotificationCenter::getInstance().removeAllObservers(this);
    if (staffTips != nullptr) {
        // Cleared before the removal, so that nothing the guide does while going away reaches
        // onStaffTipsClosed and marks it as seen.
        staffTips->setDelegate(nullptr);
        staffTips->removeFromParent();
        stage::safeRelease(staffTips);
    }
    stage::Layer::onExit();
}

StaffViewLayerDelegate* StaffViewLayer::getStaffViewLayerDelegate() const {
    return delegate;
}

// The pointer is stored without taking ownership: the delegate must outlive its use here or be
// reset to null, which buttonAction checks for.
void StaffViewLayer::setStaffViewLayerDelegate(StaffViewLayerDelegate* newDelegate) {
    delegate = newDelegate;
}

// Any favourite above 0 selects the favourite picture; 0 and negative values select the other.
// When the button is hidden its selection stays as it was.
void StaffViewLayer::handleCollection(bool show, int favourite) {
    favouriteButton->setVisible(show);
    if (show)
        favouriteButton->setSelectedIndex(favourite > 0 ? 1 : 0);
}

void StaffViewLayer::hidePracticeBtn() {
    practiceButton->setVisible(false);
    practiceButton->setEnabled(false);
}

// Both buttons end here and are passed on by tag; the viewer itself does nothing more with a
// press. A sender that is not a node is ignored, as is a press while no delegate is set.
void StaffViewLayer::buttonAction(stage::Ref* sender) {
    auto* node = dynamic_cast<stage::Node*>(sender);
    if (node != nullptr && delegate != nullptr)
        delegate->onStaffViewBtn(node->getTag());
}

// Lays the viewer out over the visible height. The table keeps its position, since its lower edge
// is the same in both layouts, and only its view size changes.
void StaffViewLayer::showAll() {
    const float Wv = visibleSize.width, Hv = visibleSize.height;
    const float Ox = visibleOrigin.x, Oy = visibleOrigin.y, E = edgeTB;
    fullScreen = true;
    background->setPosition(0, 0);
    background->setPreferredSize(stage::Size(Wv, Hv));
    frameTop->setPosition(0, E + kFrameBottomHeight);
    frameTop->setPreferredSize(stage::Size(Wv, Hv - kFrameBottomHeight - E));
    // The edge counts twice, once for the raised bottom and once to stay clear of the top: with a
    // height of 1280 and an edge of 40 the view is 1112 high, starts at 112 and ends at 1224,
    // which is 16 below the top edge inset.
    tableView->setViewSize(stage::Size(Wv, Hv - kTableHeadroom - 2 * E));
    tableView->updateContentSize();
    tableView->reloadData();
    statusSprite->setPosition(Ox + Wv * 0.5f, Oy + winSize.height * 0.5f);
    // Lowered by the edge inset, which showPart leaves out because there the buttons hang from the
    // top of the part, not of the screen.
    favouriteButton->setPosition(Ox + kButtonInset, Oy + Hv - kButtonInset - E);
    practiceButton->setPosition(Ox + Wv - kButtonInset, Oy + Hv - kButtonInset - E);
    showGuideOnce();
}

// Returns to the part layout with the height the caller gives instead of the kPartShare portion.
// The height must exceed kTableHeadroom plus the edge inset, or the table's view gets no positive
// height: with an edge of 20 that means more than 108.
void StaffViewLayer::showPart(float height) {
    const float Wv = visibleSize.width, Ox = visibleOrigin.x, Oy = visibleOrigin.y;
    const float h = height, E = edgeTB;
    fullScreen = false;
    background->setPreferredSize(stage::Size(Wv, h));
    frameTop->setPreferredSize(stage::Size(Wv, h - kFrameBottomHeight - E));
    frameTop->setPosition(0, E + kFrameBottomHeight);
    tableView->setViewSize(stage::Size(Wv, h - kTableHeadroom - E));
    tableView->updateContentSize();
    tableView->reloadData();
    statusSprite->setPosition(Ox + Wv * 0.5f, Oy + h * 0.5f);
    favouriteButton->setPosition(Ox + kButtonInset, Oy + h - kButtonInset);
    practiceButton->setPosition(Ox + Wv - kButtonInset, Oy + h - kButtonInset);
}

// Puts the guide up unless it was closed once before or is on show now, so repeated calls of
// showAll do not stack guides.
void StaffViewLayer::showGuideOnce() {
    if (stage::UserDefault::getInstance().getBoolForKey(kGuideSeenKey, false))
        return;
    if (staffTips != nullptr && staffTips->getParent() != nullptr)
        return;
    // The guide covers the whole play scene, so it goes on the scene, not on the viewer.
    stage::Node* top = this;
    while (top->getParent() != nullptr) top = top->getParent();
    // A viewer without a parent is its own top, so the running scene takes the guide instead;
    // without one the guide waits for a later showAll.
    if (top == this)
        top = stage::Director::getInstance()->getRunningScene();
    if (top == nullptr)
        return;
    StaffTipsLayer* guide = StaffTipsLayer::create();
    if (guide == nullptr)
        return;
    // A guide that has left its parent may still be referenced here; it is cut off before the new
    // one takes its place.
    if (staffTips != nullptr)
        staffTips->setDelegate(nullptr);
    // The viewer holds its own reference, so staffTips stays valid even after the guide has left
    // the scene.
    stage::safeRetainAssign(staffTips, guide);
    staffTips->setDelegate(this);
    top->addChild(staffTips, kGuideZOrder);
}

// The mark is set on closing, not on showing, so a guide that was taken away by onExit appears
// again the next time.
void StaffViewLayer::onStaffTipsClosed() {
    stage::UserDefault::getInstance().setBoolForKey(kGuideSeenKey, true);
}
