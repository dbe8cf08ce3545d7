#include "analysis/ResultsChooser.h"

#include <gtest/gtest.h>

#include <map>

namespace {

int64_t SizeOf(const std::string& path) {
    static const std::map<std::string, int64_t> sizes = {
        {"res.log", 2560}, {"res_funcs.log", 3145729}, {"res_SQLs.log", 0}};
    const auto it = sizes.find(path);
    return it == sizes.end() ? 0 : it->second;
}

TEST(ResultsChooserRows, WrittenFilesEnabledAndCheckedWithTheirSizes) {
    const struct {
        ChooserFiles files;
        const char* sizes[3];
        bool offered[3];
    } cases[] = {
        {{"res.log", "res_funcs.log", "res_SQLs.log"}, {"2 kB", "3 MB", "0 kB"}, {true, true, true}},
        // neither "Functions extra info" nor "SQLs extra info"
        {{"res.log", "", ""}, {"2 kB", "0 kB", "0 kB"}, {true, false, false}},
        // a file that has vanished since the run keeps its row
        {{"gone.log", "", "res_SQLs.log"}, {"0 kB", "0 kB", "0 kB"}, {true, false, true}},
    };
    for (const auto& c : cases) {
        const ChooserRows rows = ResultsChooserRows(c.files, SizeOf);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].file, c.files[i]);
            EXPECT_EQ(rows[i].sizeText, c.sizes[i]) << c.files[i];
            EXPECT_EQ(rows[i].enabled, c.offered[i]) << c.files[i];
            EXPECT_EQ(rows[i].checked, c.offered[i]) << c.files[i];
        }
    }
}

TEST(FilesToOpen, CheckedRowsInOrderOnlyAfterOk) {
    const ChooserRows rows = ResultsChooserRows({"res.log", "", "res_SQLs.log"}, SizeOf);
    using Files = std::vector<std::string>;
    EXPECT_EQ(FilesToOpen(rows, {true, false, true}, true), (Files{"res.log", "res_SQLs.log"}));
    EXPECT_EQ(FilesToOpen(rows, {false, false, true}, true), (Files{"res_SQLs.log"}));
    EXPECT_EQ(FilesToOpen(rows, {true, true, true}, true), (Files{"res.log", "res_SQLs.log"}))
        << "a row without a file opens nothing";
    EXPECT_EQ(FilesToOpen(rows, {true, false, true}, false), Files{}) << "closed by its close box";
}

}  // namespace
