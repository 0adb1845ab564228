// The road of a chosen song with the real Java host and the loopback content
// server: from the library's callback to the first strike with the score cached
// or not, with and without score pages; the memory of a thousand loads; and a
// home-screen frame with the ad picture against one without.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/ui/exit_dialog.h"
#include "core/audio/pipa_audio_engine.h"
#include "core/host/platform_utils.h"
#include "core/net/attachment_engine.h"
#include "core/net/content_server.h"
#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "core/play/main_play_scene.h"
#include "core/staff/staff_view_layer.h"
#include "hostsim/launcher/jvm_launcher.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/autorelease_pool.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/jni_helper.h"
#include "stage/menu_item.h"
#include "stage/notification_center.h"
#include "stage/renderer.h"
#include "stage/sprite.h"
#include "stage/texture.h"
#include "stage/user_default.h"
#include "tools/assetgen/picture_catalog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrameSeconds = 1.0f / 60;
constexpr double kWaitLimitSeconds = 10.0;
constexpr long long kPagesPuId = 1001;  // examples/server/pu/1001.json: three pages
const char* const kAttachmentId = "12";
const char* const kScoreFile = "zither_12.xml";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

pipa::hostsim::ContentServerProcess* server() {
    static auto process = std::make_unique<pipa::hostsim::ContentServerProcess>();
    return process->isRunning() ? process.get() : nullptr;
}

bool startJvm() {
    static bool started = [] {
        pipa::hostsim::JvmOptions options;
        options.checkJni = false;
        return pipa::hostsim::startJvm(options) != nullptr;
    }();
    return started;
}

// Clears a pending Java exception (logging it); true when there was one.
bool javaFailed(JNIEnv* env) {
    return stage::JniHelper::checkAndClearException(env);
}

// The desktop host's own answers (sample loading, the sample player, real HTTP
// for the JSON requests) without its engine thread: the benchmark runs the
// frames itself and hands the host's queued replies to the core between them.
class DesktopAnswers {
public:
    explicit DesktopAnswers(const std::vector<std::string>& options) {
        JNIEnv* env = stage::JniHelper::getEnv();
        if (env == nullptr || env->PushLocalFrame(64) != JNI_OK)
            return;
        jclass driven = env->FindClass("com/vantorel/host/DrivenHost");
        jclass text = env->FindClass("java/lang/String");
        jmethodID install = driven == nullptr
                                ? nullptr
                                : env->GetStaticMethodID(driven, "install",
                                                         "([Ljava/lang/String;)"
                                                         "Lcom/vantorel/host/DrivenHost;");
        if (install != nullptr && text != nullptr) {
            jobjectArray args =
                env->NewObjectArray(static_cast<jsize>(options.size()), text, nullptr);
            for (size_t i = 0; i < options.size(); ++i) {
                env->SetObjectArrayElement(args, static_cast<jsize>(i),
                                           stage::JniHelper::newStringUTF8(env, options[i]));
            }
            jobject host = env->CallStaticObjectMethod(driven, install, args);
            beforeFrame_ = env->GetMethodID(driven, "beforeFrame", "(D)V");
            afterFrame_ = env->GetMethodID(driven, "afterFrame", "(D)V");
            strikes_ = env->GetMethodID(driven, "strikes", "()I");
            uninstall_ = env->GetMethodID(driven, "uninstall", "()V");
            if (!javaFailed(env) && host != nullptr && beforeFrame_ && afterFrame_ && strikes_ &&
                uninstall_)
                host_ = env->NewGlobalRef(host);
        }
        javaFailed(env);
        env->PopLocalFrame(nullptr);
    }
    ~DesktopAnswers() {
        JNIEnv* env = stage::JniHelper::getEnv();
        if (env == nullptr || host_ == nullptr)
            return;
        env->CallVoidMethod(host_, uninstall_);
        javaFailed(env);
        env->DeleteGlobalRef(host_);
    }
    DesktopAnswers(const DesktopAnswers&) = delete;
    DesktopAnswers& operator=(const DesktopAnswers&) = delete;

