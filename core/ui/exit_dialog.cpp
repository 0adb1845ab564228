/*
 * Builds a dimmed pop-up, either a panel with two buttons or a vertically centred list of rows,
 * and turns a tap into one delegate call followed by removal. create() alone gives an empty layer
 * that swallows touches, so one of the addUI methods has to follow it. In the list form
 * addOptionLabels fills options and optionCount first; the table callbacks read both, and
 * tableCellTouched turns a row's index or its label's tag back into a choice. Buttons and rows
 * alike report through choose, whose flag lets one call through.
 */
#include "core/ui/exit_dialog.h"

#include "core/ui/dialog_look.h"
#include "stage/action.h"
#include "stage/array.h"
#include "stage/director.h"
#include "stage/event_listener.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/log.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/sprite.h"

namespace {

const char* const kDefaultTitle = "是否退出歌曲欣赏？";
// Shared by the two-button layout and the list; the previous and next captions below appear in the
// list only.
const char* const kRestartText = "重新开始";
const char* const kExitText = "确认退出";
const char* const kPreviousText = "上一段";
const char* const kNextText = "下一段";

stage::Label* caption(const std::string& text, float size) {
    stage::Label* label = stage::Label::createWithSystemFont(text, "", size);
    if (label != nullptr) {
        label->setHorizontalAlignment(stage::TextHAlignment::Center);
        label->setTextColor(dialog_look::kTextColour);
    }
    return label;
}

}  // namespace

ExitDialog* ExitDialog::create() {
    return stage::createWithInit<ExitDialog>();
}

// Only addOptionLabels fills options, so after a button layout it is still null here.
ExitDialog::~ExitDialog() {
    stage::safeRelease(options);
}

bool ExitDialog::init() {
    if (!stage::Layer::init())
        return false;
    optionCount = 0;
    auto* listener = stage::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](stage::Touch* touch) { return onTouchBegan(touch); };
    stage::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        listener, this);
    return true;
}

bool ExitDialog::onTouchBegan(stage::Touch*) {
    stage::log("ExitDialog::onTouchBegan");
    return true;
}

void ExitDialog::onExit() {
    // The delegate is not owned and may go away once the dialog is off the stage, so a dialog that
    // somebody still retains must not call it. A dialog put on the stage again needs setDelegate
    // again.
    delegate = nullptr;
    stage::Layer::onExit();
}

void ExitDialog::addDim() {
    if (auto* dim = stage::LayerColor::create(dialog_look::kDimColour))
        addChild(dim);
}

void ExitDialog::addUIExitConfirm(bool withClose) {
    addUIExitConfirmWithTitle(kDefaultTitle, withClose);
}

void ExitDialog::addUIExitConfirmWithTitle(const std::string& title, bool withClose) {
    const stage::Size win = stage::Director::getInstance()->getWinSize();
    const float cx = win.width * 0.5f, cy = win.height * 0.5f;
    addDim();

    stage::Sprite* panel = stage::Sprite::create("bg_pop.png");
    if (panel != nullptr) {
        panel->setPosition(cx, cy);
        addChild(panel);
    }
    if (stage::Label* titleLabel = caption(title, 32)) {
        titleLabel->setPosition(cx, cy + 8);
        addChild(titleLabel);
    }

    stage::Menu* menu = stage::Menu::create();
    // With the menu at the dialog's origin, the items in it and the captions added to the dialog
    // itself can use the same window coordinates.
    menu->setPosition(0, 0);
    addChild(menu);

    struct Button {
        const char* text;
        stage::Vec2 position;
        void (ExitDialog::*action)();
    };
    // In a 1280 x 720 window the centre is (640, 360), which puts restart at (756, 272) and exit
    // to its left at (536, 272).
    const Button buttons[] = {
        {kRestartText, stage::Vec2(cx + 116, cy - 88), &ExitDialog::restartTouch},
        {kExitText, stage::Vec2(cx - 104, cy - 88), &ExitDialog::exitTouch},
    };
    for (const Button& b : buttons) {
        // Copied because the callback runs after this method has returned, when the buttons array
        // and the reference b no longer exist.
        auto action = b.action;
        stage::MenuItemImage* item = stage::MenuItemImage::create(
            "bg_option.png", "bg_option.png", [this, action](stage::Ref*) { (this->*action)(); });
        // A button whose picture fails to load loses its caption too, so no text is left that
        // cannot be tapped.
        if (item == nullptr)
            continue;
        item->setPosition(b.position);
        menu->addChild(item);
        if (stage::Label* label = caption(b.text, 26)) {
            label->setPosition(b.position);
            addChild(label);
        }
    }

    if (withClose) {
        stage::MenuItemImage* close = stage::MenuItemImage::create(
            "icon_close.png", "icon_close.png", [this](stage::Ref* sender) { onClose(sender); });
        if (close != nullptr) {
            // The button hangs by its top right corner, 20 below the panel's upper edge: a panel
            // 300 high centred at 360 ends at 510, so the corner is at 490. Without a panel the
            // centre line stands in for that edge.
            const float top = panel != nullptr ? panel->getBoundingBox().getMaxY() : cy;
            close->setAnchorPoint(stage::Vec2(1, 1));
            close->setPosition(cx + 226, top - 20);
            menu->addChild(close);
        }
    }
}

