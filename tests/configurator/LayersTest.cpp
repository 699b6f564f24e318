// The program's three layers as the sources include them: link/ includes
// nothing of windows/ or shell/, windows/ nothing of shell/, and only link/
// names the kernel record or its binding. The linker catches an upward call;
// this catches an upward include of a header alone. Inside each folder the
// rooms (a header and its source) include one another one way only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string textOf(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> sourcesOf(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(ZO_SOURCE_DIR) / "configurator" / folder))
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") files.push_back(entry.path());
    return files;
}

// The files of the folder whose text holds any of the words.
std::vector<std::string> holding(const std::string& folder, const std::vector<std::string>& words) {
    std::vector<std::string> found;
    for (const fs::path& file : sourcesOf(folder)) {
        const std::string text = textOf(file);
        for (const std::string& word : words)
            if (text.find(word) != std::string::npos) found.push_back(file.filename().string() + ": " + word);
    }
    return found;
}

TEST(Layers, NoFolderIncludesTheOneAboveIt) {
    EXPECT_GT(sourcesOf("link").size(), 10u);
    EXPECT_EQ(holding("link", {"\"configurator/windows/", "\"configurator/shell/"}), std::vector<std::string>{});
    EXPECT_EQ(holding("windows", {"\"configurator/shell/"}), std::vector<std::string>{});
}

// The rooms of the folder (a file name without its extension) and the rooms
// of the same folder each includes.
std::map<std::string, std::set<std::string>> roomIncludes(const std::string& folder) {
    const std::regex include("#include \"configurator/" + folder + "/(\\w+)\\.h\"");
    std::map<std::string, std::set<std::string>> rooms;
    for (const fs::path& file : sourcesOf(folder)) {
        const std::string room = file.stem().string();
        const std::string text = textOf(file);
        for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
            if ((*it)[1] != room) rooms[room].insert((*it)[1]);
    }
    return rooms;
}

bool reaches(const std::map<std::string, std::set<std::string>>& rooms, const std::string& from,
             const std::string& to, std::set<std::string>& seen) {
    const auto it = rooms.find(from);
    if (it == rooms.end()) return false;
    for (const std::string& next : it->second)
        if (next == to || (seen.insert(next).second && reaches(rooms, next, to, seen))) return true;
    return false;
}

TEST(Layers, InsideAFolderRoomsIncludeOneWay) {
    for (const char* folder : {"link", "windows", "shell"}) {
        const auto rooms = roomIncludes(folder);
        EXPECT_FALSE(rooms.empty()) << folder;
        for (const auto& [room, included] : rooms)
            for (const std::string& other : included) {
                std::set<std::string> seen;
                EXPECT_FALSE(reaches(rooms, other, room, seen)) << folder << ": " << room << " <-> " << other;
            }
    }
}

TEST(Layers, OnlyLinkReachesTheKernelRecord) {
    const std::vector<std::string> kernel = {"TKernelOptions", "KernelOptionsPtr", "common/KroKernelConfig.h",
                                             "common/abi/KernelOptions.h"};
    EXPECT_EQ(holding("windows", kernel), std::vector<std::string>{});
    EXPECT_EQ(holding("shell", kernel), std::vector<std::string>{});
    EXPECT_EQ(textOf(fs::path(ZO_SOURCE_DIR) / "configurator" / "main.cpp").find("KernelOptions"), std::string::npos);
    // The record itself is named in link/ (the session and the window links).
    EXPECT_NE(holding("link", {"TKernelOptions"}), std::vector<std::string>{});
}

}  // namespace
