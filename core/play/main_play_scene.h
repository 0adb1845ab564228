#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/exit_dialog_delegate.h"
#include "core/net/attachment_engine.h"
#include "core/net/pf_http_request.h"
#include "core/play/control/home_navigation.h"
#include "core/play/control/string_input.h"
#include "core/play/model/passage_practice.h"
#include "core/play/model/performance.h"
#include "core/play/model/song_choice.h"
#include "core/play/view/pipa_view_spec.h"
#include "core/play/view/play_scene_tags.h"
#include "core/play/view/string_view.h"
#include "core/staff/staff_view_layer_delegate.h"
#include "stage/array.h"
#include "stage/geometry.h"
#include "stage/scene.h"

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
// strings. It composes the model of what is played (model/: the song chosen,
// the performance, passage practice) with the views of the pipa (view/: the
// numbers of both views, the node tags) and the controllers (control/: the
// fingers on the main strings, the home screen's navigation), and shows what
// the model says happened. Its own behaviour is split by concern over several
// files: play_scene_layout.cpp (set-up, node tree, teardown), half_pipa_layer.cpp,
// performance_loop.cpp, passage_practice.cpp, exit_flow.cpp, song_loading.cpp,
// technique_loading.cpp and song_replies.cpp. Its public surface is what the
// host, the engine and the learner's buttons call, and `state()`.
class MainPlayScene : public stage::Scene,
                      public PlaySceneTags,
                      public PFHTTPRequestDelegate,
                      public AttachmentEngineDelegate,
                      public ExitDialogDelegate,
                      public StaffViewLayerDelegate {
public:
    static MainPlayScene* createScene();
    static MainPlayScene* create();
    bool init() override;
    ~MainPlayScene() override;
    void onEnter() override;
    void onExit() override;

    // The host's choices and settings (song_loading.cpp, technique_loading.cpp,
    // exit_flow.cpp, passage_practice.cpp)
    void onSongLibSelected(stage::Ref* object);
    // Loads the song the host has chosen.
    void chooseSong(SongChoice song);
    void showSkillLoading();
    void onSettingEnd(stage::Ref* sender);
    void setPlaybackRate(float rate);
    // -1 (or any index that is no passage) returns to the whole song.
    void setPassageLoop(int passage);
    // A step that is not positive turns the trainer off.
    void setSpeedTrainer(float start, float step, float target);

    // The downloads, the server's replies, the score viewer and the exit dialog
    void onAttachmentSuccess(std::string path) override;
    void onAttachmentFailed() override;
    // The chosen song's score has arrived at `path`: it is read and demonstrated.
    virtual void onSongSelected(const SongChoice& song, const std::string& path);
    void pfRequestDidFinished(PFHTTPRequestImpl* request, rapidjson::Document& reply,
                              const char* url) override;
    void pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) override;
    void onStaffViewBtn(int button) override;
    void onCloseDialog() override;
    void onRestart() override;
    void onSegment(int step) override;
    void onExitConfirm() override;

    // The learner's buttons (performance_loop.cpp, exit_flow.cpp)
    void startPlay(stage::Ref* sender);
    void pauseAutoPlay(float dt = 0.0f);
    void restartPlay();
    void preNote();
    void nextNote();
    void startPractice();
    void exitPractice();
    void exitViewStaff();
    void showAll(stage::Ref* sender);

    // Steps of the views and the loading that tests exercise one by one; the
    // string input's own steps through its controller.
    StringInput& stringInput() { return stringInput_; }
    // The home screen's ways out, the home ad and the back key.
    HomeNavigation& homeNavigation() { return homeNavigation_; }
    void notesAutoPlay(const stage::Array* list);
    void getStaff();
    void finishTouched(bool withClose);
    void showHalfPressTip(int string, int code);
    void hideHalfPressTip(int string);
    void startHalfStringShake(int string, int code);
    void stopHalfStringShake(int string);

    // Set-up for the tools, benchmarks and tests that play a song of their own:
    // the song's notes become these records; the song is chosen without being
    // loaded; the mode changes and the screen shows it; the performance stands
    // at a note without playing it.
    void setSongNotes(const stage::Array* records) { performance_.setNotes(records); }
    void setChosenSong(SongChoice song) { chosenSong = std::move(song); }
    void showMode(SceneMode mode);
    void seekTo(int noteIndex) { performance_.playIndex = noteIndex; }

    // What the scene's state is, read-only.
    class State;
    State state() const;

