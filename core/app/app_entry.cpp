// The platform's start-up entry: one PipaApp per process, replacing any earlier one.
#include <memory>

#include "core/app/pipa_app.h"
#include "stage/log.h"

namespace {
std::unique_ptr<PipaApp>& appHolder() {
    static std::unique_ptr<PipaApp> app;
    return app;
}
}  // namespace

namespace stage {

void createApplication() {
    log("PipaApp: creating the application");
    appHolder().reset();
    appHolder().reset(new PipaApp());
}

void destroyApplication() {
    appHolder().reset();
}

}  // namespace stage
