#pragma once

#include <string>

#include "core/ui/exit_dialog_delegate.h"
#include "stage/scene.h"
#include "stage/table_view.h"

namespace stage {
class Array;
class Menu;
class Ref;
class Touch;
}  // namespace stage

// The modal dialog over the play scene when the learner leaves a song: start
// again, leave, optionally close, and in its segment form the previous and next
// segment. It decides nothing: each choice goes to the delegate, then the
// dialog removes itself.
//
// Modality: a swallowing one-by-one listener on the dialog claims every touch
// that its buttons and list (drawn above it, so asked first) leave, so nothing
// below is reached. The play scene adds it with tag and z-order 3000, above
// everything but the loading overlay; the back key reaches the scene, not the
// dialog.
class ExitDialog : public stage::Layer,
                   public stage::TableViewDataSource,
                   public stage::TableViewDelegate {
public:
    static constexpr float kRowHeight = 80;
    static constexpr float kListWidth = 382;
    static constexpr float kRemoveDelay = 0.02f;
    static constexpr int kPreviousSegment = -1;
    static constexpr int kNextSegment = +1;

    static ExitDialog* create();
    ~ExitDialog() override;
    bool init() override;
    void onExit() override;

    void setDelegate(ExitDialogDelegate* delegate) { this->delegate = delegate; }
    ExitDialogDelegate* getDelegate() const { return delegate; }

    // The three layouts; the creator calls one of them once.
    void addUIExitConfirm(bool withClose);
    void addUIExitConfirmWithTitle(const std::string& title, bool withClose);
    void addUIExitConfirmWithSegment(int current, int count, bool withClose);

    // Button actions: tell the delegate, then leave at once.
    void restartTouch();
    void exitTouch();
    void onClose(stage::Ref* sender);
    void removeLayer(stage::Ref* sender);

    // The segment list.
    stage::Size tableCellSizeForIndex(stage::TableView* table, ssize_t idx) override;
    stage::TableViewCell* tableCellAtIndex(stage::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(stage::TableView* table) override;
    void tableCellTouched(stage::TableView* table, stage::TableViewCell* cell) override;

    int getOptionCount() const { return optionCount; }
    const stage::Array* getOptions() const { return options; }

private:
    bool onTouchBegan(stage::Touch* touch);
    void addDim();
    void addOptionLabels(int current, int count);
    // Tells the delegate through `choice` once; later choices (a second tap
    // before the dialog is gone) are ignored.
    template <class Choice>
    void choose(Choice choice);

    int optionCount = 0;
    stage::Array* options = nullptr;         // retained: the segment rows' labels
    ExitDialogDelegate* delegate = nullptr;  // not owned
    bool chosen = false;
};