// Fills the list in display order. Restart has to stay first and exit last, because
// tableCellTouched knows those two by position and reads the tag only of rows between them. For
// three segments, current 0 gives restart, next, exit; current 1 gives restart, previous, next,
// exit; current 2 gives restart, previous, exit. A single segment gets just restart and exit.
void ExitDialog::addOptionLabels(int current, int count) {
    stage::safeRelease(options);
    options = stage::Array::create();
    // The labels must outlive this call, since the table asks for them later; the destructor or
    // the next call gives this reference back.
    options->retain();
    auto add = [this](const char* text, int tag) {
        stage::Label* label = stage::Label::createWithSystemFont(text, "Arial", 28);
        if (label == nullptr)
            return;
        label->setTextColor(dialog_look::kTextColour);
        label->setTag(tag);
        options->addObject(label);
    };
    add(kRestartText, stage::Node::kInvalidTag);
    if (count != 1) {
        if (current == 0) {
            add(kNextText, kNextSegment);
        } else if (current > 0 && current < count - 1) {
            add(kPreviousText, kPreviousSegment);
            add(kNextText, kNextSegment);
        } else if (current == count - 1) {
            add(kPreviousText, kPreviousSegment);
        }
    }
    add(kExitText, stage::Node::kInvalidTag);
    // Taken from the array, not from the cases above, because a label that could not be created is
    // left out.
    optionCount = static_cast<int>(options->count());
}

void ExitDialog::addUIExitConfirmWithSegment(int current, int count, bool withClose) {
    const stage::Size win = stage::Director::getInstance()->getWinSize();
    const float cx = win.width * 0.5f;
    addDim();
    // Has to come before the layout and the table: the heights below and numberOfCellsInTableView
    // both depend on optionCount.
    addOptionLabels(current, count);
    const int n = optionCount;

    stage::Sprite* header = stage::Sprite::create("bg_head.png");
    stage::Sprite* footer = stage::Sprite::create("bg_foot.png");
    const stage::Size headSize = header != nullptr ? header->getContentSize() : stage::Size();
    const float footHeight = footer != nullptr ? footer->getContentSize().height : 0;
    // Centres the stack of footer, rows and header, built upwards from base. With a window 720
    // high, a header of 100, a footer of 60 and 4 rows, the stack is 480 high and base is 120; the
    // rows start at 180 and the header at 500. A missing picture counts as height 0.
    const float base = (win.height - (headSize.height + footHeight + n * kRowHeight)) * 0.5f;

    if (footer != nullptr) {
        footer->setAnchorPoint(stage::Vec2(0.5f, 0));
        footer->setPosition(cx, base);
        addChild(footer);
    }
    for (int i = 0; i < n; ++i) {
        if (stage::Sprite* row = stage::Sprite::create("bg_content.png")) {
            row->setAnchorPoint(stage::Vec2(0.5f, 0));
            row->setPosition(cx, base + i * kRowHeight + footHeight);
            addChild(row);
        }
    }
    if (header != nullptr) {
        header->setAnchorPoint(stage::Vec2(0.5f, 0));
        header->setPosition(cx, base + footHeight + n * kRowHeight);
        addChild(header);
    }

    stage::TableView* table =
        stage::TableView::create(this, stage::Size(kListWidth, n * kRowHeight));
    if (table != nullptr) {
        table->setDelegate(this);
        // Puts index 0, the restart row, at the top.
        table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
        table->setBounceable(n > 5);
        table->setPosition((headSize.width - kListWidth) * 0.5f, base + footHeight);
        addChild(table);
        table->reloadData();
    }

    // The close button is a child of the header and placed in its coordinates, so without a header
    // there is none.
    if (withClose && header != nullptr) {
        stage::MenuItemImage* close = stage::MenuItemImage::create(
            "btn_close.png", "btn_close.png", [this](stage::Ref* sender) { onClose(sender); });
        if (close != nullptr) {
            close->setAnchorPoint(stage::Vec2(1, 1));
            close->setPosition(headSize.width - 40, headSize.height - 70);
            stage::Menu* menu = stage::Menu::createWithItem(close);
            menu->setPosition(0, 0);
            header->addChild(menu);
        }
    }
}

