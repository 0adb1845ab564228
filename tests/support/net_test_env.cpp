/*
 * Gives network tests a content server, a picture cache to start and end around each test, and
 * frame loops that let background work reach the main thread. It also has file helpers and a guard
 * that makes large writes fail.
 */
#include "tests/support/net_test_env.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "core/net/image_engine.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/notification_center.h"

namespace pipa::test {

hostsim::ContentServerProcess& contentServer() {
    static std::unique_ptr<pipa::hostsim::ContentServerProcess> server;
    if (!server)
        server = std::make_unique<pipa::hostsim::ContentServerProcess>();
    return *server;
}

bool startPictureCache(const std::string& writableDir) {
    if (!contentServer().isRunning() || !contentServer().reset())
        return false;
    stage::FileUtils::getInstance().setWritablePath(writableDir);
    ImageEngine::shareInstance()->initInfos();
    return true;
}

void endPictureCache() {
    stage::HttpClient::destroyInstance();
    ImageEngine* images = ImageEngine::shareInstance();
    images->initInfos();
    stage::NotificationCenter::getInstance().removeAllObservers(images);
}

// `done` is asked before the first frame, so a condition that already holds runs none. Each round
// advances engine time by 16 ms but sleeps only 2 ms, which gives other threads a chance to work.
bool pumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        stage::Director::getInstance()->mainLoop(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void pumpFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        stage::Director::getInstance()->mainLoop(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A directory that cannot be opened gives an empty list. readdir promises no order, hence the
// sort.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. The hard limit stays, because an unprivileged process could
    // not raise it again afterwards.
    limit.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

// The limit goes back before the signal handler, since a large write between the two steps could
// otherwise end the process. Nested guards must end in reverse order.
FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace pipa::test
