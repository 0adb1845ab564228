// `pipa play` as a person uses it: a real window on an X server of the test's
// own, a string pressed with the mouse, what the window shows grabbed and
// compared with the engine's own frames of the same touch, the trace read for
// the sound, and the back key twice closing the app. Also the frame's mapping
// into windows of other sizes, and the one line of a machine without a display.
#include <gtest/gtest.h>
#include <jni.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/jvm_env.h"
#include "tests/support/tool_run.h"
#include "tests/tools/rgb_image.h"
#include "tests/tools/child_process.h"
#include "tests/tools/virtual_display.h"

using namespace pipa::test;

namespace {

constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 1280;
// A screen lower than the frame, so the window shows it scaled.
constexpr int kScreenWidth = 600;
constexpr int kScreenHeight = 800;
// The second string in the middle of its eighth segment, on the home screen.
constexpr float kStringX = 470;
constexpr float kStringY = 760;
const char* const kBackToast = "再次点击返回键退出";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every JNI call that can throw is checked: an exception fails the test.
void checked(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "a Java exception (above)";
    }
}

// The window's FrameFit (hostsim/java), called over JNI: the mapping the
// window draws and reads the mouse with.
class JavaFrameFit {
public:
    JavaFrameFit(JNIEnv* env, int areaWidth, int areaHeight) : env_(env) {
        jclass type = env->FindClass("com/vantorel/host/FrameFit");
        if (type == nullptr)
            return;
        jmethodID of = env->GetStaticMethodID(type, "of", "(IIII)Lcom/vantorel/host/FrameFit;");
        fit_ = env->CallStaticObjectMethod(type, of, kFrameWidth, kFrameHeight, areaWidth, areaHeight);
        checked(env);
        x = env->GetIntField(fit_, env->GetFieldID(type, "x", "I"));
        y = env->GetIntField(fit_, env->GetFieldID(type, "y", "I"));
        width = env->GetIntField(fit_, env->GetFieldID(type, "width", "I"));
        height = env->GetIntField(fit_, env->GetFieldID(type, "height", "I"));
        env->DeleteLocalRef(type);
    }
    ~JavaFrameFit() {
        if (fit_ != nullptr)
            env_->DeleteLocalRef(fit_);
    }
    JavaFrameFit(const JavaFrameFit&) = delete;
    JavaFrameFit& operator=(const JavaFrameFit&) = delete;

    static std::vector<int> windowSize(JNIEnv* env, int screenWidth, int screenHeight) {
        jclass type = env->FindClass("com/vantorel/host/FrameFit");
        jmethodID size = env->GetStaticMethodID(type, "windowSize", "(IIII)[I");
        auto array = static_cast<jintArray>(
            env->CallStaticObjectMethod(type, size, kFrameWidth, kFrameHeight, screenWidth, screenHeight));
        checked(env);
        std::vector<int> out(2);
        env->GetIntArrayRegion(array, 0, 2, out.data());
        env->DeleteLocalRef(array);
        env->DeleteLocalRef(type);
        return out;
    }

    std::vector<float> toFrame(int areaX, int areaY) const { return floats("toFrame", "(II)[F", areaX, areaY); }
    std::vector<float> toArea(float frameX, float frameY) const {
        return floats("toArea", "(FF)[F", frameX, frameY);
    }
    bool shows(int areaX, int areaY) const {
        jclass type = env_->GetObjectClass(fit_);
        const bool shown = env_->CallBooleanMethod(fit_, env_->GetMethodID(type, "shows", "(II)Z"), areaX, areaY);
        checked(env_);
        env_->DeleteLocalRef(type);
        return shown;
    }

    int x = -1, y = -1, width = -1, height = -1;

private:
    template <class A>
    std::vector<float> floats(const char* method, const char* signature, A a, A b) const {
        jclass type = env_->GetObjectClass(fit_);
        auto array = static_cast<jfloatArray>(
            env_->CallObjectMethod(fit_, env_->GetMethodID(type, method, signature), a, b));
        checked(env_);
        std::vector<float> out(2);
        env_->GetFloatArrayRegion(array, 0, 2, out.data());
        env_->DeleteLocalRef(array);
        env_->DeleteLocalRef(type);
        return out;
    }

    JNIEnv* env_;
    jobject fit_ = nullptr;
};

using Image = RgbImage;

Image readPng(const std::string& path) {
    return readRgbImage(path);
}

