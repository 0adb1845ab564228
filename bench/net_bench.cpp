// Network and content figures: the picture-naming digest against OpenSSL's, and
// picture downloads from the loopback content server through the cache.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/net/image_engine.h"
#include "core/net/md5.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/director.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/notification_center.h"

namespace {

std::vector<unsigned char> input(size_t size) {
    std::vector<unsigned char> bytes(size);
    // The same bytes on every run. As 131 is odd, all 256 values occur once before the pattern
    // repeats: 7, 138, 13 and so on.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return bytes;
}

void BM_MD5_Ours(benchmark::State& state) {
    auto bytes = input(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // A new object for every digest, so its construction is part of the measured time.
        MD5::MD5 md5;
        md5.update(bytes.data(), static_cast<unsigned>(bytes.size()));
        md5.finalize();
        benchmark::DoNotOptimize(md5);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// OpenSSL's MD5 through its digest interface, with the algorithm fetched and the
// context made once, so only the hashing itself is measured.
void BM_MD5_OpenSSL(benchmark::State& state) {
    auto bytes = input(static_cast<size_t>(state.range(0)));
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // A finished context takes no more data until it is initialised again, so this call
        // belongs in the loop.
        EVP_DigestInit_ex2(context, md5, nullptr);
        EVP_DigestUpdate(context, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md5);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The 64-byte case shows the fixed cost of a digest: MD5's padding does not fit in the full block
// and adds a second one.
BENCHMARK(BM_MD5_Ours)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_MD5_OpenSSL)->Arg(64)->Arg(4096)->Arg(1 << 20);

// The process's peak resident memory so far, in KiB (Linux).
long peakRssKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // VmHWM is the high-water mark, which does not fall when memory is freed. atol skips the
        // blanks after the colon and stops at the unit; -1 remains if the line is absent.
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::atol(line + 6);
    }
    std::fclose(status);
    return kib;
}

void BM_PictureDownloads200(benchmark::State& state) {
    // Static, so the server is started on the first call and shared by later ones.
    static auto server = std::make_unique<pipa::hostsim::ContentServerProcess>();
    if (!server->isRunning()) {
        state.SkipWithError("the content server did not start");
        return;
    }
    constexpr int kPictures = 200;
    ImageEngine* images = ImageEngine::shareInstance();
    long before = peakRssKiB();
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, so no picture saved by an earlier one is found there.
        std::string dir = pipa::bench::makeTempDir("net-bench");
        stage::FileUtils::getInstance().setWritablePath(dir);
        int results = 0;
        int failures = 0;
        std::vector<std::string> tags;
        for (int i = 0; i < kPictures; ++i) {
            // The copy number makes all 200 addresses distinct although only three pictures are
            // asked for: i = 0, 1, 2 give page1.png, page2.png, page3.jpg, and i = 3 is page1.png
            // again.
            std::string url = server->baseUrl() + "/pictures/page" + std::to_string(1 + i % 3) +
                              (i % 3 == 2 ? ".jpg" : ".png") + "?copy=" + std::to_string(i);
            tags.push_back(MD5::md5(url));
            // All observers are in place before the first download starts, so no result can arrive
            // unheard. The address of `results` serves as the key under which they are removed
            // together.
            stage::NotificationCenter::getInstance().addObserver(
                &results,
                [&](stage::Ref* object) {
                    auto* message = dynamic_cast<stage::StringDictionary*>(object);
                    ++results;
                    // A message of another type counts as a failure too, but still as a result, so
                    // the wait below can end.
                    if (message == nullptr ||
                        message->valueForKey("isSuccess") != "request_success")
                        ++failures;
                },
                tags.back());
        }
        state.ResumeTiming();

        for (int i = 0; i < kPictures; ++i) {
            // Must build the same address as the loop above, since tags[i] is the digest of that
            // one.
            std::string url = server->baseUrl() + "/pictures/page" + std::to_string(1 + i % 3) +
                              (i % 3 == 2 ? ".jpg" : ".png") + "?copy=" + std::to_string(i);
            images->downloadImage(url, tags[static_cast<size_t>(i)], ".png", "bench",
                                  "server_token");
        }
        // The main loop is turned by hand here, with a fixed frame time whatever the real time
        // passed; the short sleep keeps the wait from spinning.
        while (results < kPictures) {
            stage::Director::getInstance()->mainLoop(0.016f);
            usleep(500);
        }

        state.PauseTiming();
        // The callbacks hold references to this iteration's counters, so they must go before the
        // counters leave scope.
        stage::NotificationCenter::getInstance().removeAllObservers(&results);
        if (failures != 0)
            state.SkipWithError("some downloads failed");
        pipa::bench::removeTree(dir);
        // The clock has to run again here, because the next iteration begins by pausing it.
        state.ResumeTiming();
    }
    stage::HttpClient::destroyInstance();
    state.counters["peak_rss_MiB"] = static_cast<double>(peakRssKiB()) / 1024.0;
    // Growth of the peak, not of current use: it stays 0 if an earlier benchmark in the process
    // had already reached a higher peak.
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(peakRssKiB() - before) / 1024.0;
    state.counters["pictures"] = kPictures;
}

// Real time, because the thread mostly sleeps while it waits and its CPU time would hide the
// downloads. Five iterations make 1000 downloads.
BENCHMARK(BM_PictureDownloads200)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
