#pragma once

#include "report/PreparedReport.h"
#include "report/ReportInputs.h"

#include <functional>

struct TReportLayout;

// Runs a layout over its inputs into prepared pages.
//
// Pages: the page header (unless it is left off the first page), then on the first page the
// title; then the master data band once per row of its dataset, each detail band after it
// once per row of its own dataset that matches the master row, group headers before the first
// row of each group and group footers after its last; the summary after the last row. A band
// that does not fit above the page footer starts a new page; a band with StartNewPage begins
// one unless the page holds nothing yet. SUM and COUNT run over the group's rows in a group
// footer, over the master row's detail rows for a detail dataset, and over all rows elsewhere.
// Names: the variables, then the parameters of the inputs, then the layout's own defaults,
// then Page, TotalPages, Line (the row's number in its innermost group or detail run), Date and Time.
// EReport for a dataset, field or name the layout reads and the inputs lack.
class TReportEngine
{
public:
    // APageDone(page) is told each finished page; false stops the run (EAbort).
    static TPreparedReport Prepare(const TReportLayout& ALayout, const TReportInputs& AInputs,
                                   const std::function<bool(int)>& APageDone = {});
};
