// Set-up, the node tree of the home screen and the main strings, and teardown.
#include <algorithm>
#include <cstdio>

#include "core/net/pf_http_request.h"
#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"
#include "core/play/string_sprites.h"
#include "core/play/view/pipa_view_spec.h"
#include "core/staff/staff_view_layer.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "stage/director.h"
#include "stage/event_dispatcher.h"
#include "stage/keep_inside.h"
#include "stage/label.h"
#include "stage/layer_color.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/notification_center.h"
#include "stage/scale9_sprite.h"
#include "stage/sprite.h"

// Does not own the scene. It is set in init and reset by the destructor of the scene it points to.
MainPlayScene* currentPlayScene = nullptr;

namespace {

const PipaViewSpec& kView = PipaViewSpec::main();

// The exit button's place in the play menu, as a share of the screen's width.
// No button of the row is wider than twice that share, so that on a screen
// narrower than the design the row still fits, its buttons apart.
constexpr float kPlayMenuFirstX = 0.078f;

// A layer covering the visible part of the screen: what it holds is placed from
// the screen's lower left corner.
stage::Layer* screenLayer(const stage::Vec2& origin, const stage::Size& visible) {
    stage::Layer* layer = stage::Layer::create();
    layer->setContentSize(visible);
    layer->setPosition(origin);
    return layer;
}

}  // namespace

MainPlayScene* MainPlayScene::createScene() {
    return create();
}

MainPlayScene* MainPlayScene::create() {
    return stage::createWithInit<MainPlayScene>();
}

// The order counts: screen measures, tuning and string state come before addElement, which places
// nodes by them and appends to the string lists. Listeners and observers are added once the tree
// exists.
bool MainPlayScene::init() {
    if (!stage::Scene::init())
        return false;
    PlatformUtils* platform = PlatformUtils::getInstance();
    platform->onUmengEvent("HomeEnter", "");
    // From this point the host's callbacks reach the scene, although its nodes are not built yet.
    currentPlayScene = this;

    visibleSize = stage::Director::getInstance()->getVisibleSize();
    visibleOrigin = stage::Director::getInstance()->getVisibleOrigin();
    edgeTB = platform->getEdgeTB();
    noviceNo = platform->isNoviceNo();

    // The tuning picks a row of the open-note tables just below, so it is clamped before use.
    currentTuning = clampTuning(platform->getCurrentTuning());
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
        mainStrings_.openNotes[s] = kMainOpenNotes[currentTuning][s];
        halfStrings_.openNotes[s] = kHalfOpenNotes[currentTuning][s];
    }

    // Both views are reset before their sprites are built, because addMainStrings appends to the
    // lists and relies on position i being press index i.
    for (StringView* strings : {&mainStrings_, &halfStrings_}) {
        strings->reset();
        strings->centreX = visibleSize.width / 2;
    }
    mainStrings_.namesAtRest = noviceNo;
    // Paired with stop in the destructor.
    stringInput_.start();

    addElement();
    addPipaHalfLayer();

    stage::EventDispatcher& events = stage::Director::getInstance()->getEventDispatcher();
    auto* touches = stage::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<stage::Touch*>& t) {
        stringInput_.touchesBegan(t);
    };
    touches->onTouchesMoved = [this](const std::vector<stage::Touch*>& t) {
        stringInput_.touchesMoved(t);
    };
    touches->onTouchesEnded = [this](const std::vector<stage::Touch*>& t) {
        stringInput_.touchesEnded(t);
    };
    touches->onTouchesCancelled = [this](const std::vector<stage::Touch*>& t) {
        stringInput_.touchesCancelled(t);
    };
    // The listener is tied to this scene, whose pointer its callbacks capture.
    events.addEventListenerWithSceneGraphPriority(touches, this);
    auto* keys = stage::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](stage::KeyCode key) {
        if (key == stage::KeyCode::Back)
            homeNavigation_.onBackKey();
    };
    events.addEventListenerWithSceneGraphPriority(keys, this);

    stage::NotificationCenter& center = stage::NotificationCenter::getInstance();
    // Both observers are registered under this, the key by which the destructor removes them
    // together; their callbacks capture the scene and must not stay behind.
    center.addObserver(
        this, [this](stage::Ref* object) { onSongLibSelected(object); }, "onSongLibSelected");
    center.addObserver(
        this, [this](stage::Ref* object) { onSettingEnd(object); }, "onSettingPipaEnd");

    homeNavigation_.refreshSystemTipsHome();
    return true;
}

