/*
 * Shows a scrolling list while keeping only the cells in view as children. measureCells asks the
 * data source for the row count and heights and stores each row's start; showCellsInView compares
 * these with the container's position, queues cells that left and asks for those that came in.
 * Whatever moves the container must call showCellsInView afterwards. Touches highlight a cell,
 * drag the container or report a tap, and a release past an end starts a scheduled bounce back.
 * Nothing is shown before the first reloadData or updateContentSize.
 */
#include "stage/table_view.h"

#include <algorithm>
#include <cmath>

#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/log.h"
#include "stage/renderer.h"
#include "stage/touch.h"

namespace stage {

namespace {
constexpr float kMaxCellHeight = 1e7f;
// Far more rows than any list of the app; a data source that claims more is
// cut here instead of exhausting memory.
constexpr ssize_t kMaxCells = 1 << 20;
const char* const kBounceKey = "TableView.bounce";

// Also used for the view's width and height. NaN, infinite and negative values become 0, which
// keeps the sums and comparisons below well defined.
float sanitisedHeight(float h) {
    return std::isfinite(h) && h > 0 ? std::min(h, kMaxCellHeight) : 0.0f;
}
}  // namespace

TableViewCell* TableViewCell::create() {
    return createWithInit<TableViewCell>();
}

TableView::~TableView() {
    // The queue holds one reference per cell; cells in use belong to the container.
    for (TableViewCell* cell : cellsFreed_) cell->release();
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    return finishCreate(new (std::nothrow) TableView(), [&](TableView* table) {
        if (!table->initWithViewSize(viewSize))
            return false;
        table->setDataSource(dataSource);
        return true;
    });
}

bool TableView::initWithViewSize(const Size& viewSize) {
    if (!Node::init())
        return false;
    container_ = Node::create();
    if (container_ == nullptr)
        return false;
    addChild(container_);
    setViewSize(viewSize);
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

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == fillOrder_)
        return;
    fillOrder_ = order;
    if (measured_)
        reloadData();
}

// Cells and container stay where they are, so a table already filled needs reloadData or
// updateContentSize afterwards.
void TableView::setViewSize(const Size& size) {
    viewSize_ = Size(sanitisedHeight(size.width), sanitisedHeight(size.height));
    setContentSize(viewSize_);
}

// The offset that puts the content's top at the view's top: a view of 300 with content of 1000
// gives -700, with content of 200 gives 100.
float TableView::minContainerOffsetY() const {
    return viewSize_.height - contentHeight_;
}

// For short content this equals the minimum, so it stays pinned to the top and cannot scroll. It
// is never below the minimum, as std::clamp requires.
float TableView::maxContainerOffsetY() const {
    return std::max(0.0f, minContainerOffsetY());
}

float TableView::clampedOffsetY(float y) const {
    return std::clamp(y, minContainerOffsetY(), maxContainerOffsetY());
}

Vec2 TableView::getContentOffset() const {
    return container_->getPosition();
}

// The x part is ignored. Only a drag with bounce on may leave the content past an end; other calls
// are clamped.
void TableView::setContentOffset(const Vec2& offset) {
    float y = std::isfinite(offset.y) ? offset.y : 0.0f;
    if (!bounceable_ || !dragging_)
        y = clampedOffsetY(y);
    container_->setPosition(0, y);
    showCellsInView();
}

void TableView::measureCells() {
    ssize_t count = dataSource_ != nullptr ? dataSource_->numberOfCellsInTableView(this) : 0;
    if (count < 0)
        count = 0;
    if (count > kMaxCells) {
        log("TableView: %zd cells asked for, showing the first %zd", count, kMaxCells);
        count = kMaxCells;
    }
    // Heights are never negative, so the starts never decrease, which the binary searches rely on.
    // Heights 40, 0 and 60 give starts 0, 40, 40 and a content height of 100.
    cellTops_.assign(static_cast<size_t>(count), 0.0f);
    cellHeights_.assign(static_cast<size_t>(count), 0.0f);
    float top = 0;
    for (ssize_t i = 0; i < count; ++i) {
        cellTops_[i] = top;
        cellHeights_[i] = sanitisedHeight(dataSource_->tableCellSizeForIndex(this, i).height);
        top += cellHeights_[i];
    }
    contentHeight_ = top;
    container_->setContentSize(Size(viewSize_.width, contentHeight_));
    measured_ = true;
}