    bool installed() const { return host_ != nullptr; }

    // The host's frame clock, then the replies that arrived since the last frame.
    void beforeFrame(double clock) {
        JNIEnv* env = stage::JniHelper::getEnv();
        env->CallVoidMethod(host_, beforeFrame_, static_cast<jdouble>(clock));
        javaFailed(env);
    }
    // The sample player mixes up to the end of the frame and drops finished voices.
    void afterFrame(double until) {
        JNIEnv* env = stage::JniHelper::getEnv();
        env->CallVoidMethod(host_, afterFrame_, static_cast<jdouble>(until));
        javaFailed(env);
    }
    // How many samples the core has started through the host's playSimple.
    int samplesStarted() const {
        JNIEnv* env = stage::JniHelper::getEnv();
        const int n = env->CallIntMethod(host_, strikes_);
        javaFailed(env);
        return n;
    }

private:
    jobject host_ = nullptr;
    jmethodID beforeFrame_ = nullptr;
    jmethodID afterFrame_ = nullptr;
    jmethodID strikes_ = nullptr;
    jmethodID uninstall_ = nullptr;
};

// The host's song library choosing song 42, whose score is attachment 12.
class LibraryChoice {
public:
    LibraryChoice() {
        JNIEnv* env = stage::JniHelper::getEnv();
        jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
        if (helper == nullptr) {
            javaFailed(env);
            return;
        }
        helper_ = static_cast<jclass>(env->NewGlobalRef(helper));
        env->DeleteLocalRef(helper);
        method_ = env->GetStaticMethodID(
            helper_, "onSongLibSelected",
            "(JLjava/lang/String;JJFIIIIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;"
            "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        javaFailed(env);
    }
    ~LibraryChoice() {
        if (helper_ != nullptr)
            stage::JniHelper::getEnv()->DeleteGlobalRef(helper_);
    }
    LibraryChoice(const LibraryChoice&) = delete;
    LibraryChoice& operator=(const LibraryChoice&) = delete;

    bool ready() const { return method_ != nullptr; }

    // The texts are made first, so that `onCall` marks the callback itself.
    template <class OnCall>
    void choose(long long puId, OnCall&& onCall) {
        JNIEnv* env = stage::JniHelper::getEnv();
        jstring audio = env->NewStringUTF(kAttachmentId);
        jstring name = env->NewStringUTF("Moon");
        jstring empty = env->NewStringUTF("");
        onCall();
        env->CallStaticVoidMethod(helper_, method_, static_cast<jlong>(42), audio,
                                  static_cast<jlong>(puId), static_cast<jlong>(0), 0.0f, 0, 0, 0, 0,
                                  0, name, empty, empty, empty, empty, empty);
        javaFailed(env);
        for (jstring t : {audio, name, empty}) env->DeleteLocalRef(t);
    }

private:
    jclass helper_ = nullptr;
    jmethodID method_ = nullptr;
};

struct RoadRun {
    bool struck = false;
    double inCallback = 0;       // seconds the host's call into the core took
    double toDemonstration = 0;  // seconds to the frame that started the demonstration
    double toStrike = 0;         // seconds to the end of the frame of the first playSimple
    int frames = 0;
};

// The play scene on the director with the desktop host's answers, a scratch
// writable directory and the content server. Frames run back to back: while
// the road waits for the network each frame steps by the time that really
// passed (at most the app's 1/60 s), and once the demonstration is scheduled by
// 1/60 s, as the desktop host's accelerated clock runs them, so the one-second
// lead-in before the first note costs its frames' work and not a second.
class RoadStage {
public:
    explicit RoadStage(const std::string& ads = std::string()) {
        auto& files = stage::FileUtils::getInstance();
        previousWritablePath_ = files.getWritablePath();
        files.setResourceRoot(PIPA_BINARY_DIR "/assets");
        files.clearSearchPaths();
        for (const std::string& folder : pipa::assets::searchPathFolders())
            files.addSearchPath(folder);
        dir_ = pipa::bench::makeTempDir("road-bench");
        files.setWritablePath(dir_);
        stage::UserDefault::getInstance().reload();
        ContentServer::setBaseUrl(server()->baseUrl());
        director_ = stage::Director::getInstance();
        director_->setFrameSize(720, 1280);
        director_->setDesignResolutionSize(720, 1280, stage::ResolutionPolicy::FixedHeight);
        PlatformUtils::getInstance()->setEdgeTB(0);
        // Every sample loaded from the start; the ad configuration as given.
        host_ = std::make_unique<DesktopAnswers>(
            std::vector<std::string>{"--necessary-load", "0", "--all-load", "0", "--server",
                                     server()->baseUrl(), "--ads", ads});
        if (!host_->installed())
            return;
        scene = MainPlayScene::createScene();
        if (scene == nullptr)
            return;
        director_->runWithScene(scene);
        frame(0);
    }
    ~RoadStage() {
        stage::HttpClient::destroyInstance();
        director_->end();
        for (int s = 0; s < PipaViewSpec::kStrings; ++s)
            PipaAudioEngine::getInstance()->fadeOutPipaNote(s);
        for (int i = 0; i < 80; ++i) director_->mainLoop(1.0f / 30);  // retire the fades
        host_.reset();
        ContentServer::setBaseUrl(ContentServer::kDefaultBaseUrl);
        ImageEngine::shareInstance()->initInfos();
        stage::TextureCache::getInstance().removeAllTextures();
        stage::AutoreleasePool::getInstance().drain();
        pipa::bench::removeTree(dir_);
        stage::FileUtils::getInstance().setWritablePath(previousWritablePath_);
        stage::UserDefault::getInstance().reload();
    }
    RoadStage(const RoadStage&) = delete;
    RoadStage& operator=(const RoadStage&) = delete;