MainPlayScene::~MainPlayScene() {
    // The app keeps its scene for the whole process; anything that outlives it
    // (a test, a shut-down) must not reach a destroyed scene through the host.
    if (currentPlayScene == this)
        currentPlayScene = nullptr;
    // Shakes call back into the scene; none may outlive it.
    for (stage::Array* list : {mainStrings_.segments, halfStrings_.segments}) {
        if (list == nullptr)
            continue;
        for (stage::Ref* segment : *list) static_cast<stage::Node*>(segment)->stopAllActions();
    }
    stage::NotificationCenter::getInstance().removeAllObservers(this);
    // Whatever this scene asked for and is still under way must find it gone.
    AttachmentEngine* attachments = AttachmentEngine::getInstance();
    // Cleared only while it is still this scene, so a delegate set since by someone else keeps its
    // place.
    if (attachments->getDelegate() == this)
        attachments->setDelegate(nullptr);
    // The scene owns both requests. Deleting a null one does nothing, so no test is needed.
    delete staffRequest;
    staffRequest = nullptr;
    delete favoriteRequest;
    favoriteRequest = nullptr;
    // The staff view is a child and is let go only by the base class, after this body has run; its
    // delegate must be cleared while the scene is still whole.
    if (staffViewLayer != nullptr)
        staffViewLayer->setStaffViewLayerDelegate(nullptr);
    staffViewLayer = nullptr;
    stringInput_.stop();
}

void MainPlayScene::onEnter() {
    stage::Scene::onEnter();
    // Read again on each entry, as the tuning may have changed since init. Only the member is
    // updated here; the glyphs change when refreshNoteNums runs.
    currentTuning = clampTuning(PlatformUtils::getInstance()->getCurrentTuning());
    // The ads are laid out around homeColumn, which addElement has measured by then.
    homeNavigation_.refreshAds(
        stage::Rect(visibleOrigin.x, visibleOrigin.y, visibleSize.width, visibleSize.height),
        homeColumn, edgeTB);
}

void MainPlayScene::onExit() {
    stage::Scene::onExit();
}

// Looked up by tag on each call, so the result is null until addElement has added the layer;
// callers test for that.
stage::Node* MainPlayScene::mainLayer() const {
    return getChildByTag(kTagMainLayer);
}

stage::Node* MainPlayScene::halfLayer() const {
    return getChildByTag(kTagHalfLayer);
}