void TableView::recycleAllCells() {
    // Comes first so that the delegate still sees the cell with its index, before reset clears it.
    endHighlight();
    for (auto& entry : cellsUsed_) {
        TableViewCell* cell = entry.second;
        // This reference is the queue's own, and must be taken before removeChild drops the
        // container's, which may be the last.
        cell->retain();
        cellsFreed_.push_back(cell);
        cell->reset();
        if (cell->getParent() == container_)
            container_->removeChild(cell, true);
    }
    cellsUsed_.clear();
}

void TableView::reloadData() {
    // Must be read before measureCells replaces the content height. With view 300 and content
    // 1000, offset -650 is 50 from the top; if the content grows to 1200, the new offset is -850.
    float fromTop = measured_ ? getContentOffset().y - minContainerOffsetY() : 0.0f;
    recycleAllCells();
    measureCells();
    container_->setPosition(0, clampedOffsetY(minContainerOffsetY() + fromTop));
    showCellsInView();
}

void TableView::updateContentSize() {
    float fromTop = measured_ ? getContentOffset().y - minContainerOffsetY() : 0.0f;
    measureCells();
    container_->setPosition(0, clampedOffsetY(minContainerOffsetY() + fromTop));
    // Cells past a shrunken count have no place any more; showCellsInView
    // recycles them.
    for (auto& entry : cellsUsed_) {
        // With TopDown a new content height shifts every cell, even one whose own start is
        // unchanged.
        if (static_cast<size_t>(entry.first) < cellTops_.size())
            entry.second->setPosition(cellPosition(entry.first));
    }
    showCellsInView();
}

// Hands out the cell that has waited longest, or null when none waits, in which case the data
// source has to create one.
TableViewCell* TableView::dequeueCell() {
    if (cellsFreed_.empty())
        return nullptr;
    TableViewCell* cell = cellsFreed_.front();
    cellsFreed_.erase(cellsFreed_.begin());
    cell->autorelease();  // hands our reference to the caller for this frame
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = cellsUsed_.find(idx);
    return it == cellsUsed_.end() ? nullptr : it->second;
}

// Container y runs upwards, so with TopDown and content of 1000 the first cell, 40 high, sits at
// 960. The index must be in range; it is not checked.
Vec2 TableView::cellPosition(ssize_t idx) const {
    float top = cellTops_[idx], h = cellHeights_[idx];
    if (fillOrder_ == VerticalFillOrder::TopDown)
        return Vec2(0, contentHeight_ - top - h);
    return Vec2(0, top);
}

