/*
 * Opens a library with dlopen, trying several names in turn, and looks up its symbols with dlsym;
 * while handle_ is null, lookups return null.
 */
#include "stage/shared_library.h"

#include <dlfcn.h>

namespace stage {

SharedLibrary SharedLibrary::open(const std::vector<std::string>& names) {
    SharedLibrary library;
    for (const std::string& name : names) {
        // Its symbols stay its own: nothing else in the process should bind to them.
        library.handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library.handle_ != nullptr) {
            library.name_ = name;
            library.error_.clear();
            return library;
        }
        const char* reason = ::dlerror();
        if (!library.error_.empty())
            library.error_ += "; ";
        // The reasons add up over the names, joined by semicolons, until one name opens and clears
        // them.
        library.error_ += reason != nullptr ? reason : "cannot load " + name;
    }
    if (names.empty())
        library.error_ = "no library named";
    return library;
}

void* SharedLibrary::findAddress(const char* symbol) {
    if (handle_ == nullptr)
        return nullptr;
    ::dlerror();
    void* address = ::dlsym(handle_, symbol);
    if (address == nullptr)
        error_ = name_ + " has no " + symbol;
    return address;
}

void SharedLibrary::close() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
    // With the handle cleared, a second close does nothing. Pointers found earlier must not be
    // used after this.
    handle_ = nullptr;
}

}  // namespace stage
