// The folders are layers, and includes run one way only: store/ is the
// ground; console/ stands on it; calendar/, measures/ and reports/ stand on
// console/ and know nothing of each other; app/ is the program on top; data/
// (pantrovo-data) uses store/ alone. Tests, benchmarks and fuzzers may use
// anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>> kMayUse = {
    {"store", {}},
    {"console", {"store"}},
    {"calendar", {"console", "store"}},
    {"measures", {"console", "store"}},
    {"reports", {"console", "store"}},
    {"app", {"calendar", "measures", "reports", "console", "store"}},
    {"data", {"store"}},
};

bool is_test(const fs::path& file) {
    const std::string stem = file.stem().string();
    return stem.size() > 5 && stem.compare(stem.size() - 5, 5, "_test") == 0;
}

TEST(Layers, NoFolderIncludesOneAboveItOrBesideIt) {
    int files = 0;
    for (const auto& [folder, allowed] : kMayUse) {
        for (const auto& entry : fs::directory_iterator(fs::path(PANTROVO_SOURCE_DIR) / folder)) {
            const fs::path& file = entry.path();
            if (file.extension() != ".cpp" && file.extension() != ".h") continue;
            if (is_test(file) || file.stem() == "test_support") continue;
            files++;
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                if (line.rfind("#include \"", 0) != 0) continue;
                std::string target = line.substr(10, line.find('/', 10) - 10);
                EXPECT_TRUE(target == folder || allowed.count(target) > 0)
                    << file.filename() << " of " << folder << "/ includes " << target << "/";
            }
        }
    }
    EXPECT_GT(files, 40);  // the folders were found
}

}  // namespace