void TableView::showCellsInView() {
    if (!measured_)
        return;
    // The container's part in view, as distances from the fill edge.
    float offset = getContentOffset().y;
    // With view 300, content 1000 and offset -700 this is 700 to 1000, which for TopDown becomes
    // start 0 and end 300.
    float lowY = -offset, highY = -offset + viewSize_.height;  // container coordinates
    float start, end;
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        start = contentHeight_ - highY;
        end = contentHeight_ - lowY;
    } else {
        start = lowY;
        end = highY;
    }
    // A cell that only touches an edge is out of view, and one of zero height is never shown or
    // asked for.
    auto inView = [&](size_t i) {
        return cellTops_[i] < end && cellTops_[i] + cellHeights_[i] > start && cellHeights_[i] > 0;
    };
    // Leaving cells are queued before new ones are requested, so the data source can reuse them in
    // the same pass.
    for (auto it = cellsUsed_.begin(); it != cellsUsed_.end();) {
        size_t i = static_cast<size_t>(it->first);
        if (i < cellTops_.size() && inView(i)) {
            ++it;
            continue;
        }
        TableViewCell* cell = it->second;
        if (cell == highlighted_)
            endHighlight();
        cell->retain();
        cellsFreed_.push_back(cell);
        cell->reset();
        if (cell->getParent() == container_)
            container_->removeChild(cell, true);
        it = cellsUsed_.erase(it);
    }
    // Checked only after recycling, so a table that lost its rows still clears its old cells.
    if (dataSource_ == nullptr || cellTops_.empty())
        return;
    // First cell that ends below `start`.
    size_t first = static_cast<size_t>(std::upper_bound(cellTops_.begin(), cellTops_.end(), start) -
                                       cellTops_.begin());
    // Steps back to the cell that contains start: with starts 0, 40, 100 and start 50 the search
    // gives 2, so the loop begins at 1. Content pulled past its end makes start negative and
    // leaves first at 0.
    if (first > 0)
        --first;
    for (size_t i = first; i < cellTops_.size() && cellTops_[i] < end; ++i) {
        if (!inView(i) || cellsUsed_.count(static_cast<ssize_t>(i)) != 0)
            continue;
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, static_cast<ssize_t>(i));
        if (cell == nullptr)
            continue;
        // A data source that hands out a cell still in use moves it here.
        for (auto it = cellsUsed_.begin(); it != cellsUsed_.end(); ++it) {
            if (it->second == cell) {
                cellsUsed_.erase(it);
                break;
            }
        }
        // A cell returned without dequeueCell may still be queued and must not be handed out again
        // while shown. autorelease, not release, keeps it alive until addChild.
        auto freed = std::find(cellsFreed_.begin(), cellsFreed_.end(), cell);
        if (freed != cellsFreed_.end()) {
            cellsFreed_.erase(freed);
            cell->autorelease();
        }
        cell->setIdx(static_cast<ssize_t>(i));
        // cellPosition gives the bottom left corner, so the anchor has to be there.
        cell->setAnchorPoint(Vec2(0, 0));
        cell->setPosition(cellPosition(static_cast<ssize_t>(i)));
        if (cell->getParent() != container_) {
            if (cell->getParent() != nullptr)
                cell->removeFromParentAndCleanup(false);
            container_->addChild(cell);
        }
        cellsUsed_[static_cast<ssize_t>(i)] = cell;
    }
}

ssize_t TableView::indexAtContainerPoint(const Vec2& point) const {
    float d = fillOrder_ == VerticalFillOrder::TopDown ? contentHeight_ - point.y : point.y;
    if (!(d >= 0) || d >= contentHeight_)
        return TableViewCell::kInvalidIndex;
    // Finds the last start not above d, so of rows sharing a start the last wins and zero-height
    // rows are passed over. With starts 0, 40, 100 a distance of 50 gives row 1.
    size_t i = static_cast<size_t>(std::upper_bound(cellTops_.begin(), cellTops_.end(), d) -
                                   cellTops_.begin());
    if (i == 0)
        return TableViewCell::kInvalidIndex;
    return static_cast<ssize_t>(i - 1);
}

TableViewCell* TableView::cellAtWorldPoint(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    // A cell partly in view reaches beyond the clipped area, and that part must not take touches.
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local))
        return nullptr;
    return cellAtIndex(indexAtContainerPoint(container_->convertToNodeSpace(worldPoint)));
}

