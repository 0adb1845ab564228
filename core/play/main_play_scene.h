#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ui/exit_dialog_delegate.h"
#include "core/net/attachment_engine.h"
#include "core/net/pf_http_request.h"
#include "core/play/passages.h"
#include "core/staff/staff_view_layer_delegate.h"
#include "stage/array.h"
#include "stage/geometry.h"
#include "stage/scene.h"

class CategorySong;
class PFHTTPRequest;
class SongBook;
class StaffViewLayer;
namespace stage {
class Node;
class Sprite;
class Touch;
class MenuItemToggle;
}  // namespace stage

// The one scene of the app after start-up: the home screen, the pipa with its
// four strings, the demonstration on the extended view and practice on the main
// strings. Its behaviour is split by concern over several files:
// play_scene_layout.cpp (set-up, node tree, teardown), half_pipa_layer.cpp,
// performance_loop.cpp, string_input.cpp, home_navigation.cpp and
// song_replies.cpp.
class MainPlayScene : public stage::Scene,
                      public PFHTTPRequestDelegate,
                      public AttachmentEngineDelegate,
                      public ExitDialogDelegate,
                      public StaffViewLayerDelegate {
public:
    // Scene modes.
    static constexpr int kModeHome = 0;
    static constexpr int kModeListening = 1;
    static constexpr int kModePractice = 2;

    // Tags of the scene's children (a node's tag is usually its draw order).
    static constexpr int kTagBackground = 1;
    static constexpr int kTagMainLayer = 2;
    static constexpr int kTagBody = 3;
    static constexpr int kTagMenuBackground = 4;
    static constexpr int kTagHalfLayer = 50;
    static constexpr int kTagHalfBody = 51;
    static constexpr int kTagSegmentBase = 100;
    static constexpr int kTagStringCapBase = 200;
    static constexpr int kTagGlyphBase = 400;
    static constexpr int kTagSparkBase = 600;
    static constexpr int kTagHomeMenu = 1500;
    static constexpr int kTagPracticeExitMenu = 1650;
    static constexpr int kTagSkillWheel = 1700;
    static constexpr int kTagWheelSpark = 1701;
    static constexpr int kTagStaffView = 1800;
    static constexpr int kTagPlayToggle = 1871;
    static constexpr int kTagFoldToggle = 1872;
    static constexpr int kTagPlayMenu = 1900;
    static constexpr int kTagPassageBadge = 1950;  // the looped passage and its rate
    static constexpr int kTagAdFrame = 2549;
    static constexpr int kTagAdMenu = 2550;
    static constexpr int kTagAdButton = 25;  // in the ad menu
    static constexpr int kTagTipsBar = 2700;
    static constexpr int kTagTipsBackground = 2502;
    static constexpr int kTagTipsMenu = 2701;
    static constexpr int kTagTipsText = 2702;
    static constexpr int kTagExitDialog = 3000;
    static constexpr int kTagLoadingOverlay = 5000;

    // The per-frame wait for the technique samples before a downloaded song starts.
    static constexpr const char* kSongSamplesCheck = "isSoundsZitherSubsequentLoaded";

    static constexpr int kMainSegments = 13;
    static constexpr int kHalfSegments = 30;
    static constexpr int kStrings = 4;

    static MainPlayScene* createScene();
    static MainPlayScene* create();
    bool init() override;
    ~MainPlayScene() override;
    void onEnter() override;
    void onExit() override;

    // Song loading, server replies and the score viewer's buttons
    void onAttachmentSuccess(std::string path) override;
    void onAttachmentFailed() override;
    virtual void onSongSelected(CategorySong* song, int kind, std::string path);
    void pfRequestDidFinished(PFHTTPRequestImpl* request, rapidjson::Document& reply,
                              const char* url) override;
    void pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) override;
    void onStaffViewBtn(int button) override;
    void onCloseDialog() override;
    void onRestart() override;
    void onSegment(int step) override;
    void onExitConfirm() override;
    void onSongLibSelected(stage::Ref* object);

    // Song loading (song_loading.cpp) and the technique sounds (technique_loading.cpp)
    void loadSong();
    void showLoading();
    void hideLoading();
    void getStaff();
    void getAttachmend(const std::string& id);
    void isSoundsZitherSubsequentLoaded(float dt);
    void showSkillLoading();
    void isSkillLoaded(float dt);

    // Layout
    void addElement();
    void addPipaHalfLayer();

    // Performance loop
    void notesAutoPlay(stage::Array* list);
    void onTimer(float dt);
    void startPlay(stage::Ref* sender);
    void pauseAutoPlay(float dt = 0.0f);
    void restartPlay();
    void preNote();
    void nextNote();
    void startPractice();
    void tipNoteToPress();
    void exitPractice();
    void changeUI();
    void refreshNoteNums(int keySig);
    // The key the strings are named in now: the loaded song's, or on the home
    // screen the one chosen in the settings.
    int noteNamesKey() const;
    void showAll(stage::Ref* sender);

    // String input (main view)
    void onTouchesBegan(const std::vector<stage::Touch*>& touches);
    void onTouchesMoved(const std::vector<stage::Touch*>& touches);
    void onTouchesEnded(const std::vector<stage::Touch*>& touches);
    void onTouchesCancelled(const std::vector<stage::Touch*>& touches);
    int whichLightTappingOnPoint(const stage::Vec2& point);
    void checkStringSel();
    void checkLunzhiSel();
    void pressString(int pressIndex);
    void cancelPressString(int pressIndex);
    void showPressTip(int string, int code);
    void hidePressTip(int string);
    void startStringShake(int string, int code);
    void stopStringShake(int string);
    void finishedAction(stage::Node* node);
    int pressIdxWithNote(int key);

    // Half-pipa layer (extended view)
    int halfPressIdxWithNote(int key);
    void showHalfPressTip(int string, int code);
    void hideHalfPressTip(int string);
    void startHalfStringShake(int string, int code);
    void stopHalfStringShake(int string);
    void finishedHalfAction(stage::Node* node);

    // Home menu, navigation and the exit flow
    void refreshAds();
    void addAdsPicBtn();
    void turnToAd();
    void refreshSystemTipsHome();
    void turnToTipsHomeLink(stage::Ref* sender);
    void clearTipsHome(stage::Ref* sender);
    void turnToShop();
    void turnToSongList();
    void turnToVideo();
    void turnToSetting();
    void turnToPublish();
    void turnToContent();
    // Ends the engine's main loop; no control of the layout uses it.
    void menuCloseCallback(stage::Ref* sender);
    void exitViewStaff();
    void onBackKey();
    void finishTouched(bool withClose);
    void onSettingEnd(stage::Ref* sender);

    // Passage practice (passage_practice.cpp): a passage on a loop, a playing
    // rate and the speed trainer. Unused, everything plays as without them.
    static constexpr float kMinPlaybackRate = 0.25f;
    static constexpr float kMaxPlaybackRate = 1.5f;
    void setPlaybackRate(float rate);
    // -1 (or any index that is no passage) returns to the whole song.
    void setPassageLoop(int passage);
    // A step that is not positive turns the trainer off.
    void setSpeedTrainer(float start, float step, float target);
    bool isLooping() const { return loopPassage >= 0; }
    // While a passage loops, its number and the rate beside the exit button of
    // the mode ("第2段 · 速度 60%"); hidden otherwise. Called whenever the
    // passage, the rate or the mode changes.
    void refreshPassageBadge();

    // State (the scene's files read and write these directly)
    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;  // where the screen's lower left corner is in the design
    float edgeTB = 0.0f;
    // The column of library, video and shop buttons in world coordinates: the
    // home ad sits under it.
    stage::Rect homeColumn;
    int sceneMode = kModeHome;
    int currentTuning = 0;
    bool isAutoPlaying = false;
    bool noviceNo = false;
    int openNotes[kStrings] = {0, 0, 0, 0};
    int halfOpenNotes[kStrings] = {0, 0, 0, 0};
    int shakingSegment[kStrings] = {-1, -1, -1, -1};
    int halfShakingSegment[kStrings] = {-1, -1, -1, -1};
    int pressedSegment[kStrings] = {-1, -1, -1, -1};
    int halfPressedSegment[kStrings] = {-1, -1, -1, -1};
    stage::Array* stringSegments = nullptr;
    stage::Array* noteGlyphs = nullptr;
    stage::Array* pressSparks = nullptr;
    stage::Array* halfStringSegments = nullptr;
    stage::Array* halfNoteGlyphs = nullptr;

    stage::Array* notes = nullptr;  // SongBook records of the loaded song
    // The key the loaded song's notes are named in, from its first note (a PipaKeySig).
    int songKeySig = 0;
    int playIndex = 0;
    int soundingIndex = -1;
    int handPosition = 0;
    float playClock = -1.0f;
    bool wheelFingerLit = false;

    stage::Array* activeTouches = nullptr;
    bool wheelButtonHeld = false;

    std::string adLink;
    std::string adImage;
    std::string tipsHomeText;
    std::string tipsHomeLink;
    int64_t lastBackKeyTime = 0;
    // Whether the demonstration ran when the exit dialog paused it.
    bool playingBeforeDialog = false;
    int64_t boutiqueCourseId = 0;

    // The chosen song, as the library described it (overwritten at each choice)
    int64_t songId = 0;
    std::string digitalAudio;
    int64_t puId = 0;
    int favorite = 0;
    std::string songName;
    std::string subName;
    std::string videoLink;
    std::string segment;
    std::string groupingTags;
    std::string attachmentFileName;
    std::string attachmentPath;
    CategorySong* currentSong = nullptr;  // retained
    // The last request of each kind; owned, replaced by a newer one.
    PFHTTPRequest* staffRequest = nullptr;
    PFHTTPRequest* favoriteRequest = nullptr;
    StaffViewLayer* staffViewLayer = nullptr;  // child 1800 while a song is shown

    // Passage practice
    std::vector<Passage> passages;  // of the loaded song, cut when a loop is set
    int loopPassage = -1;
    float playbackRate = 1.0f;
    bool trainerOn = false;
    float trainerStep = 0.0f;
    float trainerTarget = 1.0f;
    int passesDone = 0;    // passes of the current loop
    int cleanPasses = 0;   // of those, in practice, without a wrong position
    bool passHadMistake = false;

    // The wall clock in whole seconds, replaceable so the back key's window can be tested.
    int64_t (*wallClockSeconds)() = nullptr;

