// libcurl and fontconfig are loaded by their first use, not at start: what the
// engine does with them, and without them when they cannot be had.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stage/curl_library.h"
#include "stage/http_request.h"
#include "stage/http_transfer.h"
#include "stage/http_transfer_thread.h"
#include "stage/platform/desktop/fontconfig_library.h"
#include "stage/platform/system_fonts.h"
#include "stage/shared_library.h"

namespace {

// A name that no system is expected to have, which lets the failure paths run on machines where
// the real libraries are installed.
const std::string kMissing = "libpipa-not-installed.so.1";
// Loads everywhere, and is neither libcurl nor fontconfig.
const std::string kUnrelated = "libm.so.6";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SharedLibraries, AMissingLibraryIsAReasonNotACrash) {
    stage::SharedLibrary library = stage::SharedLibrary::open({kMissing});
    EXPECT_FALSE(library.isOpen());
    EXPECT_TRUE(contains(library.error(), kMissing)) << library.error();
    // Starts out pointing at a real function, so the null check below proves that a failed find()
    // clears the pointer instead of leaving the old value.
    double (*function)(double) = [](double x) { return x; };
    EXPECT_FALSE(library.find("cos", function));
    EXPECT_EQ(function, nullptr);
}

TEST(SharedLibraries, TheFirstNameThatLoadsIsTaken) {
    // Names are tried in order: the first fails, the second loads, and name() tells which one was
    // taken.
    stage::SharedLibrary library = stage::SharedLibrary::open({kMissing, kUnrelated});
    ASSERT_TRUE(library.isOpen()) << library.error();
    EXPECT_EQ(library.name(), kUnrelated);
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library.find("cos", cosine)) << library.error();
    EXPECT_EQ(cosine(0.0), 1.0);
    void (*absent)() = nullptr;
    // A failed lookup leaves the library open but sets an error naming both the library and the
    // function.
    EXPECT_FALSE(library.find("curl_easy_init", absent));
    EXPECT_EQ(library.error(), kUnrelated + " has no curl_easy_init");
}

// The error carries both the general reason and the name that was tried, and the function pointers
// stay null, so callers must check usable() before calling through them.
TEST(CurlLibrary, WithoutLibcurlNothingIsSet) {
    stage::CurlLibrary curl = stage::CurlLibrary::load({kMissing});
    EXPECT_FALSE(curl.usable());
    EXPECT_TRUE(contains(curl.error, "cannot load libcurl")) << curl.error;
    EXPECT_TRUE(contains(curl.error, kMissing)) << curl.error;
    EXPECT_EQ(curl.globalInit, nullptr);
    EXPECT_EQ(curl.easyInit, nullptr);
    EXPECT_EQ(curl.multiInit, nullptr);
}

// The file loads here, so the failure comes from the function lookup. The message names
// curl_global_init, and the result is as unusable as if nothing had loaded.
TEST(CurlLibrary, ALibraryWithoutItsFunctionsIsNotUsed) {
    stage::CurlLibrary curl = stage::CurlLibrary::load({kUnrelated});
    EXPECT_FALSE(curl.usable());
    EXPECT_EQ(curl.error, "cannot use libcurl: " + kUnrelated + " has no curl_global_init");
    EXPECT_EQ(curl.globalInit, nullptr);
}

