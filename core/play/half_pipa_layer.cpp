// The extended view shown while a song is demonstrated: 30 positions per string,
// press tips and string shakes, no touches.
#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "core/play/string_shake.h"
#include "core/play/string_sprites.h"

#include "core/score/pipa_placement.h"
#include "core/score/pipa_strings.h"
#include "stage/sprite.h"

namespace {

const float kHalfStringX[MainPlayScene::kStrings] = {-120, -35, 51, 138};
const float kHalfYOffset = -10.5f;

float halfSegmentHeight(int p, float edge) {
    if (p == 0)
        return edge + 36.0f;
    if (p <= 5)
        return 24.0f;
    if (p == 6)
        return 36.0f;
    if (p <= 11)
        return 28.0f;
    if (p <= 28)
        return 22.0f;
    return 103.0f;
}

bool validString(int s) {
    return s >= 0 && s < MainPlayScene::kStrings;
}

}  // namespace

void MainPlayScene::addPipaHalfLayer() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const float E = edgeTB;

    stage::Layer* layer = stage::Layer::create();
    layer->setContentSize(visibleSize);
    layer->setPosition(visibleOrigin);
    addChild(layer, kTagHalfLayer, kTagHalfLayer);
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
    if (stage::Sprite* spark = stage::Sprite::create("spark_ipad.png")) {
        spark->setPosition(wheelAt);
        spark->setVisible(false);
        layer->addChild(spark, kTagWheelSpark, kTagWheelSpark);
    }

    for (int i = 0; i < kStrings * kHalfSegments; ++i) {
        const int s = i / kHalfSegments;
        const int p = i % kHalfSegments;
        float top = H + kHalfYOffset + 36 + E;
        for (int q = 0; q < p; ++q) top -= halfSegmentHeight(q, E);
        const float h = halfSegmentHeight(p, E);
        const float x = W / 2 + kHalfStringX[s];

        stage::Sprite* segment = makeStringSegment(s, h);
        segment->setPosition(x, top - h);
        layer->addChild(segment, 100, kTagSegmentBase + i);
        halfStringSegments->addObject(segment);

        stage::Sprite* glyph = spriteOrBlank(noteNumberImagesIpad[halfOpenNotes[s] + p]);
        glyph->setPosition(x - 6, p == 0 ? H + kHalfYOffset - 736 : top);
        glyph->setVisible(false);
        layer->addChild(glyph, 400, kTagGlyphBase + i);
        halfNoteGlyphs->addObject(glyph);
    }
    for (int s = 0; s < kStrings; ++s) {
        stage::Sprite* cap = stage::Sprite::create("string_hat.png");
        if (cap == nullptr)
            continue;
        cap->setAnchorPoint(stage::Vec2(0.5f, 0));
        cap->setPosition(W / 2 + kHalfStringX[s] - 1, H + kHalfYOffset - 775.5f);
        layer->addChild(cap, 200, kTagStringCapBase + s);
    }
}

int MainPlayScene::halfPressIdxWithNote(int key) {
    PipaPlacement placement{soundingIndex, handPosition};
    int index = placement.extendedIndex(key);
    handPosition = placement.handPosition;
    return index;
}

void MainPlayScene::showHalfPressTip(int s, int c) {
    if (!validString(s) || c < 0 || c >= kHalfSegments)
        return;
    const int g = codeFret(PipaView::Extended, c);
    setGlyph(halfNoteGlyphs, kHalfSegments * s + g, halfOpenNotes[s] + g, true, false);
    if (c != 29)
        tintSegments(halfStringSegments, kHalfSegments * s, kHalfSegments * s + c,
                     stage::Color3B::gray());
    halfPressedSegment[s] = c;
}

void MainPlayScene::hideHalfPressTip(int s) {
    if (!validString(s))
        return;
    const int g = codeFret(PipaView::Extended, halfPressedSegment[s]);
    if (auto* glyph =
            halfNoteGlyphs->at<stage::Sprite>(static_cast<size_t>(kHalfSegments * s + g))) {
        glyph->setVisible(false);
    }
    halfPressedSegment[s] = -1;
}

void MainPlayScene::startHalfStringShake(int s, int c) {
    if (!validString(s) || c < 0 || c >= kHalfSegments)
        return;
    const int f = codeFret(PipaView::Extended, c);
    if (f <= 28) {
        shakeSegments(halfStringSegments, kHalfSegments * s + f, kHalfSegments * s + 28,
                      visibleSize.width / 2 + kHalfStringX[s],
                      [this](stage::Node* node) { finishedHalfAction(node); });
    }
    halfShakingSegment[s] = c;
}

void MainPlayScene::finishedHalfAction(stage::Node* node) {
    if (node == nullptr)
        return;
    stopHalfStringShake((node->getTag() - kTagSegmentBase) / kHalfSegments);
}

void MainPlayScene::stopHalfStringShake(int s) {
    if (!validString(s))
        return;
    const int b = halfShakingSegment[s];
    if (b >= 0) {
        if (b != 29)
            tintSegments(halfStringSegments, kHalfSegments * s, kHalfSegments * s + b,
                         stage::Color3B::white());
        const int first = codeFret(PipaView::Extended, b);
        settleSegments(halfStringSegments, kHalfSegments * s + first, kHalfSegments * s + 28,
                       visibleSize.width / 2 + kHalfStringX[s]);
        if (auto* glyph =
                halfNoteGlyphs->at<stage::Sprite>(static_cast<size_t>(kHalfSegments * s + first))) {
            glyph->setVisible(false);
        }
    }
    halfShakingSegment[s] = -1;
}
