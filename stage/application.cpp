#include "stage/application.h"

namespace stage {

namespace {
Application* current = nullptr;
}

Application::Application() {
    current = this;
}

Application::~Application() {
    // A newer instance may already have taken over.
    if (current == this)
        current = nullptr;
}

Application* Application::getInstance() {
    return current;
}

}  // namespace stage
