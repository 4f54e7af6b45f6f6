#pragma once

#include "contracts/ServiceContract.h"

#include <QStringList>

// The report server ("kbmMWFastReportsService", empty version): reports named by their path
// ("Sales\Monthly"), run with variables, asking the user through a dialog page when the layout
// has one. The byte streams the calls carry travel as the last argument and the last element
// of the reply.
namespace FastReportsContract {

inline constexpr char Service[] = "kbmMWFastReportsService";

// The variables of a run: a list of [name, value] pairs.
enum class Variable { Name, Value, Count };
inline QVariantList Variables(const QStringList& ANames, const QStringList& AValues)
{
    QVariantList list;
    for (qsizetype i = 0; i < ANames.size() && i < AValues.size(); ++i)
        list << QVariant(Packed<Variable>({{Variable::Name, ANames[i]}, {Variable::Value, AValues[i]}}));
    return list;
}

// [report name, variables, dialog session, session info, request stream: empty, or the dialog
// page filled in] -> [status, first, second, response stream].
namespace RunReport {
inline constexpr TServiceFunction Call{Service, "RUN_REPORT"};
enum class Arg { ReportName, Variables, DialogSession, SessionInfo, RequestStream, Count };
enum class Reply { Status, First, Second, ResponseStream, Count };
// The stream holds the prepared pages.
inline constexpr int Prepared = 1;
// First: the dialog session, Second: the session info; the stream holds the dialog page.
inline constexpr int Dialog = 3;
inline constexpr int NotFound = 4;
// First: the error code, Second: the error text.
inline constexpr int Failed = 5;
inline constexpr int TimedOut = 6;
} // namespace RunReport

// [dialog session] -> nothing the client reads.
namespace CancelDialogSession {
inline constexpr TServiceFunction Call{Service, "CANCEL_DIALOG_SESSION"};
enum class Arg { DialogSession, Count };
} // namespace CancelDialogSession

// [variable name] -> [status, the value as text lines]; "SERVER_NAME", and
// "SERVER_REPORTS_LIST": three lines per report (caption, report path, description).
namespace GetServerVariable {
inline constexpr TServiceFunction Call{Service, "GET_SERVER_VARIABLE"};
enum class Arg { Name, Count };
enum class Reply { Status, ResponseStream, Count };
inline constexpr int Found = 200;
inline constexpr int NotFound = 404;
} // namespace GetServerVariable

// The error codes of a failed run (status Failed).
enum class ErrorCode { RenderFailed = 1, BadDialogPage = 2, Count };

} // namespace FastReportsContract