// Builds the tree in two coordinate systems. Children of the main layer are placed from its own
// corner, since the layer already stands at the visible origin; nodes added straight to the scene
// must add that origin themselves.
void MainPlayScene::addElement() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const float E = edgeTB;
    const stage::Vec2 O = visibleOrigin;
    const stage::Rect screen(O.x, O.y, W, H);
    const bool review = PlatformUtils::getInstance()->getIsInReview();

    if (stage::Sprite* background = stage::Sprite::create("bg.png")) {
        background->setPosition(O.x + W / 2, O.y + H / 2);
        addChild(background, kTagBackground, kTagBackground);
    }

    stage::Layer* layer = screenLayer(O, visibleSize);
    // Shrinks the layer by the two unsafe edges: with H 1366 and E 40 the factor is 1286 / 1366,
    // about 0.94, and its content becomes 1286 high.
    if (E > 0)
        layer->setScale((H - 2 * E) / H);
    addChild(layer, kTagMainLayer, kTagMainLayer);

    if (stage::Sprite* body = stage::Sprite::create("bg_body.png")) {
        // Hung from the top edge by its top centre, so on a taller or shorter screen the body
        // keeps its place relative to the top.
        body->setAnchorPoint(stage::Vec2(0.5f, 1.0f));
        body->setPosition(W / 2 + 60, H);
        const stage::Size size = body->getContentSize();
        // The extensions continue the picture beyond its own ends, this one downwards from the
        // lower edge and the next upwards from the upper edge, for screens taller than the
        // picture.
        if (stage::Sprite* ext2 = stage::Sprite::create("bg_pipa_extension2.png")) {
            ext2->setAnchorPoint(stage::Vec2(0.5f, 1.0f));
            ext2->setPosition(size.width / 2, 0);
            body->addChild(ext2, 0);
        }
        if (stage::Sprite* ext1 = stage::Sprite::create("bg_pipa_extension1.png")) {
            ext1->setAnchorPoint(stage::Vec2(1.0f, 0.0f));
            ext1->setPosition(size.width - 122, size.height);
            body->addChild(ext1, 0);
        }
        layer->addChild(body, kTagBody, kTagBody);
    }

    if (stage::Sprite* menuBackground = stage::Sprite::create("bg_menu.png")) {
        menuBackground->setAnchorPoint(stage::Vec2(0, 0));
        // A fixed distance from the middle, so a narrow screen cuts the left part off: at a width
        // of 768 it starts at -96.
        menuBackground->setPosition(W / 2 - 480, 0);
        const float menuHeight = menuBackground->getContentSize().height;
        if (stage::Sprite* ext1 = stage::Sprite::create("bg_menu_extension1.png")) {
            ext1->setAnchorPoint(stage::Vec2(0, 0));
            ext1->setPosition(0, menuHeight);
            menuBackground->addChild(ext1, 0);
        }
        if (stage::Sprite* ext2 = stage::Sprite::create("bg_menu_extension2.png")) {
            ext2->setAnchorPoint(stage::Vec2(0, 1));
            ext2->setPosition(0, 0);
            menuBackground->addChild(ext2, 0);
        }
        layer->addChild(menuBackground, kTagMenuBackground, kTagMenuBackground);
    }

    // Home menu: library, video, setting and, outside review mode, the shop.
    stage::Menu* home = stage::Menu::create();
    // With the menu at the layer's corner, the items' positions are layer coordinates.
    home->setPosition(0, 0);
    if (auto* item = stage::MenuItemSprite::createGrayPressed(
            "btn_library.png", [this](stage::Ref*) { homeNavigation_.turnToSongList(); })) {
        item->setPosition(W / 4 - 112, H - 220);
        home->addChild(item);
    }
    if (auto* item = stage::MenuItemSprite::createGrayPressed(
            "btn_video.png", [this](stage::Ref*) { homeNavigation_.turnToVideo(); })) {
        item->setPosition(W / 4 - 112, H - 320);
        home->addChild(item);
    }
    // Remembered because the loop below treats this button differently from the column. It stays
    // null if the image could not be loaded, and then no item matches it.
    stage::Node* setting = nullptr;
    if (auto* item = stage::MenuItemSprite::createGrayPressed(
            "btn_setting.png", [this](stage::Ref*) { homeNavigation_.turnToSetting(); })) {
        item->setAnchorPoint(stage::Vec2(0, 0));
        item->setPosition(W / 2 - 360, -60);
        home->addChild(item);
        setting = item;
    }
    if (!review) {
        if (auto* item = stage::MenuItemSprite::createGrayPressed(
                "btn_shop.png", [this](stage::Ref*) { homeNavigation_.turnToShop(); })) {
            item->setPosition(W / 4 - 112, H - 130);
            home->addChild(item);
        }
    }
    layer->addChild(home, kTagHomeMenu, kTagHomeMenu);
    // On a screen narrower than the design the column's place runs off the left
    // edge: the buttons move in until they are whole. The setting button's foot
    // lies below the screen by design, so it moves only sideways.
    homeColumn = stage::Rect();
    // Marks whether a first box was taken. Joining the boxes to the empty rectangle instead would
    // stretch the column to the corner at 0, 0.
    bool columnStarted = false;
    for (stage::Node* item : home->getChildren()) {
        const bool isSetting = item == setting;
        // The item is moved before it is measured, so the column is made of the final places.
        stage::keepInside(item, screen, true, !isSetting);
        if (isSetting)
            continue;
        const stage::Rect box = stage::worldBoundingBox(item);
        if (!columnStarted) {
            homeColumn = box;
            columnStarted = true;
            continue;
        }
        // Widens the column to hold both boxes: one from y 1000 to 1080 and one from 900 to 980
        // give a bottom of 900 and a height of 180.
        const float left = std::min(homeColumn.getMinX(), box.getMinX());
        const float bottom = std::min(homeColumn.getMinY(), box.getMinY());
        homeColumn = stage::Rect(left, bottom,
                                 std::max(homeColumn.getMaxX(), box.getMaxX()) - left,
                                 std::max(homeColumn.getMaxY(), box.getMaxY()) - bottom);
    }

    // The back button takes the same spot as the library button. The two never show together,
    // because changeUI shows one menu at home and the other in practice.
    stage::Menu* practiceExit = stage::Menu::create();
    practiceExit->setPosition(0, 0);
    if (auto* item = stage::MenuItemSprite::createGrayPressed(
            "icon_back.png", [this](stage::Ref*) { exitPractice(); })) {
        item->setPosition(W / 4 - 112, H - 220);
        practiceExit->addChild(item);
    }
    practiceExit->setVisible(false);
    layer->addChild(practiceExit, kTagPracticeExitMenu, kTagPracticeExitMenu);
    // Done after the menu is in the layer, so that the layer's position and scale count in the
    // item's place on the screen.
    for (stage::Node* item : practiceExit->getChildren()) stage::keepInside(item, screen);

    addMainStrings(layer);

    // The half-pipa layer (tag 50) is added by addPipaHalfLayer.
    if (stage::Sprite* wheel = stage::Sprite::create("btn_skill_wheel.png")) {
        wheel->setAnchorPoint(stage::Vec2(0, 0));
        // This wheel belongs to the scene. setHalfWheelLit looks for the same tag in the half
        // layer, so the parent tells the two wheels apart.
        wheel->setPosition(O.x + W / 2 - 160, O.y + 120);
        addChild(wheel, kTagSkillWheel, kTagSkillWheel);
    }
    if (stage::Sprite* spark = stage::Sprite::create("spark_ipad.png")) {
        spark->setPosition(O.x + W / 2 - 116, O.y + 180);
        spark->setVisible(false);
        // The spark hangs on the scene, not the main layer; tipNoteToPress looks for it there when
        // the expected note is a wheel-finger one.
        addChild(spark, kTagWheelSpark, kTagWheelSpark);
    }

    addPlayMenu();

    // Added empty, at the visible origin, so that changeUI can show or hide it with the home
    // screen.
    stage::Menu* adMenu = stage::Menu::create();
    adMenu->setPosition(O);
    addChild(adMenu, kTagAdMenu, kTagAdMenu);

    addTipsBar();
}

