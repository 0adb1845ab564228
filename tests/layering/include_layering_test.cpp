// The folders of the library may include each other only one way: stage/
// never includes core/, the folders of core/ form no loop, and the score,
// net, audio and host folders never reach play or app, not even through
// another folder. The graph is read from the #include lines of the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A folder of the library: "stage", or the first folder under core/
// ("core/play" also holds what lies deeper in core/play/).
using Folder = std::string;
// Each include from one folder into another, with one file that makes it.
using FolderGraph = std::map<Folder, std::map<Folder, std::string>>;

// Gives the folder that a root-relative path counts for, or an empty text for paths outside the
// library and for files directly in core/. For "core/play/deeper/b.h" the search starts after
// "core/" and finds the slash at 9, which leaves "core/play".
Folder folderOf(const std::string& path) {
    if (path.rfind("stage/", 0) == 0) return "stage";
    if (path.rfind("core/", 0) != 0) return "";
    const size_t end = path.find('/', 5);
    return end == std::string::npos ? "" : path.substr(0, end);
}

FolderGraph readFolderGraph(const fs::path& root) {
    // Anchored to the line's start, so an include behind // does not match, and only the quoted
    // form does. The raw string needs its own delimiter because the pattern itself contains a
    // bracket followed by a quote.
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    FolderGraph graph;
    for (const char* top : {"core", "stage"}) {
        // The iterator would throw on a missing folder, and the small trees of the test below
        // often have only one of the two.
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
            // Relative to the root and with forward slashes, the same form as the include lines,
            // so folderOf can read both ends of an edge.
            const std::string file = fs::relative(entry.path(), root).generic_string();
            const Folder from = folderOf(file);
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, match, includeLine)) continue;
                const Folder to = folderOf(match[1].str());
                // An include without a folder, such as "b.h", gives an empty target and no edge.
                // emplace keeps the first file found for an edge. Only folders with an edge going
                // out become keys, so look-ups must allow for a folder that is absent.
                if (!from.empty() && !to.empty() && to != from) graph[from].emplace(to, file);
            }
        }
    }
    return graph;
}

// The folders `from` reaches through includes, with the path to each.
std::map<Folder, std::vector<Folder>> reachable(const FolderGraph& graph, const Folder& from) {
    std::map<Folder, std::vector<Folder>> paths;
    std::vector<Folder> todo{from};
    // The start counts as reached from the beginning; together with the check before each
    // insertion this makes the walk end on graphs with loops.
    paths[from] = {from};
    while (!todo.empty()) {
        // Taking from the back goes deep first, so the recorded path is a valid one but not
        // necessarily the shortest.
        const Folder at = todo.back();
        todo.pop_back();
        const auto edges = graph.find(at);
        if (edges == graph.end()) continue;
        for (const auto& [to, file] : edges->second) {
            if (paths.count(to)) continue;
            paths[to] = paths[at];
            paths[to].push_back(to);
            todo.push_back(to);
        }
    }
    return paths;
}

// Spells a path with the file behind each step. Every neighbouring pair must be an edge of the
// graph, or at() throws. Each step ends in a space, which the expected texts below include; a path
// of one folder gives an empty text.
std::string describe(const FolderGraph& graph, const std::vector<Folder>& path) {
    std::string text;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        text += path[i] + " -> " + path[i + 1] + " (" + graph.at(path[i]).at(path[i + 1]) + ") ";
    return text;
}

