#pragma once

#include "stage/application.h"

// The one application object: fixes the surface, the design resolution and the
// search paths at launch and shows the loading scene.
class PipaApp : public stage::Application {
public:
    PipaApp() = default;
    ~PipaApp() override;

    void initSurfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Launch's first steps: the edge inset, the design resolution and the asset
    // search paths. The desktop tools use it to show the play scene directly.
    static void configureScreenAndAssets();
};