    bool ready() const { return scene != nullptr && choice_.ready(); }

    void frame(float dt = kFrameSeconds) {
        lastFrame_ = Clock::now();
        host_->beforeFrame(clock_);
        director_->mainLoop(dt);
        clock_ += dt;
        host_->afterFrame(clock_);
    }

    // The library's choice through the host's callback, then frames until the
    // host is asked for the first sample.
    RoadRun chooseAndPlay(long long puId) {
        RoadRun run;
        const int before = host_->samplesStarted();
        Clock::time_point start;
        choice_.choose(puId, [&start] { start = Clock::now(); });
        run.inCallback = secondsSince(start);
        bool demonstrating = false;
        while (secondsSince(start) < kWaitLimitSeconds &&
               scene->state().performance().mode != SceneMode::Home) {
            if (demonstrating)
                frame();
            else
                waitingFrame();
            ++run.frames;
            if (!demonstrating && scene->state().performance().isAutoPlaying) {
                demonstrating = true;
                run.toDemonstration = secondsSince(start);
            }
            if (host_->samplesStarted() > before) {
                run.toStrike = secondsSince(start);
                run.struck = true;
                break;
            }
            if (!demonstrating)
                idle();
        }
        return run;
    }

    // The score viewer's pages, when the song has them, are in (or have failed).
    bool waitForPages(long long puId) {
        if (puId == 0)
            return true;
        const Clock::time_point start = Clock::now();
        StaffViewLayer* viewer = scene->state().staffViewLayer();
        while (viewer != nullptr && !viewer->loadFailed &&
               !(viewer->pageCount > 0 && viewer->currentPage >= viewer->pageCount)) {
            if (secondsSince(start) > kWaitLimitSeconds)
                return false;
            waitingFrame();
            idle();
        }
        return true;
    }

