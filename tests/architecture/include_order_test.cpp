// Holds the sources to their rooms' order: every quoted #include in engine/, view/, ui/, app/ and web/ resolves, runs
// from a room to one before it, and closes no cycle, between files (a header and its source taken as one) or between
// rooms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <queue>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A room and its place in the order: a file may include files of its own room and of rooms of a lower rank only.
// Rooms of one rank stand beside each other and include neither way.
struct Room {
    std::string_view folder;
    int rank;
};

constexpr Room kRooms[] = {
    {"engine/platform", 0}, {"engine/core", 1},      {"engine/simulation", 2}, {"engine/analysis", 3},
    {"engine/io", 3},       {"view", 5},             {"ui/text", 9},          {"ui/widgets", 10},       {"ui/files", 11},
    {"ui/plot", 12},        {"ui/commands", 13},     {"ui/adjust", 14},        {"ui/export", 14},
    {"ui/study", 15},       {"ui/resonance", 16},    {"ui/measurements", 17},  {"ui/spectrum", 17},
    {"ui/windows", 18},
    {"app", 20},            {"web", 20},
};

// Where a quoted include is looked for after the including file's own folder, as the build's include paths say.
constexpr std::string_view kIncludeDirectories[] = {"engine", "ui", "."}; // "." for the view library's "view/..."

// The sources read: path inside the tree, with '/' between folders, and text.
using SourceTree = std::map<std::string, std::string>;

// One quoted include: where it is written, what it names, and the files on either side.
struct Include {
    std::string file;   // the including file
    int line = 0;
    std::string text;   // as written between the quotes
    std::string target; // the file it resolves to
};

std::string Where(const Include& include)
{
    return include.file + ":" + std::to_string(include.line) + " #include \"" + include.text + "\"";
}

// The file without its extension: a header and its source are one unit.
std::string UnitOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

const Room* RoomOf(const std::string& path)
{
    const Room* found = nullptr;
    for (const Room& room : kRooms)
        if (path.size() > room.folder.size() && path.starts_with(room.folder) && path[room.folder.size()] == '/' &&
            (!found || room.folder.size() > found->folder.size()))
            found = &room;
    return found;
}

std::string Normalised(const std::filesystem::path& path) { return path.lexically_normal().generic_string(); }

std::optional<std::string> Resolve(const SourceTree& tree, const std::string& file, const std::string& text)
{
    std::vector<std::string> candidates{Normalised(std::filesystem::path(file).parent_path() / text)};
    for (const std::string_view directory : kIncludeDirectories)
        candidates.push_back(Normalised(std::filesystem::path(directory) / text));
    for (const std::string& candidate : candidates)
        if (tree.contains(candidate))
            return candidate;
    return std::nullopt;
}

// Includes between nodes (units or rooms), one include kept for each pair as the witness.
using Graph = std::map<std::string, std::map<std::string, const Include*>>;

// The nodes of `graph` in cycles, each set of nodes that reach one another (Tarjan's strongly connected components).
std::vector<std::set<std::string>> Cycles(const Graph& graph)
{
    std::map<std::string, int> order, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> cycles;
    int counter = 0;
    const auto visit = [&](const auto& self, const std::string& node) -> void {
        order[node] = low[node] = counter++;
        stack.push_back(node);
        onStack.insert(node);
        if (const auto out = graph.find(node); out != graph.end())
            for (const auto& [to, include] : out->second) {
                if (!order.contains(to)) {
                    self(self, to);
                    low[node] = std::min(low[node], low[to]);
                } else if (onStack.contains(to)) {
                    low[node] = std::min(low[node], order[to]);
                }
            }
        if (low[node] != order[node])
            return;
        std::set<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.insert(member);
        } while (member != node);
        if (component.size() > 1)
            cycles.push_back(std::move(component));
    };
    for (const auto& [node, out] : graph)
        if (!order.contains(node))
            visit(visit, node);
    return cycles;
}

