/*
 * Checks how the results chooser turns the paths a run wrote into four dialog rows, and which
 * files are opened once it closes. ResultsChooserRows takes the four paths and a size lookup and
 * gives each row its file, size text, enabled, checked and shown flags. FilesToOpen then takes
 * those rows, the box states the user left and whether OK closed the dialog.
 */
#include "analysis/ResultsChooser.h"

#include <gtest/gtest.h>

#include <map>

namespace {

int64_t SizeOf(const std::string& path) {
    // Sizes in bytes; any other path, including an empty one or "gone.log", gets 0. With these
    // numbers the size text truncates: 2560 bytes is "2 kB", 3145729 is "3 MB" and 40000 (39.06
    // kB) is "39 kB".
    static const std::map<std::string, int64_t> sizes = {
        {"res.log", 2560}, {"res_funcs.log", 3145729}, {"res_SQLs.log", 0}, {"res_hotspots.html", 40000}};
    const auto it = sizes.find(path);
    return it == sizes.end() ? 0 : it->second;
}

// Each case gives the four paths, the expected size texts, which rows are offered, and the number
// of shown rows. An offered row is both enabled and checked.
TEST(ResultsChooserRows, WrittenFilesEnabledAndCheckedWithTheirSizes) {
    const struct {
        ChooserFiles files;
        const char* sizes[4];
        bool offered[4];
        size_t shown;
    } cases[] = {
        {{"res.log", "res_funcs.log", "res_SQLs.log", ""}, {"2 kB", "3 MB", "0 kB", "0 kB"}, {true, true, true, false}, 3},
        // neither "Functions extra info" nor "SQLs extra info"
        {{"res.log", "", "", ""}, {"2 kB", "0 kB", "0 kB", "0 kB"}, {true, false, false, false}, 3},
        // a file that has vanished since the run keeps its row
        {{"gone.log", "", "res_SQLs.log", ""}, {"0 kB", "0 kB", "0 kB", "0 kB"}, {true, false, true, false}, 3},
        // the hot-spot page adds the fourth row, even without the reports
        {{"res.log", "", "", "res_hotspots.html"}, {"2 kB", "0 kB", "0 kB", "39 kB"}, {true, false, false, true}, 4},
    };
    for (const auto& c : cases) {
        const ChooserRows rows = ResultsChooserRows(c.files, SizeOf);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i].file, c.files[i]);
            EXPECT_EQ(rows[i].sizeText, c.sizes[i]) << c.files[i];
            EXPECT_EQ(rows[i].enabled, c.offered[i]) << c.files[i];
            EXPECT_EQ(rows[i].checked, c.offered[i]) << c.files[i];
        }
        // The first three rows always show, even when empty.
        for (size_t i = 0; i < kHotSpotsRow; ++i) EXPECT_TRUE(rows[i].shown) << i;
        // Only a hot-spot page path raises the count from 3 to 4.
        EXPECT_EQ(ShownRowCount(rows), c.shown) << c.files[0];
    }
}

// Only checked rows that have a file are opened, in row order, and only when OK closed the dialog.
// The hot-spot page is the one entry flagged true.
TEST(FilesToOpen, CheckedRowsInOrderOnlyAfterOk) {
    const ChooserRows rows = ResultsChooserRows({"res.log", "", "res_SQLs.log", ""}, SizeOf);
    using Files = std::vector<FileToOpen>;
    const FileToOpen log{"res.log", false};
    const FileToOpen sqls{"res_SQLs.log", false};
    EXPECT_EQ(FilesToOpen(rows, {true, false, true, false}, true), (Files{log, sqls}));
    EXPECT_EQ(FilesToOpen(rows, {false, false, true, false}, true), (Files{sqls}));
    EXPECT_EQ(FilesToOpen(rows, {true, true, true, true}, true), (Files{log, sqls}))
        << "a row without a file opens nothing";
    EXPECT_EQ(FilesToOpen(rows, {true, false, true, false}, false), Files{}) << "closed by its close box";

    // The page comes last, in the browser.
    const ChooserRows withPage = ResultsChooserRows({"res.log", "", "res_SQLs.log", "res_hotspots.html"}, SizeOf);
    EXPECT_EQ(FilesToOpen(withPage, {true, false, true, true}, true),
              (Files{log, sqls, {"res_hotspots.html", true}}));
    EXPECT_EQ(FilesToOpen(withPage, {false, false, false, true}, true), (Files{{"res_hotspots.html", true}}));
}

}  // namespace