// Every way the graph breaks the layering, one line each.
std::vector<std::string> layeringFaults(const FolderGraph& graph) {
    std::vector<std::string> faults;
    // Folders that are only included are gathered too. The set is sorted, which keeps the order of
    // the loop reports the same from run to run.
    std::set<Folder> folders;
    for (const auto& [from, edges] : graph) {
        folders.insert(from);
        for (const auto& edge : edges) folders.insert(edge.first);
    }
    for (const Folder& folder : folders) {
        const auto edges = graph.find(folder);
        if (edges == graph.end()) continue;
        // A loop: a folder this one includes reaches back to it.
        for (const auto& [to, file] : edges->second) {
            // With edges app to play and play to app, the walk from play reaches app, so the path
            // becomes app, play, app. The same loop is reported again when play's turn comes.
            const auto back = reachable(graph, to);
            const auto loop = back.find(folder);
            if (loop != back.end()) {
                std::vector<Folder> path{folder};
                path.insert(path.end(), loop->second.begin(), loop->second.end());
                faults.push_back("include loop: " + describe(graph, path));
            }
        }
    }
    // Edges within a folder are never stored and folderOf knows only stage and the core folders,
    // so whatever edge leaves stage leads into core/.
    const auto fromStage = graph.find("stage");
    if (fromStage != graph.end())
        for (const auto& [to, file] : fromStage->second)
            faults.push_back("stage/ includes " + to + " (" + file + ")");
    // core/ui is not in this list: it may include play or app, but a lower folder that includes it
    // then reaches them as well, and that is reported.
    for (const Folder lower : {"core/score", "core/net", "core/audio", "core/host"}) {
        const auto reached = reachable(graph, lower);
        for (const Folder upper : {"core/play", "core/app"}) {
            const auto path = reached.find(upper);
            if (path != reached.end())
                faults.push_back(lower + " reaches " + upper + ": " + describe(graph, path->second));
        }
    }
    return faults;
}

// Makes the parent folders before writing, so a case can name a nested path such as
// core/play/deeper/b.h.
void writeSource(const pipa::test::TempDir& dir, const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(dir.file(path)).parent_path());
    dir.write(path, text);
}

TEST(IncludeLayering, TheTreeKeepsItsFoldersInOrder) {
    const FolderGraph graph = readFolderGraph(PIPA_SOURCE_DIR);
    // An empty graph has no faults, so a wrong source path would pass unnoticed without this.
    ASSERT_TRUE(graph.count("core/play")) << "no includes read from " << PIPA_SOURCE_DIR;
    for (const std::string& fault : layeringFaults(graph)) ADD_FAILURE() << fault;
}

TEST(IncludeLayering, FindsEachKindOfFault) {
    struct Case {
        const char* name;
        // Path and text of each source file to write; the expected faults beside them must match
        // in wording and in order.
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> faults;
    };
    const std::vector<Case> cases = {
        {"one way is fine",
         {{"core/play/a.h", "#include \"core/ui/b.h\"\n#include \"stage/node.h\"\n"},
          {"core/ui/b.h", "#include \"stage/node.h\"\n"}},
         {}},
        {"a loop through two folders, seen from each",
         {{"core/app/a.cpp", "#include \"core/play/b.h\"\n"},
          {"core/play/deeper/b.h", "  #  include \"core/app/c.h\"\n"}},
         {"include loop: core/app -> core/play (core/app/a.cpp) core/play -> core/app "
          "(core/play/deeper/b.h) ",
          "include loop: core/play -> core/app (core/play/deeper/b.h) core/app -> core/play "
          "(core/app/a.cpp) "}},
        {"stage including core",
         {{"stage/node.cpp", "#include \"core/host/x.h\"\n"}},
         {"stage/ includes core/host (stage/node.cpp)"}},
        {"a lower folder reaching app through another",
         {{"core/net/a.cpp", "#include \"core/ui/b.h\"\n"},
          {"core/ui/b.h", "#include \"core/app/c.h\"\n"}},
         {"core/net reaches core/app: core/net -> core/ui (core/net/a.cpp) core/ui -> core/app "
          "(core/ui/b.h) "}},
        {"system and commented-out includes are not edges",
         {{"core/score/a.cpp", "#include <core/play/x.h>\n// #include \"core/play/x.h\"\n"}},
         {}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the sources of one case add no edges to the next.
        pipa::test::TempDir dir;
        for (const auto& [path, text] : c.files) writeSource(dir, path, text);
        EXPECT_EQ(layeringFaults(readFolderGraph(dir.path())), c.faults) << c.name;
    }
}

}  // namespace