// The includes of a shortest cycle from `start` back to it, in order, through `members` only.
std::vector<const Include*> CycleThrough(const Graph& graph, const std::string& start, const std::set<std::string>& members)
{
    std::map<std::string, std::pair<std::string, const Include*>> reachedFrom;
    std::queue<std::string> next;
    next.push(start);
    while (!next.empty() && !reachedFrom.contains(start)) {
        const std::string node = next.front();
        next.pop();
        if (const auto out = graph.find(node); out != graph.end())
            for (const auto& [to, include] : out->second)
                if (members.contains(to) && !reachedFrom.contains(to)) {
                    reachedFrom[to] = {node, include};
                    next.push(to);
                }
    }
    std::vector<const Include*> cycle;
    std::string at = start;
    do {
        const auto& [from, include] = reachedFrom.at(at);
        cycle.push_back(include);
        at = from;
    } while (at != start);
    std::reverse(cycle.begin(), cycle.end());
    return cycle;
}

std::string CycleText(const std::vector<const Include*>& cycle)
{
    std::string text;
    for (const Include* include : cycle)
        text += (text.empty() ? "" : ", then ") + Where(*include);
    return text;
}

// Every fault of the tree's includes, each naming the include at fault: one that resolves to no file of the tree,
// a file outside every room, an include against the rooms' order, a cycle between files or between rooms.
std::vector<std::string> IncludeFaults(const SourceTree& tree)
{
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> faults;
    std::vector<Include> includes;
    for (const auto& [file, text] : tree) {
        if (!RoomOf(file))
            faults.push_back(file + " is in no room: place its folder in the rooms' order");
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, quoted))
                continue;
            Include include{.file = file, .line = number, .text = match[1].str(), .target = {}};
            if (const std::optional<std::string> target = Resolve(tree, file, include.text)) {
                include.target = *target;
                includes.push_back(std::move(include));
            } else {
                faults.push_back(Where(include) + " names no file of the tree");
            }
        }
    }
    Graph units, rooms;
    for (const Include& include : includes) {
        const Room* from = RoomOf(include.file);
        const Room* to = RoomOf(include.target);
        if (!from || !to)
            continue;
        if (from != to) {
            if (to->rank >= from->rank)
                faults.push_back(Where(include) + " runs against the rooms' order: " + std::string(from->folder) +
                                 " may not include " + std::string(to->folder));
            rooms[std::string(from->folder)].try_emplace(std::string(to->folder), &include);
        }
        if (UnitOf(include.file) != UnitOf(include.target))
            units[UnitOf(include.file)].try_emplace(UnitOf(include.target), &include);
    }
    for (const auto& [graph, what] : {std::pair{&units, "files"}, std::pair{&rooms, "rooms"}})
        for (const std::set<std::string>& cycle : Cycles(*graph))
            faults.push_back(std::string("include cycle between ") + what + ": " +
                             CycleText(CycleThrough(*graph, *cycle.begin(), cycle)));
    return faults;
}

bool IsSource(const std::filesystem::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

// The sources of the program as the tree holds them: engine/, view/, ui/ and app/ whole, and the page's C++ and
// headers in web/.
SourceTree ReadSources(const std::filesystem::path& root)
{
    SourceTree tree;
    const auto add = [&](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        tree[std::filesystem::relative(path, root).generic_string()] = text.str();
    };
    for (const char* folder : {"engine", "view", "ui", "app"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && IsSource(entry.path()))
                add(entry.path());
    for (const auto& entry : std::filesystem::directory_iterator(root / "web"))
        if (entry.is_regular_file() && IsSource(entry.path()))
            add(entry.path());
    return tree;
}

TEST(IncludeOrder, TheProgramsSourcesKeepTheRoomsOrderWithoutCycles)
{
    const SourceTree tree = ReadSources(RLC_SOURCE_DIR);
    ASSERT_TRUE(tree.contains("ui/windows/main_window.cpp")) << "the sources are not at " << RLC_SOURCE_DIR;
    ASSERT_TRUE(tree.contains("web/binding.cpp"));
    const std::vector<std::string> faults = IncludeFaults(tree);
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const std::string& fault : faults)
            all += fault + "\n";
        return all;
    }();
}

// A made-up tree and the faults the check finds in it, word for word.
struct TreeCase {
    const char* name;
    SourceTree tree;
    std::vector<std::string> faults;
};

// Names the case in the test's listing instead of its bytes.
void PrintTo(const TreeCase& tree, std::ostream* out) { *out << tree.name; }

class IncludeFaultsOf : public ::testing::TestWithParam<TreeCase> {};

TEST_P(IncludeFaultsOf, MadeUpTree) { EXPECT_EQ(IncludeFaults(GetParam().tree), GetParam().faults); }

