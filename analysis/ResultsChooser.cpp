/*
 * Builds the four chooser rows from the file names the run wrote and counts how many show. Once
 * the chooser closes, it turns the check boxes into the list of files to open, each marked for the
 * browser or not.
 */
#include "analysis/ResultsChooser.h"

#include "app/UnitFunctions.h"

ChooserRows ResultsChooserRows(const ChooserFiles& files,
                               const std::function<int64_t(const std::string&)>& sizeOf) {
    ChooserRows rows;
    for (size_t i = 0; i < files.size(); ++i) {
        const bool written = !files[i].empty();
        rows[i].file = files[i];
        // sizeOf is called only for a written name; the others get SizeText(0).
        rows[i].sizeText = SizeText(written ? sizeOf(files[i]) : 0);
        rows[i].enabled = written;
        rows[i].checked = written;
    }
    rows[kHotSpotsRow].shown = !files[kHotSpotsRow].empty();
    rows[kHotSpotsRow].inBrowser = true;
    return rows;
}

size_t ShownRowCount(const ChooserRows& rows) {
    size_t count = 0;
    for (const ChooserRow& row : rows) count += row.shown ? 1 : 0;
    return count;
}

std::vector<FileToOpen> FilesToOpen(const ChooserRows& rows, const ChooserChecks& checked, bool closedWithOk) {
    std::vector<FileToOpen> files;
    // Any close other than OK opens nothing, whatever is checked.
    if (!closedWithOk) return files;
    for (size_t i = 0; i < rows.size(); ++i) {
        // A hidden row, or one without a file, is skipped even when its box is checked.
        if (rows[i].shown && checked[i] && !rows[i].file.empty()) files.push_back({rows[i].file, rows[i].inBrowser});
    }
    return files;
}
