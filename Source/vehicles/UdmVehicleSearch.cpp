// The vehicle data module's search: the criteria as one WHERE text and the search query.
#include "UdmVehicle.h"

#include "IVehicleListReport.h"
#include "UfrmVehicleList.h"
#include "UfrmVehicleSearch.h"
#include "uSearchVehicle.h"
#include "uVehicle.h"

#include "Common/uQuorvelEnvironment.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StrUtils.h"

#include <QApplication>
#include <QScopeGuard>

#include <tuple>

// Every status starts unselected, so untouched criteria put no status condition in the search. The
// names are in capitals because they are compared with UPPER of the stored status.
TSearchVehicle::TSearchVehicle()
{
    for (const char* status : {"AVAILABLE", "RETURNED", "ON HIRE", "OFF_FLEET", "READY", "CHECKING OUT"})
        Statuses.append({QString::fromLatin1(status), false});
}

namespace {

QString Column(const QString& ATable, const QString& AField)
{
    return u'"' + ATable + QStringLiteral("\".\"") + AField + u'"';
}

// An empty text marks the first condition: adding A and then B gives " WHERE A AND B". A condition
// with an OR of its own must come in parentheses, as the next one is joined to it by AND.
void Add(QString& AWhere, const QString& ACondition)
{
    AWhere += (AWhere.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + ACondition;
}

// A leading comparison of the user's ("<=", ">=", "<>", "=", "<", ">"), or empty.
QString LeadingOperator(const QString& AValue)
{
    // The two-character operators come before their first characters, as the first match wins:
    // with "<" tried first, "<=5" would be read as "<" and the literal "=5".
    for (const char* op : {"<=", ">=", "<>", "=", "<", ">"})
        if (AValue.startsWith(QLatin1String(op)))
            return QString::fromLatin1(op);
    return QString();
}

} // namespace

// Turns one typed value into a condition in parentheses. A leading operator compares with the rest
// of the text, a % or * without an operator gives LIKE, and anything else gives equality: ">= 100"
// becomes column >= '100', "AB*" becomes column LIKE 'AB%' and "AB" becomes column = 'AB'.
QString TdmVehicle::TextCondition(const QString& ATable, const QString& AField, const QString& AValue)
{
    const QString column = Column(ATable, AField);
    const QString value = AValue.trimmed();
    const QString op = LeadingOperator(value);
    if (!op.isEmpty()) {
        // The rest is one literal, whatever it holds; a literal typed in quotes keeps its text.
        QString rest = value.mid(op.size()).trimmed();
        // The typed quotes come off here because QuotedStr adds them again; 'A''B' would otherwise
        // be quoted twice. The size check keeps a lone quote, which both starts and ends the text,
        // from being taken for a pair.
        if (rest.size() >= 2 && rest.startsWith(u'\'') && rest.endsWith(u'\''))
            rest = rest.mid(1, rest.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        return u'(' + column + u' ' + op + u' ' + QuotedStr(rest) + u')';
    }
    // Reached only without a leading operator, so "=AB%" compares with the percent sign itself.
    // The value is used here as typed, with its outer spaces, while the operator form is trimmed.
    const bool like = AValue.contains(u'%') || AValue.contains(u'*');
    // "*" is the user's wildcard only in a pattern; a literal keeps it.
    return u'(' + column + (like ? QStringLiteral(" LIKE ") : QStringLiteral(" = "))
           + QuotedStr(like ? QString(AValue).replace(u'*', u'%') : AValue) + u')';
}

// Joins the filled-in criteria by AND into one clause that starts with a space and WHERE. Some
// conditions name Vehicle Stats, Vehicle_Maintenence or VEHICLES_FOR_SALE, so the statement that
// takes the clause must contain these tables under the same names.
QString TdmVehicle::BuildSearchWhere(const TSearchVehicle& ACriteria)
{
    QString where;
    const QString V = QStringLiteral("Vehicle"), S = QStringLiteral("Vehicle Stats"),
                  Sale = QStringLiteral("VEHICLES_FOR_SALE");
    auto text = [&](const QString& ATable, const QString& AField, const QString& AValue) {
        if (!AValue.isEmpty())
            Add(where, TextCondition(ATable, AField, AValue));
    };
    // The value goes between the IN parentheses as it is, so it must already be a comma-separated
    // list of SQL literals, such as 'A','B'.
    auto list = [&](const QString& AField, const QString& AValue) {
        if (!AValue.isEmpty())
            Add(where, u'(' + Column(V, AField) + QStringLiteral(" IN (") + AValue + QStringLiteral("))"));
    };
    auto dateRange = [&](const QString& ATable, const QString& AField, const TSearchVehicle::TDateRange& ARange) {
        if (!ARange.Use)
            return;
        // The cast leaves out any time of day, so both end dates belong to the range in full. The
        // dates are written with the month first.
        const QString cast = QStringLiteral("(cast(") + Column(ATable, AField) + QStringLiteral(" as Date) ");
        Add(where,
            cast + QStringLiteral(">= ") + QuotedStr(FormatDateTime(QStringLiteral("mm/dd/yyyy"), ARange.From)) + u')');
        Add(where,
            cast + QStringLiteral("<= ") + QuotedStr(FormatDateTime(QStringLiteral("mm/dd/yyyy"), ARange.To)) + u')');
    };
    // Mode 1 asks for a stored 0 and mode 2 for a stored -1; with another mode nothing is added
    // and the field does not narrow the search.
    auto flag = [&](const QString& ATable, const QString& AField, int AMode) {
        if (AMode == 1 || AMode == 2)
            Add(where,
                u'(' + Column(ATable, AField) + (AMode == 1 ? QStringLiteral(" = 0)") : QStringLiteral(" = -1)")));
    };

    // The typed registration may match either field. The outer parentheses keep the OR together;
    // without them a following AND would bind only to the CURRENT_REG_NO half and let through
    // vehicles that fail the other criteria.
    if (!ACriteria.RegNo.isEmpty())
        Add(where, u'(' + TextCondition(V, QStringLiteral("Registration No"), ACriteria.RegNo) + QStringLiteral(" OR ")
                       + TextCondition(V, QStringLiteral("CURRENT_REG_NO"), ACriteria.RegNo) + u')');
    // A registration without "%" searches alone.
    if (!ACriteria.RegNo.isEmpty() && !ACriteria.RegNo.contains(u'%'))
        return where;
    text(V, QStringLiteral("Make"), ACriteria.Make);
    text(V, QStringLiteral("Model"), ACriteria.Model);
    list(QStringLiteral("Group"), ACriteria.Groups);
    list(QStringLiteral("Current Site"), ACriteria.CurrentSites);
    list(QStringLiteral("Base Site"), ACriteria.BaseSites);
    QStringList statuses;
    for (const auto& [name, selected] : ACriteria.Statuses)
        if (selected)
            statuses.append(QuotedStr(name));
    if (!statuses.isEmpty())
        Add(where, QStringLiteral("(UPPER(\"Status\") IN (") + statuses.join(u',') + QStringLiteral("))"));
    text(V, QStringLiteral("Chassis No"), ACriteria.ChassisNo);
    text(V, QStringLiteral("FleetID"), ACriteria.FleetID);
    text(QStringLiteral("Vehicle_Maintenence"), QStringLiteral("Job No"), ACriteria.JobNo);
    dateRange(V, QStringLiteral("Entry Date"), ACriteria.EntryDate);
    dateRange(V, QStringLiteral("Exit Date"), ACriteria.ExitDate);
    dateRange(V, QStringLiteral("Actual Exit Date"), ACriteria.ActualExitDate);
    dateRange(V, QStringLiteral("MOT Due"), ACriteria.MOTDue);
    dateRange(V, QStringLiteral("Next Service Date"), ACriteria.NextServiceDate);
    dateRange(V, QStringLiteral("RPC_EXPIRY"), ACriteria.RPC);
    dateRange(V, QStringLiteral("TAIL_LIFT_EXPIRY"), ACriteria.TailLift);
    dateRange(V, QStringLiteral("Warrenty Expiry"), ACriteria.Warranty);
    // The distance left is Next Service Miles less Miles to Date: 12000 less 11200 is 800, inside
    // a range of 0 to 1000. A vehicle past its service mileage gives a negative number, so only a
    // negative lower limit finds it.
    if (ACriteria.UseServiceDistance) {
        const QString left = QStringLiteral("((") + Column(V, QStringLiteral("Next Service Miles"))
                             + QStringLiteral(" - ") + Column(S, QStringLiteral("Miles to Date")) + u')';
        Add(where, left + QStringLiteral(" >= ") + QString::number(ACriteria.ServiceDueFrom) + QStringLiteral(") AND ")
                       + left + QStringLiteral(" <= ") + QString::number(ACriteria.ServiceDueTo) + u')');
    }
    if (ACriteria.UseCO2)
        Add(where, QStringLiteral("(\"Vehicle\".CO2_EMISSIONS >= ") + QString::number(ACriteria.CO2From)
                       + QStringLiteral(") AND (\"Vehicle\".CO2_EMISSIONS <= ") + QString::number(ACriteria.CO2To)
                       + u')');
    dateRange(V, QStringLiteral("Road Tax Expiry"), ACriteria.RoadTax);
    dateRange(V, QStringLiteral("Tacho Inspection Date"), ACriteria.Tacho);
    dateRange(V, QStringLiteral("LOLER_EXPIRY_DATE"), ACriteria.LOLER);
    dateRange(V, QStringLiteral("WEIGHT_TEST_DATE"), ACriteria.WeightTest);
    dateRange(V, QStringLiteral("FRIDGE_INSPECTION_DATE"), ACriteria.Fridge);
    dateRange(V, QStringLiteral("NEXT_INSPECTION_DATE"), ACriteria.NextInspection);
    dateRange(V, QStringLiteral("RECOVERY_EXPIRY"), ACriteria.RecoveryExpiry);
    dateRange(V, QStringLiteral("Registration Date"), ACriteria.RegistrationDate);
    flag(V, QStringLiteral("Cross Hire"), ACriteria.CrossHire);
    flag(V, QStringLiteral("Pool Car"), ACriteria.PoolCar);
    flag(S, QStringLiteral("VOR"), ACriteria.VOR);
    // 0 stands for no choice of sale state; another choice is translated by the manager into the
    // value that STATE is compared with.
    if (ACriteria.SaleState != 0)
        Add(where, QStringLiteral("(\"VEHICLES_FOR_SALE\".\"STATE\" = ")
                       + QString::number(TVehicleManager::GetSaleStateValue(ACriteria.SaleState)) + u')');
    dateRange(Sale, QStringLiteral("FOR_SALE_FROM_DATE"), ACriteria.ForSaleFrom);
    dateRange(Sale, QStringLiteral("SOLD_DATE"), ACriteria.SoldDate);
    AddMultiFieldCondition(
        where,
        {QStringLiteral("Key No1"), QStringLiteral("Key No2"), QStringLiteral("KEY_NO_3"), QStringLiteral("KEY_NO_4")},
        V, ACriteria.KeyNo.contains(u'*') ? QString(ACriteria.KeyNo).replace(u'*', u'%') : ACriteria.KeyNo);
    return where;
}

void TdmVehicle::BuildSearchWhere(const TSearchVehicle& ACriteria, QString& AWhere)
{
    AWhere = BuildSearchWhere(ACriteria);
}

// Created on first use and then kept, so the search, the selection and the report share one query
// and its current record.
TMWClientQuery* TdmVehicle::qVehicleList()
{
    if (!m_vehicleList)
        m_vehicleList = NewQuery(QStringLiteral("qVehicleList"), QString(), QString(), QString());
    return m_vehicleList;
}

// Runs the search and leaves the list on its first record. The attribute condition travels apart
// from the other criteria: it joins m_listWhere as a subselect, while the query gets it through a
// placeholder in its own text.
void TdmVehicle::RunVehicleSearch(const TSearchVehicle& ACriteria)
{
    const QString where = BuildSearchWhere(ACriteria).trimmed();
    // The list's own condition, for the actions that act on the same vehicles.
    m_listWhere = where;
    if (!ACriteria.AttributeWhere.isEmpty())
        m_listWhere +=
            (where.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral(" AND "))
            + QStringLiteral("(\"Vehicle\".\"Vehicle Stock Code\" in (select ENTITY_ID from ATTRIBUTE_VALUES WHERE ")
            + ACriteria.AttributeWhere + QStringLiteral("))");
    TQuorvelDataLayer* data = QuorvelDataLayer();
    TMWClientQuery* list = qVehicleList();
    list->Close();
    if (ACriteria.AttributeWhere.isEmpty()) {
        data->PrepareQuery(list, QStringLiteral("TdmVehicle.RunSearchQuery"), where);
    } else {
        data->PrepareQuery(list, QStringLiteral("TdmVehicle.RunAttributeSearchQuery"), where);
        QString text = list->SQL();
        // This has to come after PrepareQuery, which gives the list its statement, and before the
        // query opens. The placeholder must be spelled as in that statement, since replace leaves
        // a text without a match unchanged.
        text.replace(QStringLiteral("<%ATTRIBUTE_VALUES_WHERCLAUSE%>"),
                     QStringLiteral("WHERE ") + ACriteria.AttributeWhere);
        list->SetSQL(text);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard puts the cursor back on leaving the function, also when OpenQuery throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    data->OpenQuery(list, {ACriteria.MaxRecords}, true, 0);
    list->First();
}

// Returns true only after a search has run, so the caller knows that there is a new result to
// show. Cancelling and entering a new vehicle both return false.
bool TdmVehicle::ShowVehicleSearch(const QStringList& APresets)
{
    // The window works on these criteria through a pointer, so they are declared outside its
    // block. The block ends before the search runs, and the window is gone by then.
    TSearchVehicle criteria;
    TModalResult result = mrCancel;
    {
        TfrmVehicleSearch search(this);
        search.SetCriteria(&criteria);
        if (!APresets.isEmpty())
            search.PresetCriteria(APresets);
        result = search.ShowModal();
    }
    if (result == TfrmVehicleSearch::mrSearch) {
        RunVehicleSearch(criteria);
        return true;
    }
    if (result == TfrmVehicleSearch::mrNewVehicle)
        NewVehicle(true);
    return false;
}

bool TdmVehicle::FindVehicles()
{
    return ShowVehicleSearch();
}

// ASelected is reset first, so each early return leaves it empty: after an abandoned search, with
// a closed or empty list, or outside select mode.
void TdmVehicle::SelectVehicle(bool ASelectMode, const QStringList& APresets, TSelectedVehicle& ASelected)
{
    ASelected = TSelectedVehicle();
    TfrmVehicleList list(this);
    // Declared after the list window, so it closes the query before the window is destroyed,
    // whichever way the method ends. The values of the chosen vehicle are read before that.
    const auto close = qScopeGuard([this] { qVehicleList()->Close(); });
    if (!ShowVehicleSearch(APresets))
        return;
    list.SetSelectMode(ASelectMode);
    list.ShowModal();
    TMWClientQuery* found = qVehicleList();
    if (!ASelectMode || !found->Active() || found->IsEmpty())
        return;
    const int focused = list.grdVehicles->FocusedRecord();
    // The focused row counts from 0 and RecNo from 1, so row 2 is record 3. Without a focused row
    // the query stays on its current record.
    if (focused >= 0)
        found->SetRecNo(focused + 1);
    ASelected.RegistrationNo = found->FieldByName(QStringLiteral("Registration No"))->AsString();
    ASelected.BaseSite = found->FieldByName(QStringLiteral("Base Site"))->AsString();
    ASelected.MilesToDate = found->FieldByName(QStringLiteral("Miles to Date"))->AsInteger();
    ASelected.CurrentRegNo = found->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString();
}

void TdmVehicle::ShowVehicles()
{
    // Not in select mode: the list keeps its batch process and opens vehicles itself; a
    // vehicle it hands back is opened and the list shown again.
    for (;;) {
        TSelectedVehicle selected;
        SelectVehicle(false, {}, selected);
        if (selected.RegistrationNo.isEmpty())
            return;
        EditVehicle(selected.RegistrationNo, 0, 1);
    }
}

void TdmVehicle::ViewListedVehicle()
{
    TMWClientQuery* list = qVehicleList();
    if (!list->Active() || list->IsEmpty())
        return;
    EditVehicle(list->FieldByName(QStringLiteral("Registration No"))->AsString(), 0, 1);
}

// The report's copy of the list, built once and left open. Later calls return it with the rows of
// the last run, so PrintVehicleList empties it first. Its field names must equal those of the list
// query, as rows are copied by name.
TkbmMemTable* TdmVehicle::memVehicleList()
{
    if (!m_memVehicleList) {
        m_memVehicleList = new TkbmMemTable(this);
        m_memVehicleList->setObjectName(QStringLiteral("memVehicleList"));
        const std::tuple<const char*, int, bool> fields[] = {{"Vehicle Stock Code", 10, true},
                                                             {"Current Site", 2, false},
                                                             {"Status", 12, false},
                                                             {"Registration No", 20, true},
                                                             {"Group", 5, false},
                                                             {"Make", 15, false},
                                                             {"Model", 20, false},
                                                             {"Fuel Type", 8, false},
                                                             {"Transmission", 9, false},
                                                             {"CURRENT_REG_NO", 50, false}};
        for (const auto& [name, size, required] : fields)
            m_memVehicleList->FieldDefs().Add(QString::fromLatin1(name), ftString, size, required);
        m_memVehicleList->Open();
    }
    return m_memVehicleList;
}

bool TdmVehicle::CanPrintVehicleList()
{
    return TUIManagerRegistry::Find<IVehicleListReport>() != nullptr;
}

// Copies the listed vehicles into the memory table, sorts them and hands the table to the
// registered engine. With a closed list the copy is skipped and the engine gets an empty table.
void TdmVehicle::PrintVehicleList()
{
    try {
        TkbmMemTable* report = memVehicleList();
        report->EmptyTable();
        TMWClientQuery* list = qVehicleList();
        if (list->Active()) {
            // The copy walks the same query that the user's list stands on, so the position is
            // noted and restored afterwards.
            const int mark = list->RecNo();
            for (list->First(); !list->Eof(); list->Next()) {
                report->Append();
                for (int i = 0; i < report->Fields().Count(); ++i) {
                    TField* target = report->Fields()[i];
                    // Matching by name lets the two tables differ in field order; a report field
                    // that the list lacks stays unset.
                    if (TField* source = list->FindField(target->FieldName()))
                        target->SetValue(source->Value());
                }
                report->Post();
            }
            if (mark > 0)
                list->SetRecNo(mark);
        }
        report->SortOn(QStringLiteral("Current Site;Group"));
        IVehicleListReport* engine = TUIManagerRegistry::Require<IVehicleListReport>();
        const bool summary =
            MessageDlg(QStringLiteral("Would you like just a summary?"), mtInformation, mbYesNo) == mrYes;
        engine->RunVehicleListReport(TQuorvelEnvironment::GetExeDirectory() + QStringLiteral("VehicleList.rav"),
                                     summary ? QStringLiteral("rptSummary") : QStringLiteral("rptVehicleList"), report);
    } catch (const std::exception&) {
        // The report's failures are not shown.
    }
}