TEST(CurlLibrary, TheProcessHasOneWorkingLibcurlOnEveryThread) {
    // The first call, here on the main thread, also starts libcurl.
    const stage::CurlLibrary& curl = stage::curlLibrary();
    ASSERT_TRUE(curl.usable()) << curl.error;
    // Sized in advance so that each thread writes to its own slot; the vector must not grow while
    // they hold references into it. Joining before the comparison makes the writes visible here.
    std::vector<const stage::CurlLibrary*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &stage::curlLibrary(); });
    for (auto& thread : threads) thread.join();
    for (const stage::CurlLibrary* other : seen) EXPECT_EQ(other, &curl);

    // Five is the length of the text. The returned string belongs to libcurl and has to go back
    // through its own free function.
    char* escaped = curl.easyEscape(nullptr, "a b&c", 5);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "a%20b%26c");
    curl.free(escaped);
    CURL* handle = curl.easyInit();
    ASSERT_NE(handle, nullptr);
    // Setting the URL only stores it in the handle; nothing is sent before the handle is cleaned
    // up.
    EXPECT_EQ(curl.easySetopt(handle, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    curl.easyCleanup(handle);
}

TEST(CurlLibrary, WithoutLibcurlATransferSaysWhy) {
    stage::CurlLibrary missing = stage::CurlLibrary::load({kMissing});
    // Requests are created with new and given up with release(), not delete.
    auto* request = new stage::HttpRequest();
    request->setUrl("http://127.0.0.1:1/never");
    request->setHeaders({"Accept: text/plain"});
    {
        // The inner block destroys the transfer before the request is released, since it was built
        // from a reference to it.
        stage::HttpTransfer transfer(missing, *request, stage::HttpTransferSettings());
        EXPECT_EQ(transfer.handle(), nullptr);
        // Even a result code of CURLE_OK ends as a failure here: without a handle, the load error
        // is what gets reported.
        stage::HttpTransferResult result = transfer.finish(CURLE_OK);
        EXPECT_FALSE(result.succeed);
        EXPECT_EQ(result.error, missing.error);
        EXPECT_EQ(result.responseCode, 0);
    }
    request->release();
}

TEST(CurlLibrary, WithoutLibcurlEveryRequestFailsWithTheReason) {
    stage::CurlLibrary missing = stage::CurlLibrary::load({kMissing});
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<stage::HttpRequest*, stage::HttpTransferResult>> done;
    std::vector<stage::HttpRequest*> requests;
    for (int i = 0; i < 3; ++i) {
        auto* request = new stage::HttpRequest();
        request->setUrl("http://127.0.0.1:1/" + std::to_string(i));
        // One of the three is a POST with a body of 3 bytes, so both kinds of request go through
        // the failure path.
        if (i == 1) {
            request->setRequestType(stage::HttpRequest::Type::POST);
            request->setRequestData("x=1", 3);
        }
        requests.push_back(request);
    }
    {
        // Declared after the mutex, the condition variable and the result list, and in an inner
        // block, so it is destroyed while everything its callback uses still exists.
        stage::HttpTransferThread transfers(
            missing, [&](stage::HttpRequest* request, stage::HttpTransferResult result) {
                // Results may be delivered on another thread, so the list is changed only under
                // the mutex that the waiting test also holds.
                std::lock_guard<std::mutex> lock(mutex);
                done.emplace_back(request, std::move(result));
                arrived.notify_all();
            });
        transfers.start(requests[0], stage::HttpTransferSettings(), false);
        transfers.start(requests[1], stage::HttpTransferSettings(), false);
        transfers.start(requests[2], stage::HttpTransferSettings(), true);
        // Being declared after transfers, the lock is released before transfers is destroyed, so a
        // callback still running then can take the mutex.
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate also covers results that arrived before the wait began. The 30 seconds
        // only bound a hang; normally the wait ends with the third result.
        ASSERT_TRUE(
            arrived.wait_for(lock, std::chrono::seconds(30), [&] { return done.size() == 3; }));
    }
    // Read without the mutex, which relies on transfers being gone and delivering no more results.
    for (const auto& entry : done) {
        EXPECT_FALSE(entry.second.succeed) << entry.first->getUrl();
        EXPECT_EQ(entry.second.error, missing.error) << entry.first->getUrl();
        EXPECT_TRUE(entry.second.body.empty());
    }
    // The requests are released last because the results above still point at them.
    for (stage::HttpRequest* request : requests) request->release();
}

// Both lookups return an empty list instead of failing, so a caller needs no separate check before
// searching.
TEST(Fontconfig, WithoutFontconfigNoFontIsFound) {
    stage::platform::FontconfigLibrary fontconfig =
        stage::platform::FontconfigLibrary::load({kMissing});
    EXPECT_FALSE(fontconfig.usable());
    EXPECT_TRUE(contains(fontconfig.error, "cannot load fontconfig")) << fontconfig.error;
    EXPECT_TRUE(stage::platform::findFontFiles(fontconfig, "").empty());
    EXPECT_TRUE(stage::platform::findFontFiles(fontconfig, "DejaVu Sans").empty());
}

// As with libcurl, the library opens but lacks the first function looked up, and font searches
// then come back empty.
TEST(Fontconfig, ALibraryWithoutItsFunctionsIsNotUsed) {
    stage::platform::FontconfigLibrary fontconfig =
        stage::platform::FontconfigLibrary::load({kUnrelated});
    EXPECT_FALSE(fontconfig.usable());
    EXPECT_EQ(fontconfig.error, "cannot use fontconfig: " + kUnrelated + " has no FcInit");
    EXPECT_TRUE(stage::platform::findFontFiles(fontconfig, "").empty());
}

// Needs a machine with fontconfig and at least one font installed. The last check compares
// addresses to show that a font search does not load the library a second time.
TEST(Fontconfig, TheSystemsFontsAreFoundThroughTheLoadedLibrary) {
    const stage::platform::FontconfigLibrary& fontconfig = stage::platform::fontconfigLibrary();
    ASSERT_TRUE(fontconfig.usable()) << fontconfig.error;
    std::vector<stage::platform::FontFile> files = stage::platform::systemFontFiles("");
    ASSERT_FALSE(files.empty());
    EXPECT_FALSE(files.front().path.empty());
    EXPECT_EQ(&stage::platform::fontconfigLibrary(), &fontconfig);
}

}  // namespace
