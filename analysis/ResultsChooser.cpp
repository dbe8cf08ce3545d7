#include "analysis/ResultsChooser.h"

#include "app/UnitFunctions.h"

ChooserRows ResultsChooserRows(const ChooserFiles& files,
                               const std::function<int64_t(const std::string&)>& sizeOf) {
    ChooserRows rows;
    for (size_t i = 0; i < files.size(); ++i) {
        const bool written = !files[i].empty();
        rows[i].file = files[i];
        rows[i].sizeText = SizeText(written ? sizeOf(files[i]) : 0);
        rows[i].enabled = written;
        rows[i].checked = written;
    }
    return rows;
}

std::vector<std::string> FilesToOpen(const ChooserRows& rows, const ChooserChecks& checked, bool closedWithOk) {
    std::vector<std::string> files;
    if (!closedWithOk) return files;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (checked[i] && !rows[i].file.empty()) files.push_back(rows[i].file);
    }
    return files;
}
