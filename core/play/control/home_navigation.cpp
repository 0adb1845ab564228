// The home screen's tips and navigation buttons, the home ad and the back key.

#include <rapidjson/document.h>

#include "core/play/control/home_navigation.h"

#include "core/play/model/performance.h"
#include "core/play/view/play_scene_tags.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "core/net/json_reply.h"
#include "core/net/web_sprite.h"
#include "stage/director.h"
#include "stage/keep_inside.h"
#include "stage/label.h"
#include "stage/menu.h"
#include "stage/menu_item.h"
#include "stage/sprite.h"

namespace {

// The ad frame's and the ad button's corners from the corner they hang on.
constexpr float kAdFrameGap = 8;
// At 17 against the frame's 8, the button's corner starts 9 units to the right of and below the
// frame's corner, which leaves a rim of the frame showing.
constexpr float kAdButtonInset = 17;

// The first entry of the "home" array of a host configuration text, or null.
const rapidjson::Value* firstHomeEntry(rapidjson::Document& doc, const std::string& text) {
    // The returned entry points into doc, so the caller must keep doc alive and unchanged while
    // using it.
    if (!parseJsonReply(text, doc) || !doc.IsObject())
        return nullptr;
    auto home = doc.FindMember("home");
    if (home == doc.MemberEnd() || !home->value.IsArray() || home->value.Empty())
        return nullptr;
    const rapidjson::Value& entry = home->value[0];
    return entry.IsObject() ? &entry : nullptr;
}

// A missing member and one that is not a string both read as empty, which the callers treat as
// nothing to show. The object must be a JSON object, as firstHomeEntry() guarantees.
std::string stringField(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return {};
    // Built with the explicit length, so an escaped NUL inside the string does not cut it short.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

// The scene and the performance are supplied by the caller, and the button callback made here
// captures this object; it must stay alive as long as that button can be tapped.
HomeNavigation::HomeNavigation(stage::Node& scene, const Performance& performance, SceneHooks hooks)
    : scene_(scene), performance_(performance), hooks_(std::move(hooks)) {}

// Reads the ad afresh and rebuilds its nodes. Both fields are emptied first, so a short, malformed
// or entryless configuration drops the previous ad and leaves the default picture in place.
void HomeNavigation::refreshAds(const stage::Rect& screen, const stage::Rect& homeColumn,
                                float edgeTB) {
    adLink_.clear();
    adImage_.clear();
    const std::string text = PlatformUtils::getInstance()->getSystemAds();
    if (text.size() >= 6) {
        rapidjson::Document doc;
        if (const rapidjson::Value* entry = firstHomeEntry(doc, text)) {
            adLink_ = stringField(*entry, "link");
            adImage_ = stringField(*entry, "img");
        }
    }
    addAdsPicBtn(screen, homeColumn, edgeTB);
}

// Expects adImage_ as refreshAds() has just set it: the size parameter is appended to the field
// itself, so a second pass over the same value would append it twice.
void HomeNavigation::addAdsPicBtn(const stage::Rect& screen, const stage::Rect& homeColumn,
                                  float edgeTB) {
    if (adImage_.empty() || PlatformUtils::getInstance()->getIsInReview()) {
        adImage_.clear();
    } else {
        adImage_ += "&size=400x";
    }
    // The ad hangs under the home column, from the column's lower left corner
    // as it would from the screen's top left one: up there it would cover the
    // shop button. Without a column it takes the screen's top left corner.
    const bool underColumn = homeColumn.size.width > 0;
    // The corner is a top left one in both cases, and the ad extends right and down from it. The
    // edge margin applies only at the top of the screen.
    const stage::Vec2 corner = underColumn
                                   ? stage::Vec2(homeColumn.getMinX(), homeColumn.getMinY())
                                   : stage::Vec2(screen.getMinX(), screen.getMaxY() - edgeTB);
    // The scene refreshes its ad at every entry: the new frame and button take
    // the place of the previous ones instead of piling up over them.
    scene_.removeChildByTag(PlaySceneTags::kTagAdFrame, true);
    if (stage::Sprite* frame = stage::Sprite::create("bg_ad.png")) {
        // Anchored at its top left, so the position below is that of the corner and not of the
        // centre.
        frame->setAnchorPoint(stage::Vec2(0, 1));
        frame->setPosition(corner.x + kAdFrameGap, corner.y - kAdFrameGap);
        frame->setVisible(performance_.mode == SceneMode::Home);
        scene_.addChild(frame, PlaySceneTags::kTagAdFrame, PlaySceneTags::kTagAdFrame);
        stage::keepInside(frame, screen);
    }
    stage::Node* adMenu = scene_.getChildByTag(PlaySceneTags::kTagAdMenu);
    // Without the menu the frame stands alone, as the button has no parent to go to.
    if (adMenu == nullptr)
        return;
    adMenu->removeChildByTag(PlaySceneTags::kTagAdButton, true);
    WebSprite* picture = WebSprite::spriteWithFile("ad_default.png");
    if (picture == nullptr)
        return;
    // The local picture serves both as placeholder and as fallback, so a failed download still
    // leaves something to tap.
    picture->setImageWith(adImage_, "ad_default.png", "ad_default.png");
    auto* button =
        stage::MenuItemSprite::create(picture, nullptr, [this](stage::Ref*) { turnToAd(); });
    picture->release();  // the creator's reference: the button holds it now
    if (button == nullptr)
        return;
    const stage::Size size = picture->getContentSize();
    // Stretches the picture to 240 by 120 whatever its proportions: one of 480 by 160 gets the
    // scales 0.5 and 0.75. A zero side would divide by zero, so the scale is then left alone.
    if (size.width > 0 && size.height > 0)
        button->setScale(240 / size.width, 120 / size.height);
    button->setAnchorPoint(stage::Vec2(0, 1));
    // The corner is in the scene's coordinates, but the button is a child of the menu, so it is
    // converted to the menu's own space.
    button->setPosition(adMenu->convertToNodeSpace(
        stage::Vec2(corner.x + kAdButtonInset, corner.y - kAdButtonInset)));
    adMenu->addChild(button, PlaySceneTags::kTagAdButton, PlaySceneTags::kTagAdButton);
    stage::keepInside(button, screen);
}

void HomeNavigation::turnToAd() {
    // A store reviewer sees no ad: tapping its default picture does nothing at all.
    if (PlatformUtils::getInstance()->getIsInReview())
        return;
    hooks_.pauseDemonstration();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeAD", "");
    // An ad without a link still pauses playback and is counted as a tap; it just opens nothing.
    if (!adLink_.empty())
        PlatformUtils::getInstance()->transToShortLink(adLink_);
}

// Shows the first tip of the host's configuration in the tips bar, or hides the bar when there is
// no title or the app is in review. Text and link are cleared beforehand, so a tip that has been
// withdrawn does not linger.
void HomeNavigation::refreshSystemTipsHome() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    const std::string text = platform->getSystemConfigTips();
    const bool review = platform->getIsInReview();
    tipsHomeText_.clear();
    tipsHomeLink_.clear();
    rapidjson::Document doc;
    const rapidjson::Value* entry = firstHomeEntry(doc, text);
    if (entry != nullptr && !review) {
        tipsHomeText_ = stringField(*entry, "title");
        tipsHomeLink_ = stringField(*entry, "link");
    }
    stage::Node* bar = scene_.getChildByTag(PlaySceneTags::kTagTipsBar);
    if (bar == nullptr)
        return;
    if (tipsHomeText_.empty()) {
        bar->setVisible(false);
        return;
    }
    bar->setVisible(true);
    stage::Node* menu = bar->getChildByTag(PlaySceneTags::kTagTipsMenu);
    stage::Node* item =
        menu != nullptr ? menu->getChildByTag(PlaySceneTags::kTagTipsText) : nullptr;
    // The label sits inside the menu item and carries the same tag as the item, hence the second
    // lookup. If a node is missing or is not a label, the text is skipped.
    auto* label =
        item != nullptr
            ? dynamic_cast<stage::Label*>(item->getChildByTag(PlaySceneTags::kTagTipsText))
            : nullptr;
    if (label != nullptr)
        label->setString(tipsHomeText_);
}

void HomeNavigation::turnToTipsHomeLink(stage::Ref* sender) {
    (void)sender;
    PlatformUtils::getInstance()->transToShortLink(tipsHomeLink_);
    if (stage::Node* bar = scene_.getChildByTag(PlaySceneTags::kTagTipsBar))
        bar->setVisible(false);
}

// Only hides the bar: the text and link are kept, and the next refreshSystemTipsHome() shows it
// again if the host still has a tip.
void HomeNavigation::clearTipsHome(stage::Ref* sender) {
    (void)sender;
    if (stage::Node* bar = scene_.getChildByTag(PlaySceneTags::kTagTipsBar))
        bar->setVisible(false);
}

void HomeNavigation::turnToShop() {
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeStore", "");
    PlatformUtils::getInstance()->transToShop();
}

void HomeNavigation::turnToSongList() {
    hooks_.pauseDemonstration();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeLibrary", "");
    PlatformUtils::getInstance()->transToSongLib();
    // Runs after the library has been requested, so the scene's mode display is brought up to date
    // last.
    hooks_.showMode();
}

void HomeNavigation::turnToVideo() {
    hooks_.pauseDemonstration();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeVideo", "");
    // The same host page as in turnToContent(), told apart by the argument: 0 here, 2 there.
    PlatformUtils::getInstance()->transToSolmira(0);
}

void HomeNavigation::turnToSetting() {
    hooks_.pauseDemonstration();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeSetting", "");
    PlatformUtils::getInstance()->transToSetting();
}

void HomeNavigation::turnToPublish() {
    hooks_.pauseDemonstration();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomePublish", "");
    PlatformUtils::getInstance()->transToKestoPublish();
}

void HomeNavigation::turnToContent() {
    hooks_.pauseDemonstration();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeOpus", "");
    PlatformUtils::getInstance()->transToSolmira(2);
}

void HomeNavigation::menuCloseCallback(stage::Ref* sender) {
    (void)sender;
    // At the next frame, not now: a menu item of this scene may be the caller.
    stage::Director::getInstance()->requestEnd();
}

void HomeNavigation::setWallClock(int64_t (*seconds)()) {
    wallClockSeconds_ = seconds;
    // Times from two clocks cannot be compared, so the earlier press is forgotten. A null function
    // goes back to the director's clock.
    lastBackKeyTime_ = 0;
}

// Outside the home mode the key asks whether to exit. At home it takes two presses: the first
// shows a toast, the second closes the app if it comes in time.
void HomeNavigation::onBackKey() {
    if (performance_.mode != SceneMode::Home) {
        hooks_.askToExit();
        return;
    }
    const int64_t now = wallClockSeconds_ != nullptr
                            ? wallClockSeconds_()
                            : stage::Director::getInstance()->getWallClockSeconds();
    // Zero means no earlier press. With a first press at second 100, one at 102 still closes the
    // app, while one at 103 counts as a new first press and shows the toast again.
    if (lastBackKeyTime_ != 0 && now <= lastBackKeyTime_ + 2) {
        PlatformUtils::getInstance()->appClose();
        return;
    }
    PlatformUtils::getInstance()->showToast("再次点击返回键退出");
    lastBackKeyTime_ = now;
}
