/*
 * Backs the day sheet window: it lists sheets, has the server build the next one and prints
 * reports for the sheet the list stands on. LoadDaySheets composes the SQL from the stored query
 * text and opens qryDaySheets, whose current record then decides what GetCurrentDaySheetRef and
 * PrintReport work with. A newly built sheet appears only after the list is loaded again.
 */
#include "Source/billing/UdmDaySheets.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/billing/UdmReportDaySheets.h"
#include "Source/billing/UfrmDaySheets.h"
#include "Source/billing/uDaySheet.h"
#include "contracts/BookingInvoiceContract.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/StrUtils.h"

TdmDaySheets::TdmDaySheets(TComponent* AOwner) : TComponent(AOwner)
{
    setObjectName(QStringLiteral("dmDaySheets"));
    qryDaySheets = QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TdmDaySheets.LoadDaySheets"));
}

TdmDaySheets::~TdmDaySheets() = default;

void TdmDaySheets::ShowDaySheets(QWidget* AParent)
{
    TfrmDaySheets form(this, AParent);
    form.ShowModal();
}

QString TdmDaySheets::SheetNumberCondition(const QString& ANumberPart)
{
    // A LIKE pattern whose wildcards and escape character in the typed part stand for themselves.
    QString part = ANumberPart;
    // The escape character is doubled first; done later, it would also double the marks just put
    // before % and _. The typed part 5%_! becomes 5!%!_!!.
    part.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return QStringLiteral("upper(h.\"Banking Sheet Ref\") LIKE upper(%1) ESCAPE '!'")
        .arg(QuotedStr(u'%' + part + u'%'));
}

void TdmDaySheets::LoadDaySheets(const QString& ASiteList, const QString& ANumberPart, TDateTime ACutOffDate)
{
    // Each load starts from the stored text and not from the query's current SQL, so conditions of
    // an earlier search do not pile up.
    QString sql = QuorvelDataLayer()->GetQueryText(QStringLiteral("TdmDaySheets.LoadDaySheets"));
    const QString sites = TDaySheetManager::SiteCondition(QStringLiteral("h.\"Site ID\""), ASiteList);
    if (!sites.isEmpty())
        sql = TQuorvelDataLayer::AddWhereClause(sql, sites, true);
    if (!ANumberPart.trimmed().isEmpty())
        sql = TQuorvelDataLayer::AddWhereClause(sql, SheetNumberCondition(ANumberPart.trimmed()), true);
    // The order clause has to come after all the conditions, and a closing semicolon would cut it
    // off.
    sql = TQuorvelDataLayer::StripTrailingSemicolon(sql) + QStringLiteral(" order by h.\"Date\" desc, h.\"Time\" desc");
    qryDaySheets->Close();
    qryDaySheets->SetSQL(sql);
    // The cut-off loses its time of day, so 45000.75 is passed as 45000 and sheets from the whole
    // of that day are included.
    QuorvelDataLayer()->OpenQuery(qryDaySheets, {QVariant::fromValue(TDateTime(double(qint64(ACutOffDate.Value()))))},
                                  true, 0);
    qryDaySheets->First();
}

QString TdmDaySheets::GetCurrentDaySheetRef() const
{
    if (!qryDaySheets->Active() || qryDaySheets->IsEmpty())
        return QString();
    return qryDaySheets->FieldByName(QStringLiteral("Banking Sheet Ref"))->AsString();
}

QString TdmDaySheets::BuildDaySheet()
{
    TQuorvelServiceHelper helper;
    namespace DaySheet = BookingInvoiceContract::BuildDaySheet;
    const QVariant reply = helper.Call(DaySheet::Call, DaySheet::Args(QuorvelApplication()->GetCurrentSiteID()));
    return At(reply.toList(), DaySheet::Reply::Status).toString();
}

void TdmDaySheets::PrintReport(TReportKind AKind, const QString& ASiteList)
{
    const QString ref = GetCurrentDaySheetRef();
    // The check comes before the choice of report, so the held deposit report also needs a current
    // sheet although it is printed by site list.
    if (ref.isEmpty())
        return;
    TdmReportDaySheets reports;
    switch (AKind) {
    case rkPayments: reports.PrintPaymentReport(ref); break;
    case rkInvoices: reports.PrintInvoiceReport(ref); break;
    case rkHeldDeposits: reports.PrintHeldDepositReport(ASiteList); break;
    }
}