// Where the engine's frame of the pressed string differs from the frame before
// the press: the spark, the lit glyph, the string tinted above the finger.
struct Change {
    Change(const Image& before, const Image& after) : width(before.width), height(before.height) {
        changed.assign(static_cast<size_t>(width) * height, false);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* a = before.at(x, y);
                const uint8_t* b = after.at(x, y);
                int most = 0;
                for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
                if (most > 60) {
                    changed[static_cast<size_t>(y) * width + x] = true;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
    }
    // Changed with every pixel within two of it: what a scaled picture keeps.
    bool deep(int x, int y) const {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= width || v >= height || !changed[static_cast<size_t>(v) * width + u])
                    return false;
            }
        }
        return true;
    }

    int width, height;
    std::vector<bool> changed;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

int distance(const uint8_t* pixel, const double* colour) {
    double most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(pixel[c] - colour[c]));
    return static_cast<int>(most);
}

// Of the window pixels that show the deep part of the change, the share that
// shows `expected`'s colours there (near them, and nearer than `other`'s).
double shareShowing(const Image& window, const JavaFrameFit& fit, const Change& change,
                    const Image& expected, const Image& other, int& counted) {
    counted = 0;
    int matching = 0;
    for (int wy = fit.y; wy < fit.y + fit.height && wy < window.height; ++wy) {
        for (int wx = fit.x; wx < fit.x + fit.width && wx < window.width; ++wx) {
            const int fx = static_cast<int>((wx + 0.5 - fit.x) * kFrameWidth / fit.width);
            const int fy = static_cast<int>((wy + 0.5 - fit.y) * kFrameHeight / fit.height);
            if (!change.deep(fx, fy))
                continue;
            // A window pixel covers more than one frame pixel: their mean.
            double want[3] = {0, 0, 0}, not_[3] = {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int c = 0; c < 3; ++c) {
                        want[c] += expected.at(fx + dx, fy + dy)[c] / 9.0;
                        not_[c] += other.at(fx + dx, fy + dy)[c] / 9.0;
                    }
                }
            }
            const uint8_t* shown = window.at(wx, wy);
            ++counted;
            if (distance(shown, want) <= 48 && distance(shown, want) < distance(shown, not_))
                ++matching;
        }
    }
    return counted == 0 ? 0.0 : static_cast<double>(matching) / counted;
}

// The numeric arguments of each call of `method` in a trace, in order, as the
// floats the calls carried (a boolean is 0 or 1).
std::vector<std::vector<float>> callsOf(const std::string& trace, const std::string& method) {
    std::vector<std::vector<float>> calls;
    for (const std::string& line : lines(trace)) {
        rapidjson::Document doc;
        doc.Parse(line.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("method") ||
            method != doc["method"].GetString())
            continue;
        std::vector<float> args;
        for (const auto& a : doc["args"].GetArray())
            args.push_back(a.IsNumber() ? static_cast<float>(a.GetDouble()) : a.IsBool() ? a.GetBool() : NAN);
        calls.push_back(args);
    }
    return calls;
}

std::vector<std::string> toolLines(const std::string& err) {
    std::vector<std::string> ours;
    for (const std::string& line : lines(err)) {
        if (line.rfind("pipa play:", 0) == 0)
            ours.push_back(line);
    }
    return ours;
}

std::string point(const std::vector<float>& xy) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g,%.9g", xy[0], xy[1]);
    return text;
}

class PlayWindowTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        display = std::make_unique<VirtualDisplay>(kScreenWidth, kScreenHeight);
        if (!display->ready())
            GTEST_SKIP() << "no X server for a real window: " << display->whyNot();
    }
    void TearDown() override {
        play.reset();     // a run the test did not end is ended here
        display.reset();  // and the X server with it
        JvmTest::TearDown();
    }

    // The play window's X id once it is mapped; empty when the run ended first.
    std::string waitForWindow() {
        std::string id;
        eventually(90, [&] {
            id.clear();
            display->run("xdotool search --onlyvisible --name '^pipa play$' 2>/dev/null", &id);
            return !id.empty() || ended();
        });
        return id.substr(0, id.find('\n'));
    }

    bool ended() {
        int status = 0;
        if (!play->waitForExit(0, status))
            return false;
        exitStatus = status;
        return true;
    }

    Image grab(const std::string& window) {
        const std::string file = dir.file("grab.png");
        if (display->run("import -window " + window + " " + file + " 2>/dev/null") != 0)
            return Image{};
        return readPng(file);
    }

    std::string output() { return readFile(dir.file("play.out")) + readFile(dir.file("play.err")); }

    TempDir dir;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<ChildProcess> play;
    int exitStatus = -1;
};

