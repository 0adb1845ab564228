#pragma once

namespace stage {

// The app's hooks into the engine's life. One instance per process.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Called before the drawing surface is made.
    virtual void initSurfaceAttributes() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

// The platform's start-up entry, defined by the app: makes its Application.
void createApplication();
// Destroys the application made by createApplication (engine shut-down).
void destroyApplication();

}  // namespace stage
