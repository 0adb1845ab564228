// The exit and segment dialog on a running scene: rows, choices, removal,
// modality and what each layout draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui/exit_dialog.h"
#include "stage/array.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/renderer.h"
#include "stage/sprite.h"
#include "stage/table_view.h"
#include "tests/ui/dialog_test_support.h"

namespace {

using stage::Vec2;

// Writes each callback down as text in the order it arrives, so one comparison checks which choice
// was made, its argument and that it came only once. A step back reads "segment -1".
struct RecordingDelegate : ExitDialogDelegate {
    void onCloseDialog() override { calls.push_back("close"); }
    void onRestart() override { calls.push_back("restart"); }
    void onSegment(int step) override { calls.push_back("segment " + std::to_string(step)); }
    void onExitConfirm() override { calls.push_back("exit"); }
    std::vector<std::string> calls;
};

// Later names in this declaration use earlier ones, so the order matters. The centre is (360,
// 640).
constexpr float kW = 720, kH = 1280, kCx = kW * 0.5f, kCy = kH * 0.5f;
// Placeholder sizes of the header and footer pictures.
constexpr float kHeadW = 720, kHeadH = 120, kFootH = 40;

// Bottom edge of the segment layout when footer, rows and header are stacked and centred on the
// screen's height. With rows of 80 units, four rows make 480, which leaves (1280 - 480) / 2 = 400
// below.
float listBase(int rows) {
    return (kH - (kHeadH + kFootH + rows * ExitDialog::kRowHeight)) * 0.5f;
}
// The centre of row i of the segment list, which fills from the top.
Vec2 rowCentre(int rows, int i) {
    // Row 0 is the highest, while y grows upward, so the index is counted back from the number of
    // rows. For four rows of 80, row 0 is centred at 400 + 40 + 3.5 * 80 = 720 and row 3 at 480.
    return Vec2(kCx, listBase(rows) + kFootH + (rows - i - 0.5f) * ExitDialog::kRowHeight);
}
// Centres of the two buttons of the confirm layout, at (476, 552) and (256, 552): restart is on
// the right and exit on the left.
const Vec2 kRestartButton(kCx + 116, kCy - 88);
const Vec2 kExitButton(kCx - 104, kCy - 88);

class ExitDialogTest : public pipa::test::DialogTest {
protected:
    // Puts an empty dialog on the scene; the caller then picks a layout with one of the
    // addUIExitConfirm methods. The second 3000 is the tag that shown() looks for. The pointer
    // carries no reference of its own, so a test that uses the dialog after its removal must
    // retain it first.
    ExitDialog* addDialog(ExitDialogDelegate* d) {
        ExitDialog* dialog = ExitDialog::create();
        dialog->setDelegate(d);
        scene->addChild(dialog, 3000, 3000);
        return dialog;
    }
    bool shown() const { return scene->getChildByTag(3000) != nullptr; }
    // Captions in option order. The cast is unchecked and relies on the options array holding
    // nothing but labels; call this once the layout has been built.
    std::vector<std::string> rowTexts(ExitDialog* dialog) {
        std::vector<std::string> texts;
        for (stage::Ref* r : *dialog->getOptions()) {
            auto* label = static_cast<stage::Label*>(r);
            texts.push_back(label->getString());
        }
        return texts;
    }
    RecordingDelegate delegate;
};

TEST_F(ExitDialogTest, SegmentRowsAndTheChoiceEachRowMakes) {
    struct Case {
        int current, count;
        std::vector<std::string> rows;
        std::vector<std::string> choices;  // what touching each row tells the delegate
    };
    // The current segment counts from 0, so of three segments the first has only a next one, the
    // last (2) only a previous one and the middle both. Restart and exit frame the list in each
    // case. Both vectors of a case need the same length, since row i is checked against choice i.
    const std::vector<Case> cases = {
        {0, 1, {"重新开始", "确认退出"}, {"restart", "exit"}},
        {0, 3, {"重新开始", "下一段", "确认退出"}, {"restart", "segment 1", "exit"}},
        {1,
         3,
         {"重新开始", "上一段", "下一段", "确认退出"},
         {"restart", "segment -1", "segment 1", "exit"}},
        {2, 3, {"重新开始", "上一段", "确认退出"}, {"restart", "segment -1", "exit"}},
        {3, 3, {"重新开始", "确认退出"}, {"restart", "exit"}},  // out of range: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("current " + std::to_string(c.current) + " of " + std::to_string(c.count));
        const int n = static_cast<int>(c.rows.size());
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            delegate.calls.clear();
            // A choice removes the dialog, so each row is tried on a new one.
            ExitDialog* dialog = addDialog(&delegate);
            dialog->addUIExitConfirmWithSegment(c.current, c.count, true);
            ASSERT_EQ(dialog->getOptionCount(), n);
            EXPECT_EQ(rowTexts(dialog), c.rows);

            tap(rowCentre(n, i));
            EXPECT_EQ(delegate.calls, std::vector<std::string>{c.choices[i]});
            tap(rowCentre(n, i));  // a second tap before it has gone chooses nothing more
            EXPECT_EQ(delegate.calls.size(), 1u);
            // No time has passed since the taps. This frame brings it to 0.01 s, short of the 0.02
            // s delay, and the next to 0.026 s, just past it.
            frame(0.01f);
            EXPECT_TRUE(shown()) << "a row's choice leaves the dialog up for 0.02 s";
            frame(0.016f);
            EXPECT_FALSE(shown());
        }
    }
}

