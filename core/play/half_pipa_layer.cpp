// The extended view shown while a song is demonstrated: 30 positions per string,
// press tips and string shakes, no touches.
#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "core/play/string_shake.h"
#include "core/play/string_sprites.h"
#include "core/play/view/pipa_view_spec.h"

#include "core/score/pipa_placement.h"
#include "core/score/pipa_strings.h"
#include "stage/sprite.h"

namespace {

// Builds the view of the strings used for demonstrations and passes tips and shakes on to it.
// addPipaHalfLayer() hangs the pictures on a layer that starts hidden and fills halfStrings_ with
// one segment and one glyph per press index. The small methods after it act through halfStrings_,
// so the layer has to be built before they are used.
const PipaViewSpec& kView = PipaViewSpec::half();
// Shifts the wheel, strings, glyphs and caps together; the body picture stays at the top edge.
const float kHalfYOffset = -10.5f;

}  // namespace

void MainPlayScene::addPipaHalfLayer() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const float E = edgeTB;

    stage::Layer* layer = stage::Layer::create();
    layer->setContentSize(visibleSize);
    layer->setPosition(visibleOrigin);
    addChild(layer, kTagHalfLayer, kTagHalfLayer);
    // Leaves room for both edges: a height of 1000 with an edge of 50 gives a scale of 0.9.
    layer->setScale(E > 0 ? (H - 2 * E) / H : 1.0f);
    layer->setVisible(false);

    if (stage::Sprite* body = stage::Sprite::create("bg_opus_pipa.png")) {
        body->setAnchorPoint(stage::Vec2(0.5f, 1));
        body->setPosition(W / 2, H);
        layer->addChild(body, kTagHalfBody, kTagHalfBody);
        if (stage::Sprite* extension = stage::Sprite::create("bg_play_extension.png")) {
            extension->setAnchorPoint(stage::Vec2(0, 0));
            extension->setPosition(0, body->getContentSize().height);
            body->addChild(extension);
        }
    }

    const stage::Vec2 wheelAt(W / 4 - 60, H + kHalfYOffset - 647);
    if (stage::Sprite* wheel = stage::Sprite::create("btn_skill_wheel.png")) {
        wheel->setPosition(wheelAt);
        layer->addChild(wheel, kTagSkillWheel, kTagSkillWheel);
    }
    // Shares the wheel's position, so the two must move together.
    if (stage::Sprite* spark = stage::Sprite::create("spark_ipad.png")) {
        spark->setPosition(wheelAt);
        spark->setVisible(false);
        layer->addChild(spark, kTagWheelSpark, kTagWheelSpark);
    }

    for (int i = 0; i < kView.pressIndexCount(); ++i) {
        const int s = kView.stringOf(i);
        const int p = kView.codeOf(i);
        // The top is the start height less the segments above: if codes 0 and 1 are 40 and 30
        // high, code 2 starts 70 lower.
        float top = H + kHalfYOffset + 36 + E;
        for (int q = 0; q < p; ++q) top -= kView.segmentHeight(q, E);
        const float h = kView.segmentHeight(p, E);
        const float x = W / 2 + kView.stringX[s];

        stage::Sprite* segment = makeStringSegment(s, h);
        segment->setPosition(x, top - h);
        layer->addChild(segment, 100, kTagSegmentBase + i);
        // Appended in loop order, so entry i is press index i only if the array was empty before.
        halfStrings_.segments->addObject(segment);

        // The open note must be set by now. An open note of 20 and code 5 pick entry 25; with
        // codes up to 29, an open note above 40 would run past the table's 70 entries.
        stage::Sprite* glyph = spriteOrBlank(noteNumberImagesIpad[halfStrings_.openNotes[s] + p]);
        // The open string's glyph sits near the foot, 39.5 above the cap's base, not at its
        // segment's top.
        glyph->setPosition(x - 6, p == 0 ? H + kHalfYOffset - 736 : top);
        glyph->setVisible(false);
        layer->addChild(glyph, 400, kTagGlyphBase + i);
        halfStrings_.glyphs->addObject(glyph);
    }
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
        stage::Sprite* cap = stage::Sprite::create("string_hat.png");
        if (cap == nullptr)
            continue;
        cap->setAnchorPoint(stage::Vec2(0.5f, 0));
        cap->setPosition(W / 2 + kView.stringX[s] - 1, H + kHalfYOffset - 775.5f);
        // Order 200 puts the caps over the strings at 100 and under the glyphs at 400.
        layer->addChild(cap, 200, kTagStringCapBase + s);
    }
}

// Takes a string and a code on it, not a press index; the main strings keep their own state.
void MainPlayScene::showHalfPressTip(int s, int c) {
    halfStrings_.showPressTip(s, c);
}

void MainPlayScene::hideHalfPressTip(int s) {
    halfStrings_.hidePressTip(s);
}

void MainPlayScene::startHalfStringShake(int s, int c) {
    halfStrings_.startShake(s, c);
}

void MainPlayScene::stopHalfStringShake(int s) {
    halfStrings_.stopShake(s);
}