private:
    friend class State;

    // The per-frame wait for the technique samples before a downloaded song starts.
    static constexpr const char* kSongSamplesCheck = "isSoundsZitherSubsequentLoaded";

    // Song loading (song_loading.cpp) and the technique sounds (technique_loading.cpp)
    void loadSong();
    void showLoading();
    void hideLoading();
    void getAttachmend(const std::string& id);
    void isSoundsZitherSubsequentLoaded(float dt);
    void isSkillLoaded(float dt);

    // Layout
    void addElement();
    void addPipaHalfLayer();

    // Performance loop
    void onTimer(float dt);
    void tipNoteToPress();
    void changeUI();
    void refreshNoteNums(int keySig);
    // The key the strings are named in now: the loaded song's, or on the home
    // screen the one chosen in the settings.
    int noteNamesKey() const;

    // Home menu, navigation and the exit flow

    // While a passage loops, its number and the rate beside the exit button of
    // the mode ("第2段 · 速度 60%"); hidden otherwise. Called whenever the
    // passage, the rate or the mode changes.
    void refreshPassageBadge();

    // The views' and the navigation's state
    stage::Size visibleSize;
    stage::Vec2 visibleOrigin;  // where the screen's lower left corner is in the design
    float edgeTB = 0.0f;
    // The column of library, video and shop buttons in world coordinates: the
    // home ad sits under it.
    stage::Rect homeColumn;
    int currentTuning = 0;
    bool noviceNo = false;
    // The strings of the main view and of the extended view.
    StringView mainStrings_{PipaViewSpec::main(), PipaView::Main};
    StringView halfStrings_{PipaViewSpec::half(), PipaView::Extended};

    // Whether the demonstration ran when the exit dialog paused it.
    bool playingBeforeDialog = false;

    // The chosen song, as the host described it (replaced at each choice)
    SongChoice chosenSong;
    // Where its score is downloaded to and lies once it has arrived.
    std::string attachmentFileName;
    std::string attachmentPath;
    // The song read and shown: the choice as it was when its score arrived;
    // its `favorite` follows the favourite replies.
    std::optional<SongChoice> shownSong;
    // The last request of each kind; owned, replaced by a newer one.
    PFHTTPRequest* staffRequest = nullptr;
    PFHTTPRequest* favoriteRequest = nullptr;
    StaffViewLayer* staffViewLayer = nullptr;  // child 1800 while a song is shown

    Performance performance_;
    PassagePractice practice_;
    // The learner's fingers on the main strings.
    StringInput stringInput_{*this, mainStrings_, performance_, practice_,
                             [this] { tipNoteToPress(); }};
    HomeNavigation homeNavigation_{*this, performance_,
                                   {[this] { pauseAutoPlay(); }, [this] { changeUI(); },
                                    [this] { finishTouched(true); }}};

    // The end of what is played: the looped passage's, or the song's.
    int playEndIndex() const;
    // The rate has changed: the audio and the badge follow it.
    void applyPlaybackRate();
    // A loop's pass has ended: count it, let the trainer act, tell the host.
    void passageDone();
    // Starts the looped passage again from its first note.
    void rewindToPassage();
    void scheduleTimer(float interval);
    // The demonstration strikes a note on the extended view, or silences one.
    void strikeHalfNote(SongBook* note);
    void showHalfStrike(int extendedIndex, bool wheel);
    void silenceStruckNote();
    void silenceHalfNote(int extendedIndex);
    void setHalfWheelLit(bool lit);
    void setPlayToggleIndex(int index);
    stage::Node* mainLayer() const;
    stage::Node* halfLayer() const;
    void addHomeMenu(stage::Node* layer);
    void addPlayMenu();
    void addTipsBar();
    void addMainStrings(stage::Node* layer);
    // The exit button the learner sees in the current mode, or null on the home screen.
    stage::Node* visibleExitButton() const;
    void endSongViewAfterFailure();
    // The host's notice that the song view ended, for a library or a course song.
    void tellHostSongViewEnded();
    void handleStaffReply(rapidjson::Document& reply, const std::string& url);
    void handleFavoriteReply(rapidjson::Document& reply, const std::string& url);
    void toggleFavorite();
    void forgetStaffView();
};

// A read-only view of the scene's state: what tools, benchmarks and tests read
// instead of reaching into the scene.
class MainPlayScene::State {
public:
    explicit State(const MainPlayScene& scene) : s_(scene) {}
    const Performance& performance() const { return s_.performance_; }
    const PassagePractice& practice() const { return s_.practice_; }
    const SongChoice& chosenSong() const { return s_.chosenSong; }
    const std::optional<SongChoice>& shownSong() const { return s_.shownSong; }
    const std::string& attachmentFileName() const { return s_.attachmentFileName; }
    const std::string& attachmentPath() const { return s_.attachmentPath; }
    PFHTTPRequest* staffRequest() const { return s_.staffRequest; }
    PFHTTPRequest* favoriteRequest() const { return s_.favoriteRequest; }
    StaffViewLayer* staffViewLayer() const { return s_.staffViewLayer; }
    int currentTuning() const { return s_.currentTuning; }
    // Per string, from the lowest: the glyph-table index of its open note, the
    // code shaking (-1 for none) and the code pressed (-1 for none).
    const int* openNotes() const { return s_.mainStrings_.openNotes; }
    const int* halfOpenNotes() const { return s_.halfStrings_.openNotes; }
    const int* shakingSegment() const { return s_.mainStrings_.shaking; }
    const int* halfShakingSegment() const { return s_.halfStrings_.shaking; }
    const int* pressedSegment() const { return s_.mainStrings_.pressed; }
    const int* halfPressedSegment() const { return s_.halfStrings_.pressed; }
    // The sprites of each view by press index.
    const stage::Array* stringSegments() const { return s_.mainStrings_.segments; }
    const stage::Array* noteGlyphs() const { return s_.mainStrings_.glyphs; }
    const stage::Array* pressSparks() const { return s_.mainStrings_.sparks; }
    const stage::Array* halfStringSegments() const { return s_.halfStrings_.segments; }
    const stage::Array* halfNoteGlyphs() const { return s_.halfStrings_.glyphs; }
    const stage::Array* activeTouches() const { return s_.stringInput_.activeTouches(); }
    bool wheelButtonHeld() const { return s_.stringInput_.wheelButtonHeld(); }
    const std::string& adLink() const { return s_.homeNavigation_.adLink(); }
    const std::string& adImage() const { return s_.homeNavigation_.adImage(); }
    const std::string& tipsHomeLink() const { return s_.homeNavigation_.tipsHomeLink(); }
    int64_t lastBackKeyTime() const { return s_.homeNavigation_.lastBackKeyTime(); }

private:
    const MainPlayScene& s_;
};

inline MainPlayScene::State MainPlayScene::state() const {
    return State(*this);
}

// The play scene from the start of its set-up until it is destroyed; null
// before and after. The host's native callbacks act on it.
extern MainPlayScene* currentPlayScene;