INSTANTIATE_TEST_SUITE_P(
    Trees, IncludeFaultsOf,
    ::testing::Values(
        TreeCase{"InOrder",
                 {{"engine/core/fault.h", ""},
                  {"engine/core/fault.cpp", "#include \"core/fault.h\"\n"},
                  {"ui/widgets/controls.h", "#include \"core/fault.h\"\n"},
                  {"ui/windows/main_window.cpp", "  #  include \"widgets/controls.h\"\n#include <QWidget>\n"},
                  {"app/main.cpp", "#include \"windows/main_window.h\"\n"},
                  {"app/run.h", ""},
                  {"app/run.cpp", "#include \"run.h\"\n"},
                  {"ui/windows/main_window.h", ""}},
                 {}},
        TreeCase{"Backwards",
                 {{"ui/adjust/auto_update.cpp", "#include \"adjust/auto_update.h\"\n\n#include \"windows/main_window.h\"\n"},
                  {"ui/adjust/auto_update.h", ""},
                  {"ui/windows/main_window.h", ""}},
                 {"ui/adjust/auto_update.cpp:3 #include \"windows/main_window.h\" runs against the rooms' order: "
                  "ui/adjust may not include ui/windows"}},
        TreeCase{"BesideEachOther",
                 {{"ui/export/view_figure.cpp", "#include \"adjust/auto_update.h\"\n"},
                  {"ui/adjust/auto_update.h", ""}},
                 {"ui/export/view_figure.cpp:1 #include \"adjust/auto_update.h\" runs against the rooms' order: "
                  "ui/export may not include ui/adjust"}},
        TreeCase{"EngineOnUi",
                 {{"engine/core/fault.cpp", "#include \"widgets/controls.h\"\n"}, {"ui/widgets/controls.h", ""}},
                 {"engine/core/fault.cpp:1 #include \"widgets/controls.h\" runs against the rooms' order: "
                  "engine/core may not include ui/widgets"}},
        TreeCase{"RoomsInACircle",
                 {{"ui/plot/a.cpp", "#include \"commands/b.h\"\n"},
                  {"ui/commands/b.h", ""},
                  {"ui/commands/c.cpp", "#include \"plot/d.h\"\n"},
                  {"ui/plot/d.h", ""}},
                 {"ui/plot/a.cpp:1 #include \"commands/b.h\" runs against the rooms' order: ui/plot may not include "
                  "ui/commands",
                  "include cycle between rooms: ui/commands/c.cpp:1 #include \"plot/d.h\", then ui/plot/a.cpp:1 "
                  "#include \"commands/b.h\""}},
        TreeCase{"FilesInACircle",
                 {{"ui/plot/a.h", ""},
                  {"ui/plot/a.cpp", "#include \"plot/a.h\"\n#include \"plot/b.h\"\n"},
                  {"ui/plot/b.h", "#include \"c.h\"\n"},
                  {"ui/plot/c.h", "#include \"plot/a.h\"\n"}},
                 {"include cycle between files: ui/plot/a.cpp:2 #include \"plot/b.h\", then ui/plot/b.h:1 #include "
                  "\"c.h\", then ui/plot/c.h:1 #include \"plot/a.h\""}},
        TreeCase{"HeaderAndSourceAsOne",
                 {{"ui/plot/a.h", ""},
                  {"ui/plot/a.cpp", "#include \"plot/b.h\"\n"},
                  {"ui/plot/b.h", ""},
                  {"ui/plot/b.cpp", "#include \"plot/a.h\"\n"}},
                 {"include cycle between files: ui/plot/a.cpp:1 #include \"plot/b.h\", then ui/plot/b.cpp:1 #include "
                  "\"plot/a.h\""}},
        TreeCase{"Unresolved",
                 {{"ui/plot/a.cpp", "#include \"plot/missing.h\"\n"}},
                 {"ui/plot/a.cpp:1 #include \"plot/missing.h\" names no file of the tree"}},
        TreeCase{"NoRoom",
                 {{"ui/loose.cpp", ""}, {"ui/gadgets/chart.cpp", ""}},
                 {"ui/gadgets/chart.cpp is in no room: place its folder in the rooms' order",
                  "ui/loose.cpp is in no room: place its folder in the rooms' order"}}),
    [](const ::testing::TestParamInfo<TreeCase>& row) { return std::string(row.param.name); });

} // namespace
