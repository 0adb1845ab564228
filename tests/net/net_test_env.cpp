/*
 * Shares one content server within the test program and turns the engine's main loop by hand. Both
 * pump functions step the Director by a fixed 0.016 s and sleep 2 ms after each frame, which
 * leaves other threads time to work. The file helpers let tests look at what ended up on disk.
 */
#include "tests/net/net_test_env.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "stage/director.h"

namespace pipa::test {

hostsim::ContentServerProcess& contentServer() {
    static std::unique_ptr<pipa::hostsim::ContentServerProcess> server;
    if (!server)
        server = std::make_unique<pipa::hostsim::ContentServerProcess>();
    return *server;
}

bool pumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The condition is asked first, so one that already holds runs no frame.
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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace pipa::test
