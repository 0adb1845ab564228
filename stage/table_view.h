#pragma once

#include <sys/types.h>

#include <map>
#include <vector>

#include "stage/node.h"

namespace stage {

class TableView;
class Touch;

// One row of a table view; cells leave the table when scrolled out of view
// and wait in the table's queue to be reused.
class TableViewCell : public Node {
public:
    static constexpr ssize_t kInvalidIndex = -1;
    TableViewCell() = default;
    static TableViewCell* create();
    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    void reset() { idx_ = kInvalidIndex; }

private:
    ssize_t idx_ = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) = 0;
    // A new cell, or one from table->dequeueCell(), filled for `idx`.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // A touch that ended on the cell without dragging the table.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {
        (void)table, (void)cell;
    }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {
        (void)table, (void)cell;
    }
};

enum class VerticalFillOrder { TopDown, BottomUp };

// A vertical list of cells inside a view of fixed size, whose bottom left
// corner is the node's position. Only the cells in view exist as children;
// what lies outside the view is clipped. A finger that moves more than
// kDragDistance drags the content; with bounce on, the content can be pulled
// past its ends and springs back on release, with bounce off it stops at them.
// Cell sizes that are negative or not finite count as zero.
class TableView : public Node {
public:
    static constexpr float kDragDistance = 8;  // design units
    static constexpr float kBounceSeconds = 0.2f;

    TableView() = default;
    ~TableView() override;
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    bool initWithViewSize(const Size& viewSize);

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // Asks the data source again for everything; keeps the distance scrolled
    // from the top where the new content allows it.
    void reloadData();
    // Re-measures the cells without asking for new ones.
    void updateContentSize();
    TableViewCell* dequeueCell();
    // The cell shown for `idx`, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    ssize_t numberOfCells() const { return static_cast<ssize_t>(cellTops_.size()); }

    // The container's position: 0 shows the content's bottom at the view's bottom.
    void setContentOffset(const Vec2& offset);
    Vec2 getContentOffset() const;
    float minContainerOffsetY() const;
    float maxContainerOffsetY() const;
    Node* getContainer() const { return container_; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               uint8_t parentOpacity) override;
    void onExit() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    bool shownOnScreen() const;
    void measureCells();
    void recycleAllCells();
    void showCellsInView();
    Vec2 cellPosition(ssize_t idx) const;
    ssize_t indexAtContainerPoint(const Vec2& point) const;
    TableViewCell* cellAtWorldPoint(const Vec2& worldPoint) const;
    float clampedOffsetY(float y) const;
    void startBounceBack();
    void endHighlight();

    TableViewDataSource* dataSource_ = nullptr;  // not owned
    TableViewDelegate* delegate_ = nullptr;      // not owned
    Node* container_ = nullptr;                  // a child
    Size viewSize_;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::TopDown;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    std::vector<float> cellTops_;  // distance of each cell's start from the fill edge
    std::vector<float> cellHeights_;
    float contentHeight_ = 0;
    std::map<ssize_t, TableViewCell*> cellsUsed_;  // children of the container
    std::vector<TableViewCell*> cellsFreed_;       // retained
    bool measured_ = false;

    Touch* touch_ = nullptr;  // the finger being followed; not retained
    bool dragging_ = false;
    TableViewCell* highlighted_ = nullptr;
    float bounceFrom_ = 0, bounceTo_ = 0, bounceTime_ = 0;
};

}  // namespace stage