    // Back key, then "leave" in the exit dialog: home again.
    bool leaveSong() {
        stage::EventDispatcher& events = director_->getEventDispatcher();
        events.keyPressed(stage::KeyCode::Back);
        events.keyReleased(stage::KeyCode::Back);
        auto* dialog =
            dynamic_cast<ExitDialog*>(scene->getChildByTag(MainPlayScene::kTagExitDialog));
        if (dialog == nullptr)
            return false;
        dialog->exitTouch();
        frame();
        return scene->state().performance().mode == SceneMode::Home;
    }

    // The score downloaded by the attachment engine alone, without the scene.
    double engineDownloadSeconds() {
        struct Done : AttachmentEngineDelegate {
            bool answered = false;
            void onAttachmentSuccess(std::string) override { answered = true; }
            void onAttachmentFailed() override { answered = true; }
        } done;
        forgetScore();
        AttachmentEngine* engine = AttachmentEngine::getInstance();
        const Clock::time_point start = Clock::now();
        engine->setDelegate(&done);
        engine->getAttachment(kAttachmentId, kScoreFile);
        while (!done.answered && secondsSince(start) < kWaitLimitSeconds) {
            director_->mainLoop(kFrameSeconds);
            std::this_thread::yield();
        }
        const double seconds = secondsSince(start);
        engine->setDelegate(nullptr);
        return seconds;
    }

    void forgetScore() {
        auto& files = stage::FileUtils::getInstance();
        files.removeFile(dir_ + kScoreFile);
    }
    bool scoreCached() const {
        return stage::FileUtils::getInstance().isFileExist(dir_ + kScoreFile);
    }

    MainPlayScene* scene = nullptr;
    // Between the frames that wait for the network: a yield only (the download's
    // thread may need this core), or a pause like the idle time an app's frame
    // rate leaves, so that a thousand loads do not run millions of waiting frames.
    bool pacedWaits = false;

private:
    void waitingFrame() {
        frame(static_cast<float>(std::min<double>(secondsSince(lastFrame_), kFrameSeconds)));
    }
    void idle() const {
        if (pacedWaits)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }

