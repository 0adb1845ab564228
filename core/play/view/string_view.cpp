/*
 * Turns presses and plucks into changes of the string's sprites and takes them back afterwards.
 * The sprite lists share one press index, so they must be filled in that order. `pressed` and
 * `shaking` keep each string's code for the undoing. Hiding a press leaves the tint in place;
 * stopShake clears it, and only after startShake has recorded a code.
 */
#include "core/play/view/string_view.h"

#include "core/play/glyph_tables.h"
#include "core/play/string_shake.h"
#include "core/play/view/play_scene_tags.h"
#include "stage/array.h"
#include "stage/sprite.h"

namespace {

// The reference taken here is the one the destructor gives back.
stage::Array* retainedArray() {
    stage::Array* array = stage::Array::create();
    array->retain();
    return array;
}

}  // namespace

StringView::StringView(const PipaViewSpec& viewSpec, PipaView pipaView)
    : layout(viewSpec),
      view(pipaView),
      segments(retainedArray()),
      glyphs(retainedArray()),
      sparks(retainedArray()) {}

StringView::~StringView() {
    for (stage::Array* list : {segments, glyphs, sparks}) {
        list->removeAllObjects();
        list->release();
    }
}

void StringView::reset() {
    // -1 stands for none, since 0 is a real code, the first segment.
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) shaking[s] = pressed[s] = -1;
}

void StringView::setGlyph(int index, int glyph, bool visible, bool plainPicture) {
    auto* sprite = glyphs->at<stage::Sprite>(static_cast<size_t>(index));
    if (sprite == nullptr || glyph < 0 || glyph >= kGlyphCount)
        return;
    sprite->setTexture(plainPicture && visible ? noteNumberImages[glyph]
                                               : noteNumberImagesIpad[glyph]);
    sprite->setVisible(visible);
}

void StringView::showPressTip(int s, int code) {
    if (!layout.validString(s) || !layout.validCode(code))
        return;
    if (view == PipaView::Main) {
        if (auto* spark = sparks->at<stage::Node>(static_cast<size_t>(layout.pressIndex(s, code))))
            spark->setVisible(true);
    }
    // On the main view, string 2 at code 5 greys indexes 26 to 31.
    if (code != layout.openSegment)
        tintSegments(segments, layout.pressIndex(s, 0), layout.pressIndex(s, code),
                     stage::Color3B::gray());
    const int g = codeFret(view, code);
    setGlyph(layout.pressIndex(s, g), openNotes[s] + g, true, false);
    pressed[s] = code;
}

void StringView::hidePressTip(int s) {
    if (!layout.validString(s))
        return;
    if (view == PipaView::Main) {
        // The spark marks the press.
        if (pressed[s] >= 0) {
            if (auto* spark =
                    sparks->at<stage::Node>(static_cast<size_t>(layout.pressIndex(s, pressed[s]))))
                spark->setVisible(false);
        }
    } else {
        // The note's name marks the press (the open string's when none is pressed).
        const int g = codeFret(view, pressed[s]);
        if (auto* glyph = glyphs->at<stage::Sprite>(static_cast<size_t>(layout.pressIndex(s, g))))
            glyph->setVisible(false);
    }
    pressed[s] = -1;
}

void StringView::startShake(int s, int code) {
    if (!layout.validString(s) || !layout.validCode(code))
        return;
    const int f = codeFret(view, code);
    // Past the last shaking segment nothing moves and no callback comes, but the code is still
    // recorded for a later stopShake.
    if (f <= layout.lastShakingSegment) {
        shakeSegments(
            segments, layout.pressIndex(s, f), layout.pressIndex(s, layout.lastShakingSegment),
            centreX + layout.stringX[s], [this](stage::Node* node) {
                // The tag gives the string back: on the main view 131 - 100 = 31, and 31 / 13 = 2.
                // The callback holds `this`, so the view must outlive the shake.
                if (node != nullptr)
                    stopShake(layout.stringOf(node->getTag() - PlaySceneTags::kTagSegmentBase));
            });
    }
    shaking[s] = code;
}

void StringView::stopShake(int s) {
    if (!layout.validString(s))
        return;
    // With no code recorded the sprites stay as they are, so a repeated call changes nothing.
    const int b = shaking[s];
    if (b >= 0) {
        // The shake whitened only from the fret down; this also clears the segments above it.
        if (b != layout.openSegment)
            tintSegments(segments, layout.pressIndex(s, 0), layout.pressIndex(s, b),
                         stage::Color3B::white());
        const int g = codeFret(view, b);
        settleSegments(segments, layout.pressIndex(s, g), layout.pressIndex(s, layout.lastShakingSegment),
                       centreX + layout.stringX[s]);
        if (view == PipaView::Main) {
            // The glyph returns to its rest state: the plain picture if names show and the note is
            // no sharp, hidden otherwise.
            const int n = openNotes[s] + g;
            setGlyph(layout.pressIndex(s, g), n, namesAtRest && !isSharpGlyph(n), true);
        } else if (auto* glyph =
                       glyphs->at<stage::Sprite>(static_cast<size_t>(layout.pressIndex(s, g)))) {
            glyph->setVisible(false);
        }
    }
    shaking[s] = -1;
}
