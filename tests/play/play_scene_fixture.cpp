/*
 * Runs a real play scene on the director against a host that records its calls, and gives tests
 * the means to advance, fill and touch it. SetUp prepares the host and the resource paths; a test
 * may then script more answers before start builds the scene. The scene pointer is null until
 * then, so helpers that reach into it must come later. Time moves only through the frame helpers,
 * and what the scene asked of the host is read from the host's log.
 */
#include "tests/play/play_scene_fixture.h"

#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/user_default.h"

namespace pipa::test {

void PlaySceneTest::SetUp() {
    JvmTest::SetUp();
    host = new RecordingHost();
    host->script("playSimple", std::vector<std::string>{"1",  "2",  "3",  "4",  "5",  "6",  "7",
                                                        "8",  "9",  "10", "11", "12", "13", "14",
                                                        "15", "16", "17", "18", "19", "20"});
    stage::FileUtils& files = stage::FileUtils::getInstance();
    files.setWritablePath(dir.path());
    files.setResourceRoot(PIPA_BINARY_DIR "/assets");
    files.clearSearchPaths();
    for (const char* path :
         {"Audio", "Audio/Mp3", "Loading", "Main", "Setting", "StaffView", "Tips", "yinfu"}) {
        files.addSearchPath(path);
    }
    stage::UserDefault::getInstance().reload();
}

void PlaySceneTest::TearDown() {
    stage::Director::getInstance()->end();
    for (int s = 0; s < 4; ++s) PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
    // Eighty steps of 1/30 s give the fades about 2.7 seconds to finish while the host still
    // exists; it is deleted only afterwards.
    for (int i = 0; i < 80; ++i)
        stage::Director::getInstance()->mainLoop(1.0f / 30);  // retire fades
    stage::FileUtils::getInstance().clearSearchPaths();
    delete host;
    JvmTest::TearDown();
}

void PlaySceneTest::start(float edgeInset, float frameWidth, float frameHeight) {
    stage::Director* director = stage::Director::getInstance();
    director->setFrameSize(frameWidth, frameHeight);
    director->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
    PlatformUtils::getInstance()->setEdgeTB(edgeInset);
    scene = MainPlayScene::createScene();
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    frame(0);
    // Drops the calls made while the scene was built, so a test sees only what its own actions
    // cause.
    host->clearCalls();
}

void PlaySceneTest::frame(float dt) {
    stage::Director::getInstance()->mainLoop(dt);
}

void PlaySceneTest::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) frame(dt);
}

// Copies the current notes into a new array, appends the new one and hands over the whole list.
// The id is the old count, so the first note added to an empty song gets 0.
SongBook* PlaySceneTest::addNote(int key, float start, float length, const std::string& technique) {
    const stage::Array* notes = scene->state().performance().notes();
    SongBook* note = SongBook::initWithID(static_cast<int>(notes->count()), 0, key, 1, 120, 0, 0);
    note->startTime = start;
    note->endTime = start + length;
    note->technique = technique;
    stage::Array* list = stage::Array::create();
    for (stage::Ref* record : *notes) list->addObject(record);
    list->addObject(note);
    scene->setSongNotes(list);
    return note;
}

void PlaySceneTest::listen() {
    scene->showMode(SceneMode::Listening);
    scene->notesAutoPlay(scene->state().performance().notes());
}

void PlaySceneTest::touchBegin(int id, float x, float y) {
    stage::Director::getInstance()->getEventDispatcher().touchesBegan({{id, stage::Vec2(x, y)}});
}

void PlaySceneTest::touchMove(int id, float x, float y) {
    stage::Director::getInstance()->getEventDispatcher().touchesMoved({{id, stage::Vec2(x, y)}});
}

void PlaySceneTest::touchEnd(int id, float x, float y) {
    stage::Director::getInstance()->getEventDispatcher().touchesEnded({{id, stage::Vec2(x, y)}});
}

stage::Vec2 PlaySceneTest::segmentCentre(int i) {
    stage::Sprite* segment = mainSegment(i);
    // The box is in the parent's coordinates, so the parent, not the segment, converts its centre
    // to the world.
    stage::Rect box = segment->getBoundingBox();
    return segment->getParent()->convertToWorldSpace(stage::Vec2(box.getMidX(), box.getMidY()));
}

std::vector<std::string> PlaySceneTest::takeCalls(const std::string& prefix) {
    std::vector<std::string> matching;
    for (const std::string& call : host->calls()) {
        // Matches by prefix, but the whole log is cleared afterwards, including calls that did not
        // match.
        if (call.compare(0, prefix.size(), prefix) == 0)
            matching.push_back(call);
    }
    host->clearCalls();
    return matching;
}

std::vector<std::string> PlaySceneTest::callsNamed(const std::vector<std::string>& names) const {
    std::vector<std::string> named;
    for (const std::string& call : host->calls()) {
        for (const std::string& name : names) {
            // The bracket belongs to the comparison, so "play" does not match a call of
            // "playSimple(".
            if (call.compare(0, name.size() + 1, name + "(") == 0)
                named.push_back(call);
        }
    }
    return named;
}

}  // namespace pipa::test