    std::string dir_;
    std::string previousWritablePath_;
    stage::Director* director_ = nullptr;
    std::unique_ptr<DesktopAnswers> host_;
    LibraryChoice choice_;
    double clock_ = 0;
    Clock::time_point lastFrame_ = Clock::now();
};

const char* skipReason() {
    if (!startJvm())
        return "no JVM";
    if (server() == nullptr)
        return "the content server did not start";
    return nullptr;
}

// Mean seconds to the first strike by cache state and puId, so that a later
// row can state its ratio to an earlier one of the same run.
std::map<std::string, double>& roadMeans() {
    static std::map<std::string, double> means;
    return means;
}

// A learner's choice comes after a pause, and a transfer after a pause pays for
// waking the threads it passes through (this process's transfer thread, the
// server's): every timed road and every anchor starts after the same pause.
void pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void runRoad(benchmark::State& state, bool cached) {
    if (const char* reason = skipReason()) {
        state.SkipWithError(reason);
        return;
    }
    const long long puId = state.range(0);
    RoadStage stage;
    if (!stage.ready()) {
        state.SkipWithError("the play scene or the desktop host could not be set up");
        return;
    }
    if (cached) {  // one untimed load puts the score in the writable directory
        RoadRun first = stage.chooseAndPlay(puId);
        if (!first.struck || !stage.waitForPages(puId) || !stage.leaveSong() ||
            !stage.scoreCached()) {
            state.SkipWithError("the first load did not store the score");
            return;
        }
    }
    double strikeTotal = 0, demonstrationTotal = 0, callbackTotal = 0, frames = 0;
    double getTotal = 0, engineTotal = 0;
    // With a cold cache, the same file by the attachment engine alone and by a
    // plain client too, for scale. A transfer is slower when it follows one of
    // another kind, so the three take turns at going first.
    int turn = 0;
    for (auto _ : state) {
        const int steps = cached ? 1 : 3;
        for (int step = 0; step < steps; ++step) {
            pause();
            switch ((turn + step) % steps) {
                case 0: {
                    if (!cached)
                        stage.forgetScore();
                    RoadRun run = stage.chooseAndPlay(puId);
                    if (!run.struck) {
                        state.SkipWithError("the song did not start");
                        return;
                    }
                    state.SetIterationTime(run.toStrike);
                    strikeTotal += run.toStrike;
                    demonstrationTotal += run.toDemonstration;
                    callbackTotal += run.inCallback;
                    frames += run.frames;
                    if (!stage.waitForPages(puId) || !stage.leaveSong()) {
                        state.SkipWithError("the song did not load its pages or did not end");
                        return;
                    }
                    break;
                }
                case 1:
                    engineTotal += stage.engineDownloadSeconds();
                    break;
                default: {
                    std::string body;
                    const Clock::time_point get = Clock::now();
                    server()->get(std::string("/attachment?id=") + kAttachmentId, body);
                    getTotal += secondsSince(get);
                    break;
                }
            }
        }
        ++turn;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["in_callback_ms"] = callbackTotal / n * 1e3;
    state.counters["to_demonstration_ms"] = demonstrationTotal / n * 1e3;
    if (!cached) {
        state.counters["engine_download_ms"] = engineTotal / n * 1e3;
        state.counters["plain_get_ms"] = getTotal / n * 1e3;
    }
    const std::string key = (cached ? "warm " : "cold ") + std::to_string(puId);
    roadMeans()[key] = strikeTotal / n;
    auto cold = roadMeans().find("cold " + std::to_string(puId));
    if (cached && cold != roadMeans().end())
        state.counters["vs_cold"] = roadMeans()[key] / cold->second;
    state.SetLabel(puId == 0 ? "no score pages" : "three score pages");
}

// Every iteration downloads the score: the cached file is removed before it.
void BM_RoadToFirstStrikeCold(benchmark::State& state) {
    runRoad(state, false);
}
BENCHMARK(BM_RoadToFirstStrikeCold)
    ->Arg(0)
    ->Arg(kPagesPuId)
    ->Iterations(42)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The score is in the writable directory: no download.
void BM_RoadToFirstStrikeWarm(benchmark::State& state) {
    runRoad(state, true);
}
BENCHMARK(BM_RoadToFirstStrikeWarm)
    ->Arg(0)
    ->Arg(kPagesPuId)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

long residentBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return -1;
    long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
    std::fclose(statm);
    return read ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// The native heap in use over all of malloc's arenas (the transfer threads have
// their own): the summary after the last arena of malloc_info's report.
double mallocInUseBytes() {
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (out == nullptr)
        return -1;
    malloc_info(0, out);
    std::fclose(out);
    const std::string xml(text, length);
    std::free(text);
    size_t summary = xml.rfind("</heap>");
    if (summary == std::string::npos)
        summary = 0;
    auto size = [&](const char* element) {
        size_t at = xml.find(element, summary);
        at = at == std::string::npos ? at : xml.find("size=\"", at);
        return at == std::string::npos ? 0.0 : std::atof(xml.c_str() + at + 6);
    };
    return size("<system type=\"current\"") - size("<total type=\"fast\"") -
           size("<total type=\"rest\"") + size("<total type=\"mmap\"");
}

// The Java heap in use after a full collection: what the host side keeps.
double javaHeapRetainedBytes() {
    JNIEnv* env = stage::JniHelper::getEnv();
    stage::JniHelper::callStaticVoidMethod("java/lang/System", "gc", "()V");
    jclass runtimeClass = env->FindClass("java/lang/Runtime");
    jmethodID getRuntime =
        env->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;");
    jmethodID total = env->GetMethodID(runtimeClass, "totalMemory", "()J");
    jmethodID free = env->GetMethodID(runtimeClass, "freeMemory", "()J");
    if (javaFailed(env)) {
        env->DeleteLocalRef(runtimeClass);
        return -1;
    }
    jobject runtime = env->CallStaticObjectMethod(runtimeClass, getRuntime);
    const jlong used = env->CallLongMethod(runtime, total) - env->CallLongMethod(runtime, free);
    javaFailed(env);
    env->DeleteLocalRef(runtime);
    env->DeleteLocalRef(runtimeClass);
    return static_cast<double>(used);
}

// Taken after a full collection and a pause (the VM gives pages back on a
// thread of its own). The resident size still holds the VM's heap pages that
// its garbage (the desktop host's mixer makes a buffer per frame) touched; the
// native heap and the Java heap kept tell the core's and the host's shares.
struct MemoryReading {
    double resident = 0;
    double native = 0;
    double java = 0;
    static MemoryReading now() {
        MemoryReading reading;
        reading.java = javaHeapRetainedBytes();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reading.resident = static_cast<double>(residentBytes());
        reading.native = mallocInUseBytes();
        return reading;
    }
};

// A thousand songs chosen, loaded, started and left through the exit dialog.
void BM_RoadMemory1000Loads(benchmark::State& state) {
    if (const char* reason = skipReason()) {
        state.SkipWithError(reason);
        return;
    }
    constexpr int kLoads = 1000;
    constexpr int kEarly = 100;
    RoadStage stage;
    if (!stage.ready()) {
        state.SkipWithError("the play scene or the desktop host could not be set up");
        return;
    }
    stage.pacedWaits = true;
    for (auto _ : state) {
        const MemoryReading before = MemoryReading::now();
        MemoryReading early;
        for (int load = 1; load <= kLoads; ++load) {
            // Every song downloads its score; every tenth also has score pages.
            stage.forgetScore();
            const long long puId = load % 10 == 5 ? kPagesPuId : 0;
            RoadRun run = stage.chooseAndPlay(puId);
            if (!run.struck || !stage.waitForPages(puId) || !stage.leaveSong()) {
                state.SkipWithError(("load " + std::to_string(load) + " failed").c_str());
                return;
            }
            if (load == kEarly)
                early = MemoryReading::now();
        }
        const MemoryReading after = MemoryReading::now();
        constexpr double kMiB = 1 << 20;
        constexpr double kLaterLoads = kLoads - kEarly;
        state.counters["rss_before_MiB"] = before.resident / kMiB;
        state.counters["rss_100_MiB"] = early.resident / kMiB;
        state.counters["rss_1000_MiB"] = after.resident / kMiB;
        state.counters["rss_growth_per_load_B"] = (after.resident - early.resident) / kLaterLoads;
        state.counters["native_1000_MiB"] = after.native / kMiB;
        state.counters["native_growth_per_load_B"] = (after.native - early.native) / kLaterLoads;
        state.counters["java_kept_growth_per_load_B"] = (after.java - early.java) / kLaterLoads;
    }
    state.SetLabel("every load downloads, every tenth has pages; growth: loads 100 to 1000");
}
BENCHMARK(BM_RoadMemory1000Loads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Home-screen ads: none, a page picture of the server (the core appends
// "&size=400x" to its path), and a picture the server does not have.
enum AdCase { kNoAd = 0, kAdPicture = 1, kAdPictureMissing = 2 };

std::string adPictureUrl(AdCase ad) {
    if (ad == kNoAd)
        return std::string();
    return server()->baseUrl() + (ad == kAdPicture ? "/pictures/page1.png" : "/pictures/no_ad.png");
}

stage::Sprite* adPicture(MainPlayScene* scene) {
    stage::Node* menu = scene->getChildByTag(MainPlayScene::kTagAdMenu);
    auto* button =
        menu != nullptr
            ? dynamic_cast<stage::MenuItemSprite*>(menu->getChildByTag(MainPlayScene::kTagAdButton))
            : nullptr;
    return button != nullptr ? dynamic_cast<stage::Sprite*>(button->getNormalImage()) : nullptr;
}

// The home screen with the given ad, its picture in (or failed), ready for frames.
class HomeScreen {
public:
    explicit HomeScreen(AdCase ad) : picture_(adPictureUrl(ad)), answered_(picture_.empty()) {
        // The picture's result message, under the digest of the URL the core asks for;
        // observed before the scene asks.
        stage::NotificationCenter::getInstance().addObserver(
            this, [this](stage::Ref*) { answered_ = true; }, MD5::md5(picture_ + "&size=400x"));
        const std::string ads =
            picture_.empty()
                ? std::string()
                : R"({"home":[{"link":"https://example.invalid/ad","img":")" + picture_ + R"("}]})";
        stage_ = std::make_unique<RoadStage>(ads);
        const Clock::time_point start = Clock::now();
        while (stage_->ready() && !answered_ && secondsSince(start) < kWaitLimitSeconds) {
            stage_->frame();
            std::this_thread::yield();
        }
        stage::NotificationCenter::getInstance().removeAllObservers(this);
        if (!stage_->ready())
            return;
        for (int i = 0; i < 10; ++i) stage_->frame();  // the sprite takes the picture; settled
        stage::Sprite* shown = adPicture(stage_->scene);
        pictureShown_ =
            shown != nullptr &&
            shown->getTexture() != stage::TextureCache::getInstance().addImage("ad_default.png");
        stage::AutoreleasePool::getInstance().drain();
    }
    ~HomeScreen() { stage::NotificationCenter::getInstance().removeAllObservers(this); }
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    bool ready() const { return stage_->ready(); }
    bool pictureShown() const { return pictureShown_; }
    bool answered() const { return answered_; }

    // Seconds for `count` frames: the director's frame, then the whole scene
    // drawn into the software renderer.
    double frames(int count) {
        stage::Renderer renderer = stage::Renderer::forDirector();
        stage::Director* director = stage::Director::getInstance();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < count; ++i) {
            stage_->frame();
            renderer.clear(stage::Color4B(0, 0, 0, 255));
            renderer.render(director->getRunningScene());
            benchmark::DoNotOptimize(renderer.pixels().data());
        }
        return secondsSince(start);
    }

private:
    std::string picture_;
    bool answered_;
    bool pictureShown_ = false;
    std::unique_ptr<RoadStage> stage_;
};

// One home-screen frame. Rows with an ad alternate blocks of their frames with
// blocks of the no-ad frame on a fresh scene each time, so the ratio does not
// depend on how busy the machine was during one row.
void BM_HomeFrame(benchmark::State& state) {
    if (const char* reason = skipReason()) {
        state.SkipWithError(reason);
        return;
    }
    constexpr int kRounds = 3;
    constexpr int kBlockFrames = 40;
    const auto ad = static_cast<AdCase>(state.range(0));
    for (auto _ : state) {
        double adSeconds = 0, anchorSeconds = 0;
        bool shown = false, answered = false;
        for (int round = 0; round < kRounds; ++round) {
            if (ad != kNoAd) {
                HomeScreen anchor(kNoAd);
                if (!anchor.ready()) {
                    state.SkipWithError("the play scene or the desktop host could not be set up");
                    return;
                }
                anchorSeconds += anchor.frames(kBlockFrames);
            }
            HomeScreen home(ad);
            if (!home.ready()) {
                state.SkipWithError("the play scene or the desktop host could not be set up");
                return;
            }
            shown = home.pictureShown();
            answered = home.answered();
            adSeconds += home.frames(kBlockFrames);
        }
        state.SetIterationTime(adSeconds / (kRounds * kBlockFrames));
        if (ad != kNoAd)
            state.counters["vs_no_ad"] = adSeconds / anchorSeconds;
        state.SetLabel(ad == kNoAd ? "no ad: default picture"
                       : shown     ? "ad: the server's picture shown"
                       : answered  ? "ad: picture failed, default shown"
                                   : "ad: no answer in time, default shown");
    }
    state.counters["frames"] = kRounds * kBlockFrames;
}
BENCHMARK(BM_HomeFrame)
    ->Arg(kNoAd)
    ->Arg(kAdPicture)
    ->Arg(kAdPictureMissing)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
