// The scene as the receiver of song downloads, server replies and the score
// viewer's buttons. Song loading, the score-pages and favourite replies and the
// viewer itself are not built yet; until they are, these receive nothing that
// names a song of theirs, and what has no song to act on does nothing.
#include "core/play/main_play_scene.h"

void MainPlayScene::onAttachmentSuccess(std::string path) {
    (void)path;  // song loading opens the downloaded score from here
}

void MainPlayScene::onAttachmentFailed() {}

void MainPlayScene::onSongSelected(CategorySong* song, int kind, std::string path) {
    (void)song;
    (void)kind;
    (void)path;  // song loading reads the score and starts the demonstration from here
}

void MainPlayScene::pfRequestDidFinished(PFHTTPRequestImpl* request, rapidjson::Document& reply,
                                         const char* url) {
    (void)request;
    (void)reply;
    (void)url;  // the scene starts no request of its own yet, so no reply can be its
}

void MainPlayScene::pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) {
    (void)request;
    (void)url;
}

void MainPlayScene::onSongLibSelected(stage::Ref* object) {
    (void)object;  // song loading copies the chosen song from the message here
}

void MainPlayScene::onStaffViewBtn(int button) {
    if (button == kPracticeButton) {
        // Whatever the demonstration was doing, it stops for good: practice
        // starts from the first note.
        if (isAutoPlaying)
            pauseAutoPlay();
        pauseAutoPlay();
        isAutoPlaying = false;
        sceneMode = kModePractice;
        changeUI();
        startPractice();
    }
    // The favourite toggle needs the current song and the viewer; it comes with them.
}
