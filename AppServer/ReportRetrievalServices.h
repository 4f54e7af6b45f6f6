#pragma once

class TAppServer;

// "TQuorvelReportRetrievalService" (a report-retrieval dataset stream) -> the stream again,
// each row's ARCHIVED_REPORT_BLOB the prepared pages (PDF) of its related item and report
// type: the archived copy (REPORT_ARCHIVE), else the layout "<report type>.fr3" of the reports
// folder rendered with RELATED_ITEM_ID and, for an id of "|" parts, RELATED_ITEM_ID_1,
// RELATED_ITEM_ID_2, … (each a parameter and a variable); a rendered copy is archived when the
// row's STORE_IN_REPOSITORY is set (one transaction for the batch). A row that is no report
// fails the call.
void RegisterReportRetrievalServices(TAppServer& AServer);
