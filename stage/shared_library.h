#pragma once

#include <string>
#include <utility>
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

// A table of a library's functions: `findAll(library, table)` finds each one
// and is true when all were found. Otherwise the table comes back empty (all
// null) with its `error` saying why, and `what` ("libcurl") naming it there.
template <typename Table, typename FindAll>
Table loadFunctionTable(const std::vector<std::string>& names, const std::string& what,
                        FindAll findAll) {
    Table table;
    SharedLibrary library = SharedLibrary::open(names);
    if (!library.isOpen()) {
        table.error = "cannot load " + what + ": " + library.error();
        return table;
    }
    if (!findAll(library, table)) {
        // Too old a version, or something else by its name: none of it is used.
        std::string error = "cannot use " + what + ": " + library.error();
        library.close();
        table = Table();
        table.error = std::move(error);
    }
    return table;
}

}  // namespace stage