bool TableView::shownOnScreen() const {
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

void TableView::endHighlight() {
    if (highlighted_ == nullptr)
        return;
    TableViewCell* cell = highlighted_;
    // Cleared before the callback, so a delegate that reloads the table from there does not cause
    // a second unhighlight.
    highlighted_ = nullptr;
    if (delegate_ != nullptr)
        delegate_->tableCellUnhighlight(this, cell);
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || touch_ != nullptr || !shownOnScreen())
        return false;
    Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local))
        return false;
    touch_ = touch;
    dragging_ = false;
    // Holds the content where the bounce had got to; startBounceBack picks it up again when the
    // touch ends.
    unschedule(kBounceKey);
    highlighted_ = cellAtWorldPoint(touch->getLocation());
    if (highlighted_ != nullptr && delegate_ != nullptr)
        delegate_->tableCellHighlight(this, highlighted_);
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    if (touch != touch_)
        return;
    Vec2 now = convertToNodeSpace(touch->getLocation());
    if (!dragging_) {
        Vec2 start = convertToNodeSpace(touch->getStartLocation());
        // Measured from where the touch began, so many small steps add up to a drag. Once it
        // starts, only the latest step moves the content, so it does not jump by the whole
        // distance.
        if (std::hypot(now.x - start.x, now.y - start.y) <= kDragDistance)
            return;
        dragging_ = true;
        endHighlight();
    }
    Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    float dy = now.y - before.y;
    float y = getContentOffset().y;
    // Past an end the content follows the finger at half speed.
    bool outside = y < minContainerOffsetY() || y > maxContainerOffsetY();
    // At offset 10 with a maximum of 0, a step of 6 leads to 13.
    setContentOffset(Vec2(0, y + (outside ? dy * 0.5f : dy)));
}

void TableView::onTouchEnded(Touch* touch) {
    if (touch != touch_)
        return;
    // Touch state is cleared before the delegate runs, so an offset it sets is clamped as for an
    // idle table.
    touch_ = nullptr;
    bool tapped = !dragging_;
    dragging_ = false;
    TableViewCell* cell = tapped ? cellAtWorldPoint(touch->getLocation()) : nullptr;
    endHighlight();
    if (cell != nullptr && delegate_ != nullptr) {
        // The delegate may remove the table or reload its cells; these references keep both usable
        // until the calls below are done.
        retain();
        cell->retain();
        delegate_->tableCellTouched(this, cell);
        cell->release();
        // A tap that stopped a bounce lets it finish.
        startBounceBack();
        release();
        return;
    }
    startBounceBack();
}

void TableView::onTouchCancelled(Touch* touch) {
    if (touch != touch_)
        return;
    touch_ = nullptr;
    dragging_ = false;
    endHighlight();
    startBounceBack();
}

void TableView::startBounceBack() {
    // Off the stage there is nothing to animate (a touch callback may have
    // taken the table away).
    if (!isRunning())
        return;
    float y = getContentOffset().y;
    float target = clampedOffsetY(y);
    if (target == y)
        return;
    bounceFrom_ = y;
    bounceTo_ = target;
    bounceTime_ = 0;
    schedule(
        [this](float dt) {
            bounceTime_ += dt;
            float t = std::min(1.0f, bounceTime_ / kBounceSeconds);
            // Fast at first, then slowing: a bounce from 40 to 0 is already at 10 after half its
            // time.
            float eased = 1 - (1 - t) * (1 - t);
            // Set directly, because setContentOffset would clamp and jump to the end at once.
            container_->setPosition(0, bounceFrom_ + (bounceTo_ - bounceFrom_) * eased);
            showCellsInView();
            if (t >= 1)
                unschedule(kBounceKey);
        },
        kBounceKey);
}

void TableView::onExit() {
    // The touch is not retained, so the pointer must not outlast the stage; later events for it no
    // longer match and are ignored.
    touch_ = nullptr;
    dragging_ = false;
    endHighlight();
    Node::onExit();
}

void TableView::visit(Renderer& renderer, const AffineTransform& parentTransform,
                      uint8_t parentOpacity) {
    if (!visible_)
        return;
    AffineTransform world = parentTransform * getNodeToParentTransform();
    // The clip rectangle is in the table's own space, so it needs the table's transform included,
    // while Node::visit is given the parent's.
    renderer.pushClipRect(Rect(0, 0, viewSize_.width, viewSize_.height), world);
    Node::visit(renderer, parentTransform, parentOpacity);
    renderer.popClip();
}

}  // namespace stage
