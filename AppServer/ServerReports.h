#pragma once

#include "report/ReportInputs.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TAppServer;
class TkbmMemTable;
class TReportProject;
struct TResultSet;
struct TServiceContext;

// The server's report layouts: project files below the reports/ folder of --resources
// (AppServer/reports), named as settings and clients name them ("invoice\original.fr3"):
// "\" or "/" between folders, letters in any case.

// The layout file of a name; empty when there is none, or when the name would leave the
// folder (absolute, "..", a link out of it).
QString ServerReportFile(const TAppServer& AServer, const QString& ALayoutName);

// The project of a layout name; EReport "Report not found: <name>" when there is none.
TReportProject LoadServerReport(const TAppServer& AServer, const QString& ALayoutName);

// The stable entry for every service that renders on the server: report AReportName (empty:
// the file's only report) of layout ALayoutName, over AInputs, as PDF bytes. Each data
// connection the layout declares and AInputs does not give is filled by the layout's own
// statement on ctx's connection, its :names bound to AInputs.Parameters (a list binds one
// value per element). EReport when the layout, the report, a parameter its statements
// need, or a dataset, field or name it reads is missing.
QByteArray RenderServerReport(TServiceContext& ctx, const QString& ALayoutName, const QString& AReportName,
                              const TReportInputs& AInputs);

// A statement's rows as a memory table for a report's data connection.
std::unique_ptr<TkbmMemTable> ServerReportTable(const TResultSet& ARows);
