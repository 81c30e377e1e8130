// The README's table of settings and the machine's table of settings are one: the same
// variables, each with the same default and meaning. The loader's checks of each value are
// tested with the host, where the program's exit code is seen too.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/setting_table.h"

namespace {

struct ReadmeRow {
    std::string default_text, help;
};

// The rows of the table under "## Settings", by setting name (without its backticks).
std::map<std::string, ReadmeRow> readme_settings() {
    std::ifstream in(MODE13_README);
    std::map<std::string, ReadmeRow> rows;
    std::string line;
    bool in_section = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Settings";
        if (!in_section || line.rfind("| `MODE13_", 0) != 0) continue;
        std::vector<std::string> cells;
        std::string body = line.substr(2, line.size() - 4);  // without "| " and " |"
        for (size_t start = 0;;) {
            size_t bar = body.find(" | ", start);
            cells.push_back(body.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 3;
        }
        EXPECT_EQ(cells.size(), 3u) << line;
        if (cells.size() != 3) continue;
        std::string name = cells[0].substr(1, cells[0].size() - 2);
        EXPECT_EQ(rows.count(name), 0u) << name << " twice in the README";
        rows[name] = {cells[1], cells[2]};
    }
    return rows;
}

TEST(SettingTable, TheReadmeSaysWhatTheTableSays) {
    const std::map<std::string, ReadmeRow> readme = readme_settings();
    ASSERT_FALSE(readme.empty()) << "no table of settings in " << MODE13_README;
    std::set<std::string> in_table;
    for (const machine::SettingRow& row : machine::setting_table()) {
        in_table.insert(row.name);
        auto it = readme.find(row.name);
        if (it == readme.end()) {
            ADD_FAILURE() << row.name << " is not in the README's table";
            continue;
        }
        EXPECT_EQ(it->second.default_text, row.default_text) << row.name;
        EXPECT_EQ(it->second.help, row.help) << row.name;
    }
    for (const auto& [name, row] : readme) EXPECT_EQ(in_table.count(name), 1u) << name << " is not a setting";
}

// Every row names a variable once, reads its value, and says what it accepts.
TEST(SettingTable, EveryRowIsComplete) {
    std::set<std::string> names;
    for (const machine::SettingRow& row : machine::setting_table()) {
        EXPECT_EQ(std::string(row.name).rfind("MODE13_", 0), 0u) << row.name;
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice";
        EXPECT_NE(row.read, nullptr) << row.name;
        EXPECT_NE(std::string(row.accepted), "") << row.name;
    }
}

}  // namespace