TEST_F(PlayWindowTest, AClickedStringLightsUpWhereTheFrameSaysSoundsItsSampleAndEscTwiceCloses) {
    // The speakers stay silent under test: ALSA is given no device. The JDK's
    // own font code trips -Xcheck:jni, so the tool runs without it (the
    // frame's native is checked in tests/stage). Under the sanitizers the
    // toolkit's native memory, held only by Java objects where the leak
    // checker does not look, would count as leaked; the app's own is checked
    // by the tools that run it without a window.
    const char* asan = std::getenv("ASAN_OPTIONS");
    play = std::make_unique<ChildProcess>(
        std::vector<std::string>{PIPA_BINARY_DIR "/bin/pipa", "play", "-o", dir.file("play/"),
                                 "--trace", dir.file("play.jsonl")},
        std::vector<std::string>{"DISPLAY=" + display->name(), "ALSA_CONFIG_PATH=/dev/null",
                                 "PIPA_QUIET_LOG=",
                                 std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0"},
        dir.file("play.out"), dir.file("play.err"));
    ASSERT_TRUE(play->started());
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty()) << "no window; exit " << exitStatus << "\n" << output();

    // The window fits the screen with the frame's aspect.
    std::string geometry;
    display->run("xdotool getwindowgeometry --shell " + window, &geometry);
    int left = -1, top = -1, width = -1, height = -1;
    for (const std::string& line : lines(geometry)) {
        std::sscanf(line.c_str(), "X=%d", &left);
        std::sscanf(line.c_str(), "Y=%d", &top);
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
    }
    EXPECT_EQ(std::vector<int>({width, height}), JavaFrameFit::windowSize(env, kScreenWidth, kScreenHeight));
    EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({450, 800}));
    const JavaFrameFit fit(env, width, height);
    const std::vector<float> shown = fit.toArea(kStringX, kStringY);
    const int clickX = static_cast<int>(std::floor(shown[0]));
    const int clickY = static_cast<int>(std::floor(shown[1]));
    const std::vector<float> touch = fit.toFrame(clickX, clickY);
    ASSERT_LT(std::abs(touch[0] - kStringX) + std::abs(touch[1] - kStringY), 4.0f);

    // The engine's own frames of that touch, headless: just before it and while it is down.
    ToolRun reference = runPipa(
        dir, {"demo", "--no-tour", "-o", dir.file("ref/"), "--seconds", "2.5", "--tap",
              "2:" + point(touch), "--snapshot", "1.9:" + dir.file("idle.png"), "--snapshot",
              "2.017:" + dir.file("pressed.png"), "--trace", dir.file("ref.jsonl")});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const Image idle = readPng(dir.file("idle.png"));
    const Image pressed = readPng(dir.file("pressed.png"));
    ASSERT_EQ(idle.width, kFrameWidth);
    ASSERT_EQ(pressed.height, kFrameHeight);
    const Change change(idle, pressed);
    ASSERT_LE(change.left, touch[0]);
    ASSERT_GE(change.right, touch[0]);
    ASSERT_LE(change.top, touch[1]) << "the lit part reaches the finger";
    const auto referenceSounds = callsOf(readFile(dir.file("ref.jsonl")), "playSimple");
    ASSERT_EQ(referenceSounds.size(), 1u) << "the touch plucks one string";

    // Home as the engine draws it, before the press.
    int counted = 0;
    ASSERT_TRUE(eventually(60, [&] { return contains(output(), "screen \"新曲上线：茉莉花\""); }))
        << output();
    EXPECT_TRUE(eventually(30, [&] {
        return shareShowing(grab(window), fit, change, idle, pressed, counted) >= 0.9;
    })) << "the window does not show the home screen's string as the frame does";
    EXPECT_GT(counted, 30);

    // Pressed: the segment lights up in the window where the frame lights it.
    display->run("xdotool mousemove " + std::to_string(left + clickX) + " " +
                 std::to_string(top + clickY) + " mousedown 1");
    double share = 0;
    EXPECT_TRUE(eventually(30, [&] {
        share = shareShowing(grab(window), fit, change, pressed, idle, counted);
        return share >= 0.9;
    })) << "share of the lit pixels shown: " << share;
    const auto begins = callsOf(readFile(dir.file("play.jsonl")), "nativeTouchesBegin");
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0], std::vector<float>({0, touch[0], touch[1]}));

    // Released: the string sounds the sample the engine plays for that point.
    display->run("xdotool mouseup 1");
    std::vector<std::vector<float>> sounds;
    ASSERT_TRUE(eventually(30, [&] {
        sounds = callsOf(readFile(dir.file("play.jsonl")), "playSimple");
        return !sounds.empty();
    })) << output();
    EXPECT_EQ(sounds, referenceSounds);
    const auto ends = callsOf(readFile(dir.file("play.jsonl")), "nativeTouchesEnd");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], begins[0]);

    // Esc is the back key: once for the toast, again (within two seconds) to close the app.
    display->run("xdotool key Escape");
    ASSERT_TRUE(eventually(30, [&] { return contains(output(), std::string("toast  ") + kBackToast); }))
        << output();
    display->run("xdotool key Escape");
    int status = -1;
    ASSERT_TRUE(play->waitForExit(60, status)) << output();
    EXPECT_EQ(status, 0) << output();
    const std::string trace = readFile(dir.file("play.jsonl"));
    EXPECT_EQ(callsOf(trace, "nativeKeyBack").size(), 2u);
    EXPECT_EQ(callsOf(trace, "appClose").size(), 1u);
    EXPECT_TRUE(contains(readFile(dir.file("play.out")), "engine stop"));
    // Silent, and saying so in one line; nothing else of ours, no exception.
    const std::vector<std::string> said = toolLines(readFile(dir.file("play.err")));
    ASSERT_EQ(said.size(), 1u) << output();
    EXPECT_TRUE(contains(said[0], "no audio device")) << said[0];
    EXPECT_TRUE(contains(said[0], "plays silently")) << said[0];
    EXPECT_FALSE(contains(output(), "Exception")) << output();
}

