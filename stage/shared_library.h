#pragma once

#include <string>
#include <vector>

namespace stage {

// A shared library opened when first needed instead of linked, so that a
// program that never calls it does not load it, and all it brings, at start.
// Once open it stays loaded until the process ends.
class SharedLibrary {
public:
    // The first of `names` that the loader opens; otherwise one that is not
    // open, with the loader's reasons in error().
    static SharedLibrary open(const std::vector<std::string>& names);

    bool isOpen() const { return handle_ != nullptr; }
    // The name it was opened by.
    const std::string& name() const { return name_; }
    // Why it is not open, or which symbol the last find() missed.
    const std::string& error() const { return error_; }

    // Sets `function` to the library's `symbol`, or to null (saying so in
    // error()) when it has none.
    template <typename Function>
    bool find(const char* symbol, Function& function) {
        void* address = findAddress(symbol);
        function = reinterpret_cast<Function>(address);
        return address != nullptr;
    }

    // For one found unfit before anything from it was used.
    void close();

private:
    void* findAddress(const char* symbol);

    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace stage