stage::Size ExitDialog::tableCellSizeForIndex(stage::TableView*, ssize_t) {
    return stage::Size(kListWidth, kRowHeight);
}

ssize_t ExitDialog::numberOfCellsInTableView(stage::TableView*) {
    return optionCount;
}

stage::TableViewCell* ExitDialog::tableCellAtIndex(stage::TableView* table, ssize_t idx) {
    stage::TableViewCell* cell = table->dequeueCell();
    if (cell != nullptr) {
        // A recycled cell still holds the button picture of its former row.
        cell->removeAllChildren();
    } else {
        cell = stage::TableViewCell::create();
    }
    stage::Sprite* option = stage::Sprite::create("bg_option.png");
    if (option == nullptr)
        return cell;
    option->setPosition(kListWidth * 0.5f, kRowHeight * 0.5f);
    cell->addChild(option);

    // The index is checked before the cast, which would turn a negative value into a huge one.
    auto* label = options != nullptr && idx >= 0
                      ? options->at<stage::Label>(static_cast<size_t>(idx))
                      : nullptr;
    if (label != nullptr) {
        // The label is kept in options and reused, so it may still hang on the picture of an
        // earlier cell; it has to leave that parent before it gets a new one.
        label->removeFromParentAndCleanup(false);
        label->setDimensions(kListWidth, 28);
        label->setHorizontalAlignment(stage::TextHAlignment::Center);
        const stage::Size box = option->getContentSize();
        label->setPosition(box.width * 0.5f, box.height * 0.5f);
        option->addChild(label);
    }
    return cell;
}

template <class Choice>
void ExitDialog::choose(Choice choice) {
    if (chosen)
        return;
    // Set before the call, so that a choice made from inside the delegate is ignored as well.
    // Without a delegate the choice still counts as made. The pointer is passed by value, so the
    // delegate may take the dialog off the stage although onExit then clears the field.
    chosen = true;
    if (delegate != nullptr)
        choice(delegate);
}

void ExitDialog::tableCellTouched(stage::TableView*, stage::TableViewCell* cell) {
    if (chosen || cell == nullptr)
        return;
    const ssize_t i = cell->getIdx();
    // Keep this dialog alive through the delegate, which may take it off the stage.
    retain();
    if (i == 0) {
        choose([](ExitDialogDelegate* d) { d->onRestart(); });
    } else if (i == optionCount - 1) {
        choose([](ExitDialogDelegate* d) { d->onExitConfirm(); });
    } else {
        // For a middle row the tag is the step itself: with current 1 of 3, row 2 carries
        // kNextSegment and reports +1.
        auto* label = options->at<stage::Label>(static_cast<size_t>(i));
        const int step = label != nullptr ? label->getTag() : 0;
        choose([step](ExitDialogDelegate* d) { d->onSegment(step); });
    }
    if (isRunning()) {
        // The removal runs 0.02 seconds later, after this table callback has returned; until then
        // the chosen flag keeps further row taps out.
        runAction(stage::Sequence::create(
            {stage::DelayTime::create(kRemoveDelay),
             stage::CallFuncN::create([this](stage::Node* sender) { removeLayer(sender); })}));
    } else {
        // The delegate took the dialog off the stage: a paused removal would
        // hold it for ever.
        removeFromParentAndCleanup(true);
    }
    release();
}

void ExitDialog::restartTouch() {
    // Removal may drop the parent's reference, perhaps the last one, while this method still runs,
    // so release() comes at the very end. The other button handlers do the same.
    retain();
    choose([](ExitDialogDelegate* d) { d->onRestart(); });
    removeFromParentAndCleanup(true);
    release();
}

void ExitDialog::exitTouch() {
    retain();
    choose([](ExitDialogDelegate* d) { d->onExitConfirm(); });
    removeFromParentAndCleanup(true);
    release();
}

void ExitDialog::onClose(stage::Ref*) {
    retain();
    choose([](ExitDialogDelegate* d) { d->onCloseDialog(); });
    removeFromParentAndCleanup(true);
    release();
}

void ExitDialog::removeLayer(stage::Ref*) {
    removeFromParentAndCleanup(true);
}