// Makes a string segment, a note glyph and a spark for each press index of the main view, then a
// cap for each string. An index is split into a string, which gives x, and a code, which gives the
// height on that string.
void MainPlayScene::addMainStrings(stage::Node* layer) {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const float E = edgeTB;
    for (int i = 0; i < kView.pressIndexCount(); ++i) {
        const int s = kView.stringOf(i);
        const int p = kView.codeOf(i);
        // Walks down from above the screen's top by the heights of the segments before this one:
        // if codes 0 and 1 are 100 and 90 high, code 2 begins 190 lower. The edge is added because
        // the layer is scaled for it.
        float top = H + 33 + E;
        for (int q = 0; q < p; ++q) top -= kView.segmentHeight(q, E);
        const float h = kView.segmentHeight(p, E);
        const float x = W / 2 + kView.stringX[s];

        stage::Sprite* segment = makeStringSegment(s, h);
        // Placed by its lower end, one segment height under its top.
        segment->setPosition(x, top - h);
        layer->addChild(segment, 100, kTagSegmentBase + i);

        const int n = mainStrings_.openNotes[s] + p;
        // The number also picks the image. spriteOrBlank stands in for a missing one, so the list
        // gets an entry for every index.
        stage::Sprite* glyph = spriteOrBlank(noteNumberImagesIpad[n]);
        // The open string's glyph stands at the fixed height of the string caps, at 130 when H is
        // 1366; the others stand at the top of their segment.
        glyph->setPosition(x - 6, p == 0 ? H - 66 - 1170 : top);
        layer->addChild(glyph, 400, kTagGlyphBase + i);

        stage::Sprite* spark = spriteOrBlank("spark_ipad1.png");
        spark->setColor(stage::Color3B::gray());
        // Centred on the height of the segment to be pressed, and hidden until a tip lights it.
        spark->setPosition(x - 9, top - h / 2);
        spark->setVisible(false);
        layer->addChild(spark, 600, kTagSparkBase + i);

        // The three lists grow together, so entry i of each belongs to press index i.
        // tipNoteToPress and setPassageLoop fetch sparks by that index; skipping an entry would
        // shift the ones after it.
        mainStrings_.segments->addObject(segment);
        mainStrings_.glyphs->addObject(glyph);
        mainStrings_.sparks->addObject(spark);
        // Comes after the glyph is in the list, since setGlyph names it by index. The same
        // arguments are used in refreshNoteNums, so the first look and a later refresh agree.
        mainStrings_.setGlyph(i, n, noviceNo && !isSharpGlyph(n), true);
    }
    for (int s = 0; s < PipaViewSpec::kStrings; ++s) {
        stage::Sprite* cap = stage::Sprite::create("string_hat.png");
        if (cap == nullptr)
            continue;
        cap->setAnchorPoint(stage::Vec2(0.5f, 0));
        // The first three strings shift their cap by 1, the last by 3.
        cap->setPosition(s < 3 ? W / 2 + kView.stringX[s] - 1 : W / 2 + kView.stringX[3] - 3,
                         H - 66 - 1170);
        layer->addChild(cap, 200, kTagStringCapBase + s);
    }
}