private:
    // The end of what is played: the looped passage's, or the song's.
    int playEndIndex() const;
    // A loop's pass has ended: count it, let the trainer act, tell the host.
    void passageDone();
    // Starts the looped passage again from its first note.
    void rewindToPassage();
    void scheduleTimer(float interval);
    void strikeHalfNote(SongBook* note);
    void silenceStruckNote();
    void setHalfWheelLit(bool lit);
    void setPlayToggleIndex(int index);
    SongBook* noteAt(int index) const;
    int noteCount() const;
    stage::Node* mainLayer() const;
    stage::Node* halfLayer() const;
    stage::Sprite* segmentSprite(stage::Array* list, int index) const;
    void setGlyph(stage::Array* glyphs, int index, int glyph, bool visible, bool plainPicture);
    void addHomeMenu(stage::Node* layer);
    void addPlayMenu();
    void addTipsBar();
    void addMainStrings(stage::Node* layer);
    // The exit button the learner sees in the current mode, or null on the home screen.
    stage::Node* visibleExitButton() const;
    CategorySong* songFromMembers() const;
    void endSongViewAfterFailure();
    // The host's notice that the song view ended, for a library or a course song.
    void tellHostSongViewEnded();
    void handleStaffReply(rapidjson::Document& reply, const std::string& url);
    void handleFavoriteReply(rapidjson::Document& reply, const std::string& url);
    void toggleFavorite();
    void forgetStaffView();
};

// The play scene from the start of its set-up until it is destroyed; null
// before and after. The host's native callbacks act on it.
extern MainPlayScene* currentPlayScene;