// Unlike a segment row, these buttons take the dialog away within the tap itself, so no frame runs
// before the check. The same must hold with no delegate set, when there is nobody to tell.
TEST_F(ExitDialogTest, ButtonsTellTheDelegateAndRemoveTheDialogAtOnce) {
    const float popTop = kCy + 160;  // the panel picture is 500 x 320
    struct Case {
        const char* layout;
        Vec2 at;
        const char* choice;
    };
    // The close buttons are placed from the corner of their picture. In the confirm layout that
    // gives (566, 760). In the segment layout, three rows start at 440, so the button lies at
    // (660, 440 + 40 + 240 + 120 - 90 = 750).
    const Case cases[] = {
        {"confirm", kRestartButton, "restart"},
        {"confirm", kExitButton, "exit"},
        {"confirm", Vec2(kCx + 226 - 20, popTop - 20 - 20), "close"},
        {"segment",
         Vec2((kW - kHeadW) * 0.5f + kHeadW - 40 - 20,
              listBase(3) + kFootH + 3 * 80 + kHeadH - 70 - 20),
         "close"},
    };
    for (const Case& c : cases) {
        for (bool withDelegate : {true, false}) {
            SCOPED_TRACE(std::string(c.layout) + " " + c.choice +
                         (withDelegate ? "" : " without a delegate"));
            delegate.calls.clear();
            ExitDialog* dialog = addDialog(withDelegate ? &delegate : nullptr);
            if (std::string(c.layout) == "confirm")
                dialog->addUIExitConfirmWithTitle("是否退出歌曲练习？", true);
            else
                dialog->addUIExitConfirmWithSegment(0, 3, true);
            tap(c.at);
            EXPECT_FALSE(shown());
            EXPECT_EQ(delegate.calls, withDelegate ? std::vector<std::string>{c.choice}
                                                   : std::vector<std::string>{});
        }
    }
}

