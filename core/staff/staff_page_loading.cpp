// The viewer's pages: statuses, one download at a time through the picture
// cache, the retry on touch, and the table that shows the pages.
#include <algorithm>
#include <climits>

#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "core/staff/staff_view_layer.h"
#include "stage/notification_center.h"
#include "stage/sprite.h"
#include "stage/texture.h"

namespace {

constexpr const char* kPageExt = ".png";
constexpr const char* kServerToken = "server_token";
constexpr float kCellMargin = 24;
// The widest a page is drawn. The part view is a fixed share of the screen's
// height, so a page as wide as a landscape screen would show its title and
// nothing else; at this width the view holds the title and the first rows.
constexpr float kWidestPage = 720;
const char* const kNextPageKey = "StaffViewLayer.nextPage";

// A status other than loading or without gets the failed picture, matching loadStatus, which
// treats the same statuses as failures.
const char* statusPicture(int status) {
    switch (status) {
        case StaffViewLayer::kStatusLoading:
            return "icon_note_loading.png";
        case StaffViewLayer::kStatusWithout:
            return "icon_note_without.png";
        default:
            return "icon_note_failed.png";
    }
}

}  // namespace

// Shows the status picture in place of the table; showPages does the reverse. A failure also sets
// loadFailed, which lets onTouchBegan start a new pass, while an empty list shows its picture
// without offering a retry.
void StaffViewLayer::loadStatus(int status) {
    if (status != kStatusLoading && status != kStatusWithout)
        loadFailed = true;
    tableView->setVisible(false);
    statusLayer->setVisible(true);
    statusSprite->setTexture(std::string(statusPicture(status)));
}

void StaffViewLayer::loadStaff(const std::vector<std::string>& urls) {
    // A page of the previous list may still be on its way; its result must not
    // be taken for a page of this one.
    dropPageInFlight();
    pageUrls = urls;
    // The count is capped at INT_MAX because pages are counted in int.
    pageCount =
        urls.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(urls.size());
    if (pageCount <= 0) {
        loadStatus(kStatusWithout);
        return;
    }
    startPass();
}

// Fetches the list from its first page again, for a new list and for a retry alike, so pages that
// did arrive in a failed pass are requested once more.
void StaffViewLayer::startPass() {
    dropPageInFlight();
    currentPage = 0;
    loadFailed = false;
    pageSprites->removeAllObjects();
    // The table may still hold cells of the pages just dropped.
    tableView->reloadData();
    loadStatus(kStatusLoading);
    loadImage();
}

void StaffViewLayer::loadImage() {
    if (currentPage < 0 || currentPage >= pageCount)
        return;
    const std::string& url = pageUrls[static_cast<size_t>(currentPage)];
    const std::string digest = MD5::md5(url);
    // Noted before the request goes out: a result that came during the call would clear it in
    // picDownload, and noting it afterwards would leave a finished page marked as in flight.
    pageInFlight = digest;
    stage::NotificationCenter::getInstance().addObserver(
        this, [this](stage::Ref* message) { picDownload(message); }, digest);
    ImageEngine::shareInstance()->downloadImage(url, digest, kPageExt, digest, kServerToken);
}

// Takes the result for currentPage, good or bad, and moves on. A page without a picture adds no
// sprite but does not stop the pass; the sprite count tells at the end. With three pages and one
// failure the count is 2, not 3, and the failed status appears.
void StaffViewLayer::picDownload(stage::Ref*) {
    if (currentPage < 0 || currentPage >= pageCount)
        return;
    ImageEngine* images = ImageEngine::shareInstance();
    const std::string digest = MD5::md5(pageUrls[static_cast<size_t>(currentPage)]);
    const std::string name = images->cachedFileName(digest);
    if (!name.empty()) {
        stage::Texture2D* texture = images->cachedTexture(name);
        stage::Sprite* page =
            texture != nullptr ? stage::Sprite::createWithTexture(texture) : nullptr;
        if (page != nullptr)
            pageSprites->addObject(page);
        else
            images->removeFile(digest + kPageExt);
    }
    // The observer goes before the next page is requested, since a repeated URL has the same
    // digest and would otherwise be observed twice.
    stage::NotificationCenter::getInstance().removeObserver(this, digest);
    pageInFlight.clear();

    currentPage += 1;
    if (currentPage < pageCount) {
        // Not from inside this result: the picture cache has yet to hear it and
        // clear its record, and a next page of the same URL would find that
        // record, take the download for pending and never be answered.
        scheduleOnce([this](float) { loadImage(); }, 0, kNextPageKey);
    } else if (pageSprites->count() == static_cast<size_t>(pageCount)) {
        showPages();
    } else {
        loadStatus(kStatusFailed);
    }
}

void StaffViewLayer::dropPageInFlight() {
    // Cancelled before the check below, because between two pages pageInFlight is already empty
    // while the next loadImage is still scheduled.
    unschedule(kNextPageKey);
    if (pageInFlight.empty())
        return;
    stage::NotificationCenter::getInstance().removeObserver(this, pageInFlight);
    ImageEngine::shareInstance()->removeSceneOneInfo(pageInFlight, pageInFlight, this);
    pageInFlight.clear();
}

void StaffViewLayer::showPages() {
    statusLayer->setVisible(false);
    tableView->setVisible(true);
    tableView->reloadData();
}

bool StaffViewLayer::onTouchBegan(stage::Touch*) {
    if (pageCount > 0 && loadFailed)
        startPass();
    // The touch is left unclaimed whether or not it started a retry, so this listener does not
    // follow it further.
    return false;
}

float StaffViewLayer::cellWidth() const {
    return visibleSize.width - kCellMargin;
}

float StaffViewLayer::pageWidth() const {
    return std::min(cellWidth(), kWidestPage);
}

float StaffViewLayer::pageScale(const stage::Sprite* page) const {
    const float width = page->getContentSize().width;
    return width > 0 ? pageWidth() / width : 0.0f;
}

void StaffViewLayer::tableCellTouched(stage::TableView*, stage::TableViewCell*) {}

stage::TableViewCell* StaffViewLayer::tableCellAtIndex(stage::TableView* table, ssize_t idx) {
    stage::TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr)
        cell->removeAllChildren();
    else
        cell = stage::TableViewCell::create();
    auto* page = pageSprites->at<stage::Sprite>(static_cast<size_t>(idx));
    if (idx < 0 || page == nullptr)
        return cell;
    page->removeFromParent();
    page->setAnchorPoint(stage::Vec2(0, 0));
    page->setPosition((cellWidth() - pageWidth()) / 2, 0);
    page->setScale(pageScale(page));
    page->setColor(kPageTint);
    cell->addChild(page);
    return cell;
}

ssize_t StaffViewLayer::numberOfCellsInTableView(stage::TableView*) {
    return static_cast<ssize_t>(pageSprites->count());
}

stage::Size StaffViewLayer::tableCellSizeForIndex(stage::TableView*, ssize_t idx) {
    auto* page = idx >= 0 ? pageSprites->at<stage::Sprite>(static_cast<size_t>(idx)) : nullptr;
    const float width = page != nullptr ? page->getContentSize().width : 0.0f;
    if (!(width > 0))
        return stage::Size(cellWidth(), 0);
    return stage::Size(cellWidth(), page->getContentSize().height * pageWidth() / width);
}