void MainPlayScene::addPlayMenu() {
    const float W = visibleSize.width;
    const float y = edgeTB + 36;
    // At a width of 768 this gives about 119.8, so a button 160 wide is scaled to 0.75. Neighbours
    // stand 0.1688 of the width apart, about 129.6, which leaves some 10 between them.
    const float widest = 2 * kPlayMenuFirstX * W;
    const stage::Rect screen(visibleOrigin.x, visibleOrigin.y, W, visibleSize.height);
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(visibleOrigin);
    menu->setVisible(false);
    auto add = [menu, y, widest](stage::MenuItem* item, float x) {
        // An item whose image failed to load is left out. The others keep their places, since each
        // x is given and not counted from the neighbours.
        if (item == nullptr)
            return;
        const float width = item->getContentSize().width;
        if (width > widest)
            item->setScale(widest / width);
        item->setPosition(x, y);
        menu->addChild(item);
    };
    // The exit button must stay the first item added: visibleExitButton takes the menu's first
    // child, and the passage badge is placed beside it.
    add(stage::MenuItemImage::create("btn_exit_songs.png", "btn_exit_songs.png",
                                     [this](stage::Ref*) { exitViewStaff(); }),
        W * kPlayMenuFirstX);
    add(stage::MenuItemImage::create("btn_repeat.png", "btn_repeat.png",
                                     [this](stage::Ref*) { restartPlay(); }),
        W * 0.2468f);
    // The images' order fixes the meaning of the index: 0 offers play, 1 offers pause.
    // setPlayToggleIndex relies on it.
    auto* play = stage::MenuItemToggle::createWithCallback(
        [this](stage::Ref* sender) { startPlay(sender); },
        {stage::MenuItemImage::create("btn_play.png", "btn_play.png", nullptr),
         stage::MenuItemImage::create("btn_pause.png", "btn_pause.png", nullptr)});
    // Tagged so that the toggle can be found again in the menu. The test is needed here because
    // the tag is set before add checks for null.
    if (play != nullptr)
        play->setTag(kTagPlayToggle);
    add(play, W * 0.4156f);
    add(stage::MenuItemImage::create("btn_pre.png", "btn_pre.png",
                                     [this](stage::Ref*) { preNote(); }),
        W * 0.5844f);
    add(stage::MenuItemImage::create("btn_next.png", "btn_next.png",
                                     [this](stage::Ref*) { nextNote(); }),
        W * 0.7532f);
    // Here index 0 offers unfolding and 1 folding, which showAll sets from the staff's state.
    auto* fold = stage::MenuItemToggle::createWithCallback(
        [this](stage::Ref* sender) { showAll(sender); },
        {stage::MenuItemImage::create("btn_unfold.png", "btn_unfold.png", nullptr),
         stage::MenuItemImage::create("btn_fold.png", "btn_fold.png", nullptr)});
    if (fold != nullptr)
        fold->setTag(kTagFoldToggle);
    add(fold, W * 0.922f);
    addChild(menu, kTagPlayMenu, kTagPlayMenu);
    // Runs once the menu has its parent and its items their scale, so the boxes are measured as
    // they appear on the screen.
    for (stage::Node* item : menu->getChildren()) stage::keepInside(item, screen);
}

