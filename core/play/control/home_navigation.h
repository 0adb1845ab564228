#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "stage/geometry.h"

class Performance;
namespace stage {
class Node;
class Ref;
}  // namespace stage

// The home screen's ways out: the host's pages (library, videos, settings,
// shop, publishing, works), the home ad and the tips bar read from the host's
// configuration, the back key and the end of the main loop. The scene owns it
// and tells it how to pause the demonstration, show its mode and ask to exit.
class HomeNavigation {
public:
    struct SceneHooks {
        std::function<void()> pauseDemonstration;
        std::function<void()> showMode;   // the screen follows the scene's mode
        std::function<void()> askToExit;  // the exit dialog over a song
    };
    HomeNavigation(stage::Node& scene, const Performance& performance, SceneHooks hooks);

    // The ad from the host's configuration, hung under the home column (or,
    // without one, from the screen's top left corner below the edge).
    void refreshAds(const stage::Rect& screen, const stage::Rect& homeColumn, float edgeTB);
    void refreshSystemTipsHome();
    void turnToTipsHomeLink(stage::Ref* sender);
    void clearTipsHome(stage::Ref* sender);

    void turnToAd();
    void turnToShop();
    void turnToSongList();
    void turnToVideo();
    void turnToSetting();
    void turnToPublish();
    void turnToContent();
    // Ends the engine's main loop; no control of the layout uses it.
    void menuCloseCallback(stage::Ref* sender);
    void onBackKey();

    // The wall clock (whole seconds) is replaced and the back key's window
    // starts afresh; the home ad leads to `link`.
    void setWallClock(int64_t (*seconds)());
    void setAdLink(std::string link) { adLink_ = std::move(link); }

    const std::string& adLink() const { return adLink_; }
    const std::string& adImage() const { return adImage_; }
    const std::string& tipsHomeLink() const { return tipsHomeLink_; }
    int64_t lastBackKeyTime() const { return lastBackKeyTime_; }

private:
    void addAdsPicBtn(const stage::Rect& screen, const stage::Rect& homeColumn, float edgeTB);

    stage::Node& scene_;
    const Performance& performance_;
    SceneHooks hooks_;
    std::string adLink_;
    std::string adImage_;
    std::string tipsHomeText_;
    std::string tipsHomeLink_;
    int64_t lastBackKeyTime_ = 0;
    // The wall clock in whole seconds, replaceable so the back key's window can be tested.
    int64_t (*wallClockSeconds_)() = nullptr;
};
