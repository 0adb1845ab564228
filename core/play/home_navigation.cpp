// The home screen's tips and navigation buttons, the back key and the exit flow.

#include <rapidjson/document.h>

#include "core/play/glyph_tables.h"
#include "core/play/main_play_scene.h"

#include "core/ui/exit_dialog.h"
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
constexpr float kAdButtonInset = 17;

// The first entry of the "home" array of a host configuration text, or null.
const rapidjson::Value* firstHomeEntry(rapidjson::Document& doc, const std::string& text) {
    if (!parseJsonReply(text, doc) || !doc.IsObject())
        return nullptr;
    auto home = doc.FindMember("home");
    if (home == doc.MemberEnd() || !home->value.IsArray() || home->value.Empty())
        return nullptr;
    const rapidjson::Value& entry = home->value[0];
    // The entry lives inside doc, so the caller must keep doc alive and unchanged while reading
    // from it.
    return entry.IsObject() ? &entry : nullptr;
}

// A field that is missing or is no string reads as empty, which callers treat as nothing to show
// or open. Passing the length keeps text with embedded zero characters whole.
std::string stringField(const rapidjson::Value& object, const char* name) {
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

void MainPlayScene::refreshAds() {
    // Cleared before parsing, so a reply that is missing or malformed leaves no link or picture of
    // an earlier ad behind.
    adLink.clear();
    adImage.clear();
    const std::string text = PlatformUtils::getInstance()->getSystemAds();
    // Under 6 characters there is no room for a "home" array, so the parse is skipped.
    if (text.size() >= 6) {
        rapidjson::Document doc;
        if (const rapidjson::Value* entry = firstHomeEntry(doc, text)) {
            adLink = stringField(*entry, "link");
            adImage = stringField(*entry, "img");
        }
    }
    addAdsPicBtn();
}

void MainPlayScene::addAdsPicBtn() {
    if (adImage.empty() || PlatformUtils::getInstance()->getIsInReview()) {
        adImage.clear();
    } else {
        adImage += "&size=400x";
    }
    // The ad hangs under the home column, from the column's lower left corner
    // as it would from the screen's top left one: up there it would cover the
    // shop button. Without a column it takes the screen's top left corner.
    const stage::Rect screen(visibleOrigin.x, visibleOrigin.y, visibleSize.width,
                             visibleSize.height);
    const bool underColumn = homeColumn.size.width > 0;
    const stage::Vec2 corner =
        underColumn ? stage::Vec2(homeColumn.getMinX(), homeColumn.getMinY())
                    : stage::Vec2(screen.getMinX(), screen.getMaxY() - edgeTB);
    // The scene refreshes its ad at every entry: the new frame and button take
    // the place of the previous ones instead of piling up over them.
    removeChildByTag(kTagAdFrame, true);
    if (stage::Sprite* frame = stage::Sprite::create("bg_ad.png")) {
        frame->setAnchorPoint(stage::Vec2(0, 1));
        frame->setPosition(corner.x + kAdFrameGap, corner.y - kAdFrameGap);
        frame->setVisible(performance_.mode == SceneMode::Home);
        addChild(frame, kTagAdFrame, kTagAdFrame);
        stage::keepInside(frame, screen);
    }
    stage::Node* adMenu = getChildByTag(kTagAdMenu);
    if (adMenu == nullptr)
        return;
    adMenu->removeChildByTag(kTagAdButton, true);
    WebSprite* picture = WebSprite::spriteWithFile("ad_default.png");
    if (picture == nullptr)
        return;
    picture->setImageWith(adImage, "ad_default.png", "ad_default.png");
    auto* button =
        stage::MenuItemSprite::create(picture, nullptr, [this](stage::Ref*) { turnToAd(); });
    picture->release();  // the creator's reference: the button holds it now
    if (button == nullptr)
        return;
    const stage::Size size = picture->getContentSize();
    if (size.width > 0 && size.height > 0)
        button->setScale(240 / size.width, 120 / size.height);
    button->setAnchorPoint(stage::Vec2(0, 1));
    button->setPosition(adMenu->convertToNodeSpace(
        stage::Vec2(corner.x + kAdButtonInset, corner.y - kAdButtonInset)));
    adMenu->addChild(button, kTagAdButton, kTagAdButton);
    stage::keepInside(button, screen);
}

void MainPlayScene::turnToAd() {
    // A store reviewer sees no ad: tapping its default picture does nothing at all.
    if (PlatformUtils::getInstance()->getIsInReview())
        return;
    pauseAutoPlay();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeAD", "");
    if (!adLink.empty())
        PlatformUtils::getInstance()->transToShortLink(adLink);
}

void MainPlayScene::refreshSystemTipsHome() {
    PlatformUtils* platform = PlatformUtils::getInstance();
    const std::string text = platform->getSystemConfigTips();
    const bool review = platform->getIsInReview();
    tipsHomeText.clear();
    tipsHomeLink.clear();
    rapidjson::Document doc;
    const rapidjson::Value* entry = firstHomeEntry(doc, text);
    // During review, or without a usable entry, both texts stay empty and the bar is hidden below.
    if (entry != nullptr && !review) {
        tipsHomeText = stringField(*entry, "title");
        tipsHomeLink = stringField(*entry, "link");
    }
    stage::Node* bar = getChildByTag(kTagTipsBar);
    if (bar == nullptr)
        return;
    if (tipsHomeText.empty()) {
        bar->setVisible(false);
        return;
    }
    // Needed because turnToTipsHomeLink and clearTipsHome hide the bar; a refresh with a title
    // brings it back even after it was dismissed.
    bar->setVisible(true);
    stage::Node* menu = bar->getChildByTag(kTagTipsMenu);
    stage::Node* item = menu != nullptr ? menu->getChildByTag(kTagTipsText) : nullptr;
    // The item and the label inside it carry the same tag, hence the two lookups. A missing node
    // anywhere on the way just leaves the old text.
    auto* label =
        item != nullptr ? dynamic_cast<stage::Label*>(item->getChildByTag(kTagTipsText)) : nullptr;
    if (label != nullptr)
        label->setString(tipsHomeText);
}

void MainPlayScene::turnToTipsHomeLink(stage::Ref* sender) {
    (void)sender;
    PlatformUtils::getInstance()->transToShortLink(tipsHomeLink);
    if (stage::Node* bar = getChildByTag(kTagTipsBar))
        bar->setVisible(false);
}

void MainPlayScene::clearTipsHome(stage::Ref* sender) {
    (void)sender;
    if (stage::Node* bar = getChildByTag(kTagTipsBar))
        bar->setVisible(false);
}

void MainPlayScene::turnToShop() {
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeStore", "");
    PlatformUtils::getInstance()->transToShop();
}

void MainPlayScene::turnToSongList() {
    pauseAutoPlay();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeLibrary", "");
    PlatformUtils::getInstance()->transToSongLib();
    changeUI();
}

void MainPlayScene::turnToVideo() {
    pauseAutoPlay();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeVideo", "");
    // The argument tells this page from the one turnToContent opens, which passes 2.
    PlatformUtils::getInstance()->transToSolmira(0);
}

void MainPlayScene::turnToSetting() {
    pauseAutoPlay();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeSetting", "");
    PlatformUtils::getInstance()->transToSetting();
}

void MainPlayScene::turnToPublish() {
    pauseAutoPlay();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomePublish", "");
    PlatformUtils::getInstance()->transToKestoPublish();
}

void MainPlayScene::turnToContent() {
    pauseAutoPlay();
    PipaAudioEngine::getInstance()->pauseAll();
    PlatformUtils::getInstance()->onUmengEvent("HomeOpus", "");
    PlatformUtils::getInstance()->transToSolmira(2);
}

void MainPlayScene::menuCloseCallback(stage::Ref* sender) {
    (void)sender;
    // At the next frame, not now: a menu item of this scene may be the caller.
    stage::Director::getInstance()->requestEnd();
}

// Does not leave at once: it asks through the same dialog as the back key, and onExitConfirm does
// the leaving.
void MainPlayScene::exitViewStaff() {
    finishTouched(true);
}

void MainPlayScene::setWallClock(int64_t (*seconds)()) {
    wallClockSeconds = seconds;
    lastBackKeyTime = 0;
}

void MainPlayScene::onBackKey() {
    if (performance_.mode != SceneMode::Home) {
        finishTouched(true);
        return;
    }
    const int64_t now = wallClockSeconds != nullptr ? wallClockSeconds()
                                                  : stage::Director::getInstance()->getWallClockSeconds();
    if (lastBackKeyTime != 0 && now <= lastBackKeyTime + 2) {
        PlatformUtils::getInstance()->appClose();
        return;
    }
    PlatformUtils::getInstance()->showToast("再次点击返回键退出");
    lastBackKeyTime = now;
}

void MainPlayScene::finishTouched(bool withClose) {
    // Pausing clears performance_.isAutoPlaying; closing the dialog must still know it ran.
    // A dialog opened over an older one (the back key again) finds the
    // demonstration already paused by the first: what ran before that one counts.
    const bool overOlderDialog = getChildByTag(kTagExitDialog) != nullptr;
    playingBeforeDialog = performance_.isAutoPlaying || (overOlderDialog && playingBeforeDialog);
    pauseAutoPlay();
    removeChildByTag(kTagExitDialog, true);
    ExitDialog* dialog = ExitDialog::create();
    if (dialog == nullptr)
        return;
    dialog->setDelegate(this);
    if (practice_.isLooping()) {
        // A passage on a loop: the choices move between passages.
        dialog->addUIExitConfirmWithSegment(practice_.loopPassage(),
                                            static_cast<int>(practice_.passages().size()), withClose);
    } else {
        dialog->addUIExitConfirmWithTitle(
            performance_.mode == SceneMode::Practice ? "是否退出歌曲练习？" : "是否退出歌曲欣赏？",
            withClose);
    }
    addChild(dialog, kTagExitDialog, kTagExitDialog);
}

void MainPlayScene::onCloseDialog() {
    // The dialog is only open over a song: its strings keep the song's key.
    refreshNoteNums(noteNamesKey());
    if (performance_.mode == SceneMode::Listening && playingBeforeDialog &&
        performance_.playIndex < performance_.noteCount()) {
        setPlayToggleIndex(1);
        performance_.isAutoPlaying = true;
        scheduleTimer(0.016f);
    }
    playingBeforeDialog = false;
}

void MainPlayScene::onRestart() {
    if (practice_.isLooping()) {
        setPassageLoop(practice_.loopPassage());  // the passage from its start
        return;
    }
    if (performance_.mode == SceneMode::Practice) {
        if (performance_.soundingIndex >= 0 &&
            performance_.soundingIndex < static_cast<int>(mainStrings_.sparks->count())) {
            mainStrings_.sparks->at<stage::Node>(static_cast<size_t>(performance_.soundingIndex))
                ->setVisible(false);
        }
        startPractice();
    } else if (performance_.mode == SceneMode::Listening) {
        performance_.playClock = -1.0f;
        performance_.playIndex = 0;
        performance_.soundingIndex = -1;
        performance_.handPosition = 0;
        performance_.isAutoPlaying = true;
        setPlayToggleIndex(1);
        scheduleTimer(0.016f);
    }
}

void MainPlayScene::onSegment(int step) {
    if (!practice_.isLooping())
        return;
    const int next = practice_.loopPassage() + step;
    if (next >= 0 && next < static_cast<int>(practice_.passages().size()))
        setPassageLoop(next);
}

void MainPlayScene::onExitConfirm() {
    for (int& segment : mainStrings_.pressed) segment = -1;
    PlatformUtils* platform = PlatformUtils::getInstance();
    if (performance_.mode == SceneMode::Practice) {
        if (performance_.soundingIndex >= 0 &&
            performance_.soundingIndex < static_cast<int>(mainStrings_.sparks->count())) {
            mainStrings_.sparks->at<stage::Node>(static_cast<size_t>(performance_.soundingIndex))
                ->setVisible(false);
        }
        if (stage::Node* wheel = getChildByTag(kTagSkillWheel))
            wheel->setColor(stage::Color3B::white());
        if (stage::Node* spark = getChildByTag(kTagWheelSpark))
            spark->setVisible(false);
        performance_.isAutoPlaying = false;
        performance_.playClock = -1.0f;
        performance_.playIndex = 0;
        performance_.soundingIndex = -1;
        performance_.handPosition = 0;
        if (practice_.isLooping())
            rewindToPassage();  // listening goes on with the passage
        performance_.mode = SceneMode::Listening;
        changeUI();
    } else if (performance_.mode == SceneMode::Listening) {
        for (int& segment : halfStrings_.pressed) segment = -1;
        platform->cancelSimpleRecommendPW();
        if (stage::Node* menu = getChildByTag(kTagPlayMenu)) {
            if (auto* fold =
                    dynamic_cast<stage::MenuItemToggle*>(menu->getChildByTag(kTagFoldToggle))) {
                fold->setSelectedIndex(0);
            }
        }
        performance_.mode = SceneMode::Home;
        practice_.stopLooping();
        changeUI();
        forgetStaffView();
        tellHostSongViewEnded();
    }
}

void MainPlayScene::onSettingEnd(stage::Ref* sender) {
    (void)sender;
    currentTuning = clampTuning(PlatformUtils::getInstance()->getCurrentTuning());
    PipaAudioEngine::getInstance()->setKeySig(static_cast<PipaKeySig>(currentTuning));
    // A song on screen keeps its own key; the new one shows on the home screen.
    refreshNoteNums(noteNamesKey());
}