using FrameFitMapping = JvmTest;

TEST_F(FrameFitMapping, AWindowPixelMapsToTheFramePointItShowsAtEverySize) {
    struct Case {
        int areaWidth, areaHeight;
        int x, y, width, height;  // the frame's picture
        int pixelX, pixelY;
        float frameX, frameY;
        bool shows;
    } cases[] = {
        // The window as it opens on a 600 x 800 screen: 5/8 of the frame.
        {450, 800, 0, 0, 450, 800, 293, 475, 469.6f, 760.8f, true},
        // Widened: the same picture between bars, the same point under the pointer.
        {1000, 800, 275, 0, 450, 800, 568, 475, 469.6f, 760.8f, true},
        // In a bar nothing is shown; a finger dragged there stays on the frame's edge.
        {1000, 800, 275, 0, 450, 800, 100, 400, 0.0f, 640.8f, false},
        // Taller than the frame: its own size, bars above and below.
        {720, 1600, 0, 160, 720, 1280, 470, 920, 470.5f, 760.5f, true},
        {720, 1600, 0, 160, 720, 1280, 470, 1500, 470.5f, 1280.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.areaWidth << "x" << c.areaHeight << " at " << c.pixelX
                                        << "," << c.pixelY);
        const JavaFrameFit fit(env, c.areaWidth, c.areaHeight);
        EXPECT_EQ(std::vector<int>({fit.x, fit.y, fit.width, fit.height}),
                  std::vector<int>({c.x, c.y, c.width, c.height}));
        const std::vector<float> frame = fit.toFrame(c.pixelX, c.pixelY);
        EXPECT_FLOAT_EQ(frame[0], c.frameX);
        EXPECT_FLOAT_EQ(frame[1], c.frameY);
        EXPECT_EQ(fit.shows(c.pixelX, c.pixelY), c.shows);
        if (c.shows) {
            // And back: the frame point is shown inside that very pixel.
            const std::vector<float> area = fit.toArea(frame[0], frame[1]);
            EXPECT_EQ(static_cast<int>(std::floor(area[0])), c.pixelX);
            EXPECT_EQ(static_cast<int>(std::floor(area[1])), c.pixelY);
        }
    }
}

TEST_F(FrameFitMapping, TheWindowOpensAtTheFramesSizeOrSmallerToFitTheScreen) {
    struct Case {
        int screenWidth, screenHeight, width, height;
    } cases[] = {
        {600, 800, 450, 800},
        {1920, 1080, 608, 1080},
        {2560, 1600, 720, 1280},  // never larger than the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight);
        EXPECT_EQ(JavaFrameFit::windowSize(env, c.screenWidth, c.screenHeight),
                  std::vector<int>({c.width, c.height}));
    }
}

// A display number that no X server has taken.
std::string unusedDisplay() {
    for (int n = 200;; ++n) {
        struct stat st {};
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (::stat(socket.c_str(), &st) != 0 && ::stat(lock.c_str(), &st) != 0)
            return ":" + std::to_string(n);
    }
}

TEST(PlayWithoutDisplay, SaysSoInOneLineAndExitsWithTwo) {
    struct Case {
        std::string display;
        std::string said;
    } cases[] = {
        {"DISPLAY=", "no display to open a window on"},
        {"DISPLAY=" + unusedDisplay(), "cannot open a window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        TempDir dir;
        ToolRun run = runPipa(dir, {"play", "-o", dir.file("play/")}, {c.display});
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        const std::vector<std::string> said = toolLines(run.err);
        ASSERT_EQ(said.size(), 1u) << run.err;
        EXPECT_TRUE(contains(said[0], c.said)) << said[0];
        EXPECT_FALSE(contains(run.out + run.err, "Exception")) << run.err;
    }
}

}  // namespace
