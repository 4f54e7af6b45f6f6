/*
 * Gives other windows the stored queries as plain name and text pairs, and runs a text in the
 * window that suits it. GetQueries asks for the right before it contacts the server, and
 * FindQueryText goes through GetQueries, so without the right no name is found. Nothing is kept
 * between calls.
 */
#include "Source/reports/uUserDefinedQueries.h"

#include "ClientCommon/UdmSecurity.h"
#include "Source/reports/UfrmExecutePivotCube.h"
#include "Source/reports/UfrmExecuteQuery.h"
#include "Source/reports/uUserDefinedQueryClient.h"
#include "contracts/UserDefinedQueryContract.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

bool TUserDefinedQueries::MayRunQueries()
{
    TdmSecurity* security = GetSecurity();
    // No security module counts as no right.
    return security && security->IsGranted(QLatin1String(UserDefinedQueryContract::RightItem));
}

QList<QPair<QString, QString>> TUserDefinedQueries::GetQueries()
{
    QList<QPair<QString, QString>> queries;
    if (!MayRunQueries())
        return queries;
    TUserDefinedQueryClient client;
    TMWClientQuery* list = client.GetQueries();
    for (list->First(); !list->Eof(); list->Next())
        queries.append({list->FieldByName(QStringLiteral("QUERY_NAME"))->AsString(),
                        list->FieldByName(QStringLiteral("QUERY_TEXT"))->AsString()});
    return queries;
}

bool TUserDefinedQueries::FindQueryText(const QString& AQueryName, QString& AText)
{
    // Reads the list afresh at each lookup. The first exact, case-sensitive match wins, and AText
    // is left alone when there is none.
    for (const auto& [name, text] : GetQueries())
        if (name == AQueryName) {
            AText = text;
            return true;
        }
    return false;
}

void TUserDefinedQueries::ExecuteAndShow(const QString& AText)
{
    TUserDefinedQueryClient client;
    if (!client.ExecuteQuery(AText))
        return;
    if (TUserDefinedQueryClient::IsPivotText(AText))
        TfrmExecutePivotCube::ShowCube(QString(), client.ResultTable());
    else
        TfrmExecuteQuery::ShowResults(client.ResultTable());
}