// The learner reads a caption and taps it: the choice must be the caption's.
TEST_F(ExitDialogTest, EachCaptionSitsOnTheButtonOrRowThatMakesItsChoice) {
    // Finds the caption in the node tree and taps there, instead of using the position constants,
    // so a caption swapped onto the wrong button would be noticed. Segment 1 of 3 is used because
    // it shows all four rows.
    struct Case {
        const char* layout;
        const char* caption;
        const char* choice;
    };
    const Case cases[] = {
        {"confirm", "重新开始", "restart"}, {"confirm", "确认退出", "exit"},
        {"segment", "重新开始", "restart"}, {"segment", "上一段", "segment -1"},
        {"segment", "下一段", "segment 1"}, {"segment", "确认退出", "exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.caption);
        delegate.calls.clear();
        ExitDialog* dialog = addDialog(&delegate);
        if (std::string(c.layout) == "confirm")
            dialog->addUIExitConfirmWithTitle("是否退出歌曲欣赏？", false);
        else
            dialog->addUIExitConfirmWithSegment(1, 3, false);
        std::vector<stage::Label*> labels;
        // Walks the whole tree with an explicit stack, as the labels may sit at any depth below
        // the dialog.
        std::vector<stage::Node*> todo{dialog};
        while (!todo.empty()) {
            stage::Node* n = todo.back();
            todo.pop_back();
            if (auto* label = dynamic_cast<stage::Label*>(n);
                label && label->getString() == c.caption)
                labels.push_back(label);
            for (stage::Node* child : n->getChildren()) todo.push_back(child);
        }
        // Exactly one match is required, otherwise the tap could land on a different label with
        // the same text.
        ASSERT_EQ(labels.size(), 1u);
        // A node's position is given in its parent's space, so the parent does the conversion.
        tap(labels[0]->getParent()->convertToWorldSpace(labels[0]->getPosition()));
        EXPECT_EQ(delegate.calls, std::vector<std::string>{c.choice});
        // Long enough for the 0.02 s delay of a row; a confirm button has removed the dialog
        // already. One check thus serves both layouts.
        frame(0.05f);
        EXPECT_FALSE(shown());
    }
}

// A list of at most four rows fits its view: a drag leaves every row where it is.
TEST_F(ExitDialogTest, TheSegmentListDoesNotMoveUnderADraggingFinger) {
    for (int count : {1, 2, 3}) {
        SCOPED_TRACE(count);
        ExitDialog* dialog = addDialog(&delegate);
        dialog->addUIExitConfirmWithSegment(1, count, false);
        const int n = dialog->getOptionCount();
        stage::TableView* table = nullptr;
        for (stage::Node* child : dialog->getChildren()) {
            if (auto* t = dynamic_cast<stage::TableView*>(child))
                table = t;
        }
        ASSERT_NE(table, nullptr);
        const Vec2 before = table->getContentOffset();
        auto& events = director->getEventDispatcher();
        const Vec2 from = rowCentre(n, 0);
        events.touchesBegan({{1, from}});
        // Each distance is measured from the starting point, not from the previous move, so the
        // finger ends 60 units down, beyond the lower edge of the 80 unit row it started in.
        for (float dy : {20.0f, 40.0f, 60.0f}) {
            events.touchesMoved({{1, from - Vec2(0, dy)}});
            EXPECT_EQ(table->getContentOffset(), before) << "dragged down by " << dy;
        }
        events.touchesEnded({{1, from - Vec2(0, 60)}});
        // Gives a late scroll or a delayed choice time to show itself before the final checks.
        frame(0.3f);
        EXPECT_EQ(table->getContentOffset(), before);
        EXPECT_TRUE(delegate.calls.empty()) << "a drag chooses nothing";
        // Nothing was chosen, so the dialog is still up and has to be removed before the next
        // round.
        dialog->removeFromParent();
    }
}

TEST_F(ExitDialogTest, WithoutCloseNeitherLayoutHasACloseButton) {
    // Counts the menu items anywhere below a node. The confirm layout has two for restart and
    // exit, plus one for close. Segment rows are not menu items, so there the close button is the
    // only one that can be found.
    auto items = [](stage::Node* root) {
        int count = 0;
        std::vector<stage::Node*> todo{root};
        while (!todo.empty()) {
            stage::Node* n = todo.back();
            todo.pop_back();
            count += dynamic_cast<stage::MenuItem*>(n) != nullptr;
            for (stage::Node* child : n->getChildren()) todo.push_back(child);
        }
        return count;
    };
    for (bool withClose : {true, false}) {
        SCOPED_TRACE(withClose ? "with close" : "without close");
        ExitDialog* confirm = addDialog(&delegate);
        confirm->addUIExitConfirm(withClose);
        EXPECT_EQ(items(confirm), withClose ? 3 : 2);
        confirm->removeFromParent();

        ExitDialog* segments = addDialog(&delegate);
        segments->addUIExitConfirmWithSegment(1, 3, withClose);
        EXPECT_EQ(items(segments), withClose ? 1 : 0);
        segments->removeFromParent();
    }
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(ExitDialogTest, TouchesBesideTheDialogNeverReachWhatLiesBelow) {
    int below = 0;
    addTouchCounterBelow(&below);
    // Without this first tap, a counter that never heard anything would let the test pass for the
    // wrong reason. It comes before the dialog exists, so it adds no dialog line to the log.
    tap(Vec2(10, 10));
    ASSERT_EQ(below, 1) << "the counter itself must hear touches";

    ExitDialog* dialog = addDialog(&delegate);
    dialog->addUIExitConfirmWithSegment(1, 3, true);
    // The last point, (715, 640), is level with the second of the four rows but near the screen's
    // edge, and still chooses nothing. Three taps must give three log lines, which shows that the
    // dialog itself took them.
    for (Vec2 at : {Vec2(10, 10), Vec2(kCx, kH - 5), Vec2(kW - 5, kCy)}) tap(at);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(logged("ExitDialog::onTouchBegan"), 3u);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(ExitDialogTest, LeavingTheStageClearsTheDelegate) {
    ExitDialog* dialog = addDialog(&delegate);
    dialog->addUIExitConfirm(false);
    // Keeps the dialog alive after the scene lets go of it, so that it can still be questioned.
    // The release at the end pairs with this.
    dialog->retain();
    dialog->removeFromParent();
    EXPECT_EQ(dialog->getDelegate(), nullptr);
    // Called directly, as a late button press would be: with the delegate cleared it must do
    // nothing harmful and reach nobody.
    dialog->restartTouch();
    EXPECT_TRUE(delegate.calls.empty());
    dialog->release();
}

TEST_F(ExitDialogTest, EachLayoutDrawsItsPicturesAndTitle) {
    // Splits 0xRRGGBB into an opaque colour, so 0x3A3A48 becomes (58, 58, 72).
    auto colour = [](uint32_t rgb) {
        return stage::Color4B(rgb >> 16, (rgb >> 8) & 255, rgb & 255, 255);
    };
    // Frame pixels are design units here (the frame is the design size), y down.
    auto pixel = [this](const stage::Renderer& r, Vec2 at) {
        // The scene counts y from the bottom and the frame from the top, so a point at y = 5 is
        // read from row 1275.
        return r.pixelAt(static_cast<int>(at.x), static_cast<int>(kH - at.y));
    };
    // What the dimming layer leaves of white: 255 * (255 - 190) / 255 = 65.
    const stage::Color4B dimmedWhite(65, 65, 65, 255);  // white under (0, 0, 0, 190)

    ExitDialog* confirm = addDialog(&delegate);
    confirm->addUIExitConfirmWithTitle("是否退出歌曲练习？", true);
    {
        stage::Renderer r = stage::Renderer::forDirector();
        // The white background makes the dimming measurable, since the expected grey is worked out
        // from it.
        r.clear(stage::Color4B(255, 255, 255, 255));
        r.render(scene);
        EXPECT_EQ(pixel(r, Vec2(5, 5)), dimmedWhite);
        EXPECT_EQ(pixel(r, Vec2(kCx - 200, kCy + 100)), colour(0x3A3A48));     // panel
        EXPECT_EQ(pixel(r, kRestartButton + Vec2(-80, 0)), colour(0x7A5C3E));  // button
        EXPECT_EQ(pixel(r, kExitButton + Vec2(80, 0)), colour(0x7A5C3E));
        // The title's text colour lies somewhere along its line.
        bool titleInk = false;
        // Glyph positions depend on the font, so an area of 300 by 20 pixels is searched and one
        // pixel of the exact text colour is enough; blended edges do not match.
        for (float x = kCx - 150; x < kCx + 150; ++x)
            for (float y = kCy; y < kCy + 20; ++y)
                titleInk |= pixel(r, Vec2(x, y)) == stage::Color4B(243, 223, 193, 255);
        EXPECT_TRUE(titleInk);
    }
    // With two dialogs up, the dimming would apply twice and white would fall to about 17 instead
    // of 65.
    confirm->removeFromParent();

    ExitDialog* segments = addDialog(&delegate);
    segments->addUIExitConfirmWithSegment(1, 3, false);
    frame();
    {
        stage::Renderer r = stage::Renderer::forDirector();
        r.clear(stage::Color4B(255, 255, 255, 255));
        r.render(scene);
        // Four rows start at 400, which puts the footer sample at y = 424 and the header sample at
        // 400 + 40 + 320 + 60 = 820. The row samples lie left of centre, away from the caption:
        // one on the row picture, one on the button.
        const float base = listBase(4);
        EXPECT_EQ(pixel(r, Vec2(5, 5)), dimmedWhite);
        EXPECT_EQ(pixel(r, Vec2(kCx - 300, base + kFootH / 2 + 4)), colour(0x2E2E38));  // footer
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            Vec2 row = rowCentre(4, i);
            EXPECT_EQ(pixel(r, row + Vec2(-300, 0)), colour(0x34343F));  // row picture
            EXPECT_EQ(pixel(r, row + Vec2(-85, 0)), colour(0x7A5C3E));   // option button
        }
        EXPECT_EQ(pixel(r, Vec2(kCx - 200, base + kFootH + 4 * 80 + kHeadH / 2)),
                  colour(0x3A3A48));  // header
    }
}

TEST_F(ExitDialogTest, ARowWhoseDelegateTookTheDialogAwayLeavesNothingBehind) {
    // Removes the dialog from inside the callback, while the dialog is still handling the row's
    // touch.
    struct Remover : ExitDialogDelegate {
        void onCloseDialog() override {}
        void onRestart() override { dialog->removeFromParent(); }
        void onSegment(int) override {}
        void onExitConfirm() override {}
        ExitDialog* dialog = nullptr;
    } remover;
    ExitDialog* dialog = addDialog(&remover);
    remover.dialog = dialog;
    dialog->addUIExitConfirmWithSegment(0, 1, false);
    // The extra reference keeps the count readable once the dialog is off the scene. Anything else
    // still holding the dialog after the frame would push the count above 1.
    dialog->retain();
    // Segment 0 of 1 has just two rows, and row 0 is restart, the one callback that removes the
    // dialog.
    tap(rowCentre(2, 0));
    EXPECT_FALSE(shown());
    frame();  // drains the pool
    EXPECT_EQ(dialog->getReferenceCount(), 1u) << "only the test's own: no removal left waiting";
    dialog->release();
}

}  // namespace
