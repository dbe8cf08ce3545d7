// TfrmWhatFilesOpen, the results chooser: after a run it offers the text
// files the run wrote, each with its size, and the hot-spot page when it was
// written, and opens the ones chosen.
#pragma once

#include <windows.h>

#include "analysis/ResultsChooser.h"
#include "desktop/Form.h"
#include "optimize/OptimizationRun.h"

class TfrmWhatFilesOpen : public Form {
public:
    void Create(HWND owner);
    // Shows the rows modally; the checked states, and whether OK closed it.
    bool Choose(const ChooserRows& rows, ChooserChecks& checked);

private:
    // Sizes the panel and the dialog for that many lines, the OK button
    // below them, the dialog over the middle of its owner.
    void FitLines(size_t lines);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
};

TfrmWhatFilesOpen& WhatFilesOpenForm();

// Offers the files of the last run and opens those chosen with the shell,
// in row order, `owner` owning the requests.
void ShowResultsChooser(HWND owner, const ResultFiles& files);