void MainPlayScene::addTipsBar() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    const float E = edgeTB;
    // Extra side margin on screens with unsafe edges; it moves the text and the close button in by
    // 32.
    const float m = E > 0 ? 32.0f : 0.0f;
    // With unsafe edges the bar itself is transparent and only the rounded back is seen; without
    // them the bar is a solid strip.
    stage::Color4B colour = E > 0 ? stage::Color4B(0, 0, 0, 0) : stage::Color4B(254, 103, 110, 255);
    stage::LayerColor* bar = stage::LayerColor::create(colour, W, E + 48);
    bar->setAnchorPoint(stage::Vec2(0, 0));
    // The bar reaches the top of the visible screen, but its lower 48 units lie under the edge.
    // With H 1366 and E 40 it starts at 1278 and is 88 high, so content placed within the first 48
    // stays clear of the edge.
    bar->setPosition(visibleOrigin.x, visibleOrigin.y + H - 48 - E);
    // Stays hidden until there is a tip to show.
    bar->setVisible(false);

    if (stage::Scale9Sprite* back =
            stage::Scale9Sprite::create("Rectangle.png", stage::Rect(48, 23, 2, 2))) {
        back->setPreferredSize(stage::Size(W - 40, 48));
        back->setPosition(W / 2, 24);
        bar->addChild(back, kTagTipsBackground, kTagTipsBackground);
    }

    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    stage::MenuItem* text = stage::MenuItem::create(
        [this](stage::Ref* sender) { homeNavigation_.turnToTipsHomeLink(sender); });
    text->setAnchorPoint(stage::Vec2(0, 0));
    text->setPosition(m + 16, 0);
    // The touch area covers the bar's full height, while the label keeps to the lower 48. The
    // width leaves room for the margins and the close button: 896 for W 1024 and m 32.
    text->setContentSize(stage::Size(W - 64 - 2 * m, E + 48));
    stage::Label* label = stage::Label::createWithSystemFont(
        "", "Arial", 24, stage::Size(W - 64 - 2 * m, 48), stage::TextHAlignment::Left,
        stage::TextVAlignment::Center);
    label->setTextColor(stage::Color4B(255, 255, 255, 255));
    label->setAnchorPoint(stage::Vec2(0, 0));
    // The item and the label inside it carry the same tag, so reaching the label takes two
    // lookups, first in the menu and then in the item.
    text->addChild(label, 2506, kTagTipsText);
    text->setTag(kTagTipsText);
    menu->addChild(text);
    if (auto* close = stage::MenuItemImage::create(
            "icon_tips_clear_home.png", "icon_tips_clear_home.png",
            [this](stage::Ref* sender) { homeNavigation_.clearTipsHome(sender); })) {
        // Anchored by its upper right corner, so the button ends at the margin and at the top of
        // the lower 48 whatever its image size.
        close->setAnchorPoint(stage::Vec2(1, 1));
        close->setPosition(W - m, 48);
        menu->addChild(close);
    }
    bar->addChild(menu, 2506, kTagTipsMenu);
    addChild(bar, kTagTipsBar, kTagTipsBar);
}
