/*
 * Turns a booking search into bound SQL, runs it on one shared query and keeps track of the
 * booking under its cursor. A search goes from BuildWhere through FindBookings to OpenList, while
 * the two site lists build their text with PrepareSiteList, extra conditions and OpenSiteList
 * before they reach the same OpenList. The query text, m_values and m_named must be set together
 * before OpenList runs, because a refresh binds them again. The Show methods update the server's
 * rows first, then run the list window over the query. Batch extension and the two reports work
 * beside this, the finalised report on two queries of its own.
 */
#include "BookListDataMod.h"

#include "BookListForm.h"
#include "BookListSearchForm.h"
#include "uBookinglistDailyDiaryServiceHelper.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "Source/booking/UCSBOOKING.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "report/ReportInputs.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>
#include <QScopeGuard>

#include <memory>

namespace {

// The one catalogue text behind both the searches and the site lists, so a change to its ordering
// or parameters affects them all.
const QString FindBookingsQuery = QStringLiteral("TdmBookList.FindBookings");
// OpenList recognises this parameter by name, in any letter case, and gives it MaxRecords.
const QString RecordLimitParam = QStringLiteral("RecordLimit");

// The hourglass while the server works, restored on every path.
auto HourGlass()
{
    // Qt stacks override cursors, so nested calls are fine as long as each guard pops its own. The
    // caller must keep the returned guard in a variable; a discarded one would restore the cursor
    // at once.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

// Gathers the conditions of a search in order, each value behind a parameter of its own.
class TWhereBuilder
{
public:
    // Values[n - 1] belongs to :BLn, and OpenList relies on that numbering to find the value
    // again.
    TBookListCondition Result;

    // The first condition gets WHERE and later ones AND, so a condition that holds an OR must
    // bring its own brackets.
    void Add(const QString& ACondition)
    {
        Result.Where += (Result.Where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + ACondition;
    }

    // The value is appended before the name is made, so numbering starts at 1: the first call
    // returns :BL1, the second :BL2. Since the value is stored at once, call this only for a
    // condition that will be used.
    QString Bind(const QVariant& AValue)
    {
        Result.Values.append(AValue);
        return QStringLiteral(":BL%1").arg(Result.Values.size());
    }

    // A bare name is a column of the list's rows; a name with a double quote is written as it is.
    static QString Column(const QString& AName)
    {
        // Rental No becomes "BOOKLIST_DAILYDIARY"."Rental No", while "Client"."Name2" passes
        // through untouched. Names become SQL text, so they must come from code and never from
        // typed input.
        return AName.contains(u'"') ? AName : QStringLiteral("\"BOOKLIST_DAILYDIARY\".\"") + AName + u'"';
    }

    // The condition on one text, or empty: a leading comparison, LIKE for a pattern, else equality.
    QString TextCondition(const QString& AName, const QString& AValue)
    {
        if (AValue.isEmpty())
            return QString();
        QString value = AValue;
        // The star is replaced before the tests below, so SMI* and SMI% give the same LIKE
        // pattern.
        value.replace(u'*', u'%');
        const QString column = Column(AName);
        if (value.contains(u'=') || value.contains(u'<') || value.contains(u'>')) {
            // The two-character operators come first; otherwise >=100 would be read as > with the
            // operand =100. As it stands, >=100 gives a >= comparison with 100 bound as text.
            for (const char* op : {"<=", ">=", "<>", "=", "<", ">"}) {
                if (value.startsWith(QLatin1String(op))) {
                    const QString operand = value.mid(qsizetype(qstrlen(op))).trimmed();
                    return u'(' + column + u' ' + QLatin1String(op) + u' ' + Bind(operand) + u')';
                }
            }
            // A comparison sign further inside, as in A=B, is part of the value, and the whole
            // text is compared for equality.
            return u'(' + column + QStringLiteral(" = ") + Bind(value) + u')';
        }
        const bool pattern = value.contains(u'%');
        return u'(' + column + (pattern ? QStringLiteral(" LIKE ") : QStringLiteral(" = ")) + Bind(value) + u')';
    }

    // An empty criterion adds neither a condition nor a parameter, which lets BuildWhere pass
    // every field without testing it.
    void Text(const QString& AName, const QString& AValue)
    {
        if (const QString condition = TextCondition(AName, AValue); !condition.isEmpty())
            Add(condition);
    }

    // A comma list of quoted keys; each key is bound on its own.
    void List(const QString& AName, const QString& AQuotedList)
    {
        const QStringList keys = TQuorvelDataLayer::ParseQuotedValues(AQuotedList);
        // An empty list means no restriction; going on would write IN () and break the statement.
        if (keys.isEmpty())
            return;
        QStringList params;
        for (const QString& key : keys)
            params.append(Bind(key));
        // Two keys on a fresh builder give IN (:BL1, :BL2).
        Add(u'(' + Column(AName) + QStringLiteral(" IN (") + params.join(QStringLiteral(", ")) + QStringLiteral("))"));
    }

    void Range(const QString& AName, TDateTime AFrom, TDateTime ATo)
    {
        // Zero stands for an unset date, and one unset end drops the whole range. A caller that
        // adds a time of day must test for zero itself, because the sum would no longer be zero.
        if (AFrom.Value() == 0 || ATo.Value() == 0)
            return;
        const QString column = Column(AName);
        // The lower bound is bound before the upper one, and both ends are inclusive.
        const QString from = Bind(QVariant::fromValue(AFrom));
        const QString to = Bind(QVariant::fromValue(ATo));
        Add(QStringLiteral("((") + column + QStringLiteral(" >= ") + from + QStringLiteral(") AND (") + column
            + QStringLiteral(" <= ") + to + QStringLiteral("))"));
    }

    // Yes is stored as -1 and No as 0. Any choice other than 1 or 2 adds nothing, and a null
    // column matches neither answer.
    void YesNo(const QString& AName, int AChoice)
    {
        if (AChoice == 1)
            Add(u'(' + Column(AName) + QStringLiteral(" = -1)"));
        else if (AChoice == 2)
            Add(u'(' + Column(AName) + QStringLiteral(" = 0)"));
    }
};

// Cuts off the time of day: 45000.75 becomes 45000. An unset date stays 0, so Range still skips
// it.
TDateTime WholeDay(TDateTime AValue)
{
    return TDateTime(std::floor(AValue.Value()));
}

} // namespace

TdmBookList::TdmBookList(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_ds1(new TDataSource(this))
{
    setObjectName(QStringLiteral("dmBookList"));
    m_ds1->setObjectName(QStringLiteral("ds1"));
    m_ds1->SetDataSet(ClientQuery1());
    // Each data change on the query updates m_currentBookingNo, so the number follows the user as
    // the row moves in the window.
    m_ds1->OnDataChange = [this](TObject*, TField*) { FollowCurrentRow(); };
}

TdmBookList::~TdmBookList() = default;

// Created on first use and kept in m_finalisedMain, which owns it. Callers get the same query each
// time and must not delete it.
TMWClientQuery* TdmBookList::qFinalisedMain()
{
    if (!m_finalisedMain) {
        m_finalisedMain.reset(QuorvelDataLayer()->CreateRawQuery(true));
        m_finalisedMain->setObjectName(QStringLiteral("qFinalisedMain"));
    }
    return m_finalisedMain.get();
}

TMWClientQuery* TdmBookList::qFinalisedReportCharges()
{
    if (!m_finalisedCharges) {
        m_finalisedCharges.reset(QuorvelDataLayer()->CreateRawQuery(true));
        m_finalisedCharges->setObjectName(QStringLiteral("qFinalisedReportCharges"));
    }
    return m_finalisedCharges.get();
}

TSearchCriteria TdmBookList::GetDefaultSearchCriteria()
{
    // The order must match TStatusIndex, because the names are assigned by position. BuildWhere
    // binds these texts against the Status column, so their spelling matters as well.
    static const char* const names[TSearchCriteria::StatusCount] = {
        "ALL",        "ENQUIRY",  "BOOKING",    "UNCONFIRMED", "CHECKING OUT", "ON HIRE",
        "OVERDUE_CI", "RETURNED", "CHECKED IN", "OVERDUE_PU",  "CENTRAL",      "FINALISED"};
    TSearchCriteria criteria;
    for (int i = 0; i < TSearchCriteria::StatusCount; ++i)
        criteria.Statuses[size_t(i)] = {QString::fromLatin1(names[i]), i == TSearchCriteria::stAll};
    return criteria;
}

// Parameters are numbered in the order of the calls below. A surname SMI* and a booking number 123
// alone give a LIKE on Name with :BL1, then AND an equality on BookingNo with :BL2. With no
// criteria at all the text stays empty.
TBookListCondition TdmBookList::BuildWhere(const TSearchCriteria& C)
{
    TWhereBuilder w;
    w.Text(QStringLiteral("Name"), C.Surname);
    w.Text(QStringLiteral("\"Client\".\"Name2\""), C.FirstName);
    // The text may match either registration column. TextCondition runs twice, so the same value
    // is bound under two numbers, and the outer brackets keep the OR from spreading into the
    // neighbouring conditions. Without the test for empty, the result would be a bare OR.
    if (!C.Registration.isEmpty()) {
        const QString first = w.TextCondition(QStringLiteral("RegistrationNo"), C.Registration);
        const QString current = w.TextCondition(QStringLiteral("CURRENT_REG_NO"), C.Registration);
        w.Add(u'(' + first + QStringLiteral(" OR ") + current + u')');
    }
    w.Text(QStringLiteral("BookingNo"), C.BookingNo);
    w.Text(QStringLiteral("Rental No"), C.RentalNo);
    w.Text(QStringLiteral("Order Ref"), C.OrderRef);
    w.Text(QStringLiteral("Contact Post Code"), C.ContactPostCode);
    // The times are dropped from both ends, so the bounds compare as midnight values.
    w.Range(QStringLiteral("PUDate"), WholeDay(C.PickUpFrom), WholeDay(C.PickUpTo));
    w.Range(QStringLiteral("ReturnDate"), WholeDay(C.ReturnFrom), WholeDay(C.ReturnTo));
    w.Text(QStringLiteral("Client No"), C.ClientNo);
    w.Text(QStringLiteral("Account No"), C.AccountNo);
    w.List(QStringLiteral("PUSite"), C.CheckOutSites);
    w.List(QStringLiteral("ReturnSite"), C.CheckInSites);
    w.Text(QStringLiteral("AddDriverNames"), C.AddDriverName);
    w.Text(QStringLiteral("AddDriverPostCodes"), C.AddDriverPostCode);
    w.Text(QStringLiteral("BOOKED_BY"), C.BookedBy);
    // From one minute past midnight of the first day to 23:59 of the last.
    if (C.BookedOnFrom.Value() != 0 && C.BookedOnTo.Value() != 0)
        w.Range(QStringLiteral("BOOKED_ON"), TDateTime(WholeDay(C.BookedOnFrom).Value() + 1.0 / 1440),
                TDateTime(WholeDay(C.BookedOnTo).Value() + 1439.0 / 1440));
    w.List(QStringLiteral("\"Vehicle\".\"Group\""), C.VehicleGroups);
    w.List(QStringLiteral("Required Group"), C.RequiredGroups);
    QStringList statuses;
    // The loop starts after stAll, so ALL alone leaves the status open. If ALL is selected
    // together with others, the others still restrict the list.
    for (int i = TSearchCriteria::stAll + 1; i < TSearchCriteria::StatusCount; ++i)
        if (C.Statuses[size_t(i)].Selected)
            statuses.append(w.Bind(C.Statuses[size_t(i)].Name));
    if (!statuses.isEmpty())
        w.Add(u'(' + TWhereBuilder::Column(QStringLiteral("Status")) + QStringLiteral(" IN (")
              + statuses.join(QStringLiteral(", ")) + QStringLiteral("))"));
    w.Text(QStringLiteral("\"Booking\".ktn_broker_order_ref"), C.BrokerOrderRef);
    w.YesNo(QStringLiteral("\"Booking\".ktn_booking"), C.BrokerBooking);
    w.Text(QStringLiteral("\"Booking\".KTN_RES_REF"), C.BrokerResRef);
    w.Text(QStringLiteral("CResAssignStatus"), C.CResAssignStatus);
    // The operator is SQL text, so only the six comparisons are taken.
    static const QStringList operators{QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<"),
                                       QStringLiteral("<="), QStringLiteral("="),  QStringLiteral("<>")};
    // An empty operator is not in the list and therefore adds no balance condition. When there is
    // one, it also limits the result to bookings whose customer is not an account.
    if (operators.contains(C.BalanceOperator)) {
        const QString amount = w.Bind(QVariant::fromValue(C.OutstandingBalance));
        w.Add(QStringLiteral("(\"Booking\".OUTSTANDING_BALANCE ") + C.BalanceOperator + u' ' + amount
              + QStringLiteral(") AND (\"Booking\".\"Cust is an Account\" = 0)"));
    }
    w.YesNo(QStringLiteral("\"Booking\".\"VOR\""), C.VOR);
    w.Text(QStringLiteral("\"Booking\".REFERRER_ID"), C.Referrer);
    w.Text(QStringLiteral("\"Booking\".\"Second Id\""), C.SecondId);
    w.List(QStringLiteral("\"Booking\".\"Required Rate\""), C.RequiredRates);
    // Bookings without the excess shield have no flag at all or 0.
    if (C.XSShield == 1)
        w.Add(QStringLiteral("(\"Booking\".EXCESS_REIMBURSEMENT_REQUIRED = -1)"));
    else if (C.XSShield == 2)
        w.Add(
            QStringLiteral("((\"Booking\".EXCESS_REIMBURSEMENT_REQUIRED = 0) OR "
                           "(\"Booking\".EXCESS_REIMBURSEMENT_REQUIRED IS NULL))"));
    return w.Result;
}

QString TdmBookList::RowCountMessage(int ARowCount)
{
    // OpenList caps the query at MaxRecords, so a full count means rows may be left out. A search
    // that matches exactly 5000 rows gets this text too.
    if (ARowCount == MaxRecords)
        return QStringLiteral(" MAX RECORDS ... REFINE SEARCH !!");
    return QString::number(ARowCount) + QStringLiteral(" Matching records retrieved");
}

void TdmBookList::UpdateBookList()
{
    TBookinglistDailyDiaryServiceHelper::GetInstance()->UpdateBookList();
}

// The condition is built before the query is closed. Clearing m_named removes the site values of
// an earlier site list, so a later refresh binds only this search.
void TdmBookList::FindBookings(const TSearchCriteria& ACriteria, QString& AMessage)
{
    const TBookListCondition condition = BuildWhere(ACriteria);
    ClientQuery1()->Close();
    QuorvelDataLayer()->PrepareQuery(ClientQuery1(), FindBookingsQuery, condition.Where);
    m_values = condition.Values;
    m_named.clear();
    OpenList(AMessage);
}

QString TdmBookList::CurrentSiteID() const
{
    return QuorvelApplication()->GetCurrentSiteID();
}

// Leaves the query closed, with joined text and no values. Callers may then add conditions, and
// must finish with OpenSiteList to bind the site and open the list.
void TdmBookList::PrepareSiteList(const QStringList& AJoins)
{
    TMWClientQuery* q = ClientQuery1();
    q->Close();
    QuorvelDataLayer()->PrepareQuery(q, FindBookingsQuery, QString());
    // The joins go before the catalogue text's ordering.
    QString text = q->SQL();
    // The last ORDER BY is taken so that one inside an earlier subquery is not mistaken for the
    // list's own. When there is none, the joins go at the end, after any semicolon is stripped,
    // since nothing may follow it.
    const qsizetype order = text.lastIndexOf(QLatin1String(" order by "), -1, Qt::CaseInsensitive);
    const QString joins = u' ' + AJoins.join(u' ') + u' ';
    if (order < 0)
        text = TQuorvelDataLayer::StripTrailingSemicolon(text) + joins;
    else
        text.insert(order, joins);
    q->SetSQL(text);
    // The site lists use named values only, so the values of an earlier search must not stay
    // behind for RefreshList.
    m_values.clear();
    m_named.clear();
}

// Expects the text from PrepareSiteList. The setting picks one of the two conditions; both name
// :ASiteID, and only the managed one names :iVirtual.
void TdmBookList::OpenSiteList(const QString& AManagedCondition, const QString& AOwnCondition, QString& AMessage)
{
    TQuorvelSitesConfigGroup* sites = QuorvelConfigManager()->QuorvelSitesConfigGroup();
    const bool managed = sites->GetSitesIncludeManagedSitesInCresUnallocCount();
    TMWClientQuery* q = ClientQuery1();
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(q->SQL(), managed ? AManagedCondition : AOwnCondition, true));
    m_named.insert(QStringLiteral("ASiteID"), CurrentSiteID());
    // With -1 only sites flagged virtual pass the test on sd."Virtual". With 999 the second half,
    // 999 = :iVirtual, is true for every row, which switches the test off.
    if (managed)
        m_named.insert(QStringLiteral("iVirtual"),
                       sites->GetSitesIncludeOnlyVirtualManagedSitesInCresUnallocCount() ? -1 : 999);
    OpenList(AMessage);
}

// The BookVehicle join serves the status, registration and unallocated tests, and the sd join
// serves the virtual test of the managed condition. Both must be in the text before the conditions
// that name them.
void TdmBookList::FindUnallocatedBookings(QString& AMessage)
{
    PrepareSiteList(
        {QStringLiteral(
             "INNER JOIN \"BookVehicle\" ON (\"BookVehicle\".\"BKVeh\" = BOOKLIST_DAILYDIARY.\"BookVehicleID\")"),
         QStringLiteral("inner join \"Site Details\" sd on sd.\"Site ID\" = booklist_dailydiary.\"PUSite\"")});
    TMWClientQuery* q = ClientQuery1();
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(
        q->SQL(),
        QStringLiteral("(UPPER(\"BookVehicle\".\"Status\") NOT IN ('ENQUIRY','CENTRAL')) AND "
                       "(\"BookVehicle\".\"RegistrationNo\" = '')"),
        true));
    OpenSiteList(
        QStringLiteral(
            "((BOOKLIST_DAILYDIARY.\"PUSite\" = :ASiteID) or ((BOOKLIST_DAILYDIARY.\"PUSite\" in (select "
            "sm.managed_site_id "
            "from site_manage sm where sm.site_id = :ASiteID)) and (\"BookVehicle\".\"unallocated\" = -1) and "
            "((sd.\"Virtual\" = :iVirtual) or (999 = :iVirtual))))"),
        QStringLiteral("(BOOKLIST_DAILYDIARY.\"PUSite\" = :ASiteID) and (\"BookVehicle\".\"unallocated\" = -1)"),
        AMessage);
}

// Here the site is matched on the booking's InvoiceSite, whereas the unallocated list goes by
// PUSite. No join to Booking is added, so the catalogue text has to supply that table.
void TdmBookList::FindCResPendingBookings(QString& AMessage)
{
    PrepareSiteList(
        {QStringLiteral("inner join \"Site Details\" sd on sd.\"Site ID\" = booklist_dailydiary.\"PUSite\"")});
    TMWClientQuery* q = ClientQuery1();
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(
        q->SQL(), QStringLiteral("(\"Booking\".\"CResAssignStatus\" IN ('P','T'))"), true));
    // CResBooking 1 qualifies in any status, but -1 only while the booking's status is CENTRAL.
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(
        q->SQL(),
        QStringLiteral("( (\"Booking\".\"CResBooking\" = 1) OR ((\"Booking\".\"CResBooking\" =  - 1) AND "
                       "(\"Booking\".\"Status\" = 'CENTRAL')) )"),
        true));
    OpenSiteList(
        QStringLiteral(
            "((\"Booking\".\"InvoiceSite\" = :ASiteID) or ((\"Booking\".\"InvoiceSite\" in (select sm.managed_site_id "
            "from "
            "site_manage sm where sm.site_id = :ASiteID)) and ((sd.\"Virtual\" = :iVirtual) or (999 = :iVirtual))))"),
        QStringLiteral("( \"Booking\".\"InvoiceSite\" = :ASiteID)"), AMessage);
}

// Shared by both site lists, with AFind choosing the search. The server's rows are updated first
// so that the search reads current data.
void TdmBookList::ShowSiteList(void (TdmBookList::*AFind)(QString&), QWidget* AParent)
{
    UpdateBookList();
    m_currentBookingNo.clear();
    // Declared before the window, so it runs after the window is destroyed; the window never
    // outlives its open query. The closing leaves m_currentBookingNo as it was, for the caller to
    // read.
    const auto close = qScopeGuard([this] { ClientQuery1()->Close(); });
    TfrmBookList window(this, AParent);
    // The accept command belongs to the pending list only, so it is chosen by comparing the method
    // pointer.
    if (AFind == &TdmBookList::FindCResPendingBookings)
        window.ShowAcceptCommand();
    QString message;
    (this->*AFind)(message);
    window.SetStatusText(message);
    window.SelectFirstRow();
    window.ShowModal();
}

void TdmBookList::ShowUnallocatedBookings(QWidget* AParent)
{
    ShowSiteList(&TdmBookList::FindUnallocatedBookings, AParent);
}

void TdmBookList::ShowCResPendingBookings(QWidget* AParent)
{
    ShowSiteList(&TdmBookList::FindCResPendingBookings, AParent);
}

void TdmBookList::RefreshList(QString& AMessage)
{
    OpenList(AMessage);
}

void TdmBookList::OpenList(QString& AMessage)
{
    TMWClientQuery* q = ClientQuery1();
    // Every parameter by its name: the row cap and the search's values.
    QVariantList values;
    // OpenQuery takes values by position, so they are collected in the order of the query's
    // parameters. With RecordLimit, BL1 and BL2 the result is 5000, then the first and second
    // search value.
    for (const TMWParam& p : q->Params()) {
        if (p.Name.compare(RecordLimitParam, Qt::CaseInsensitive) == 0) {
            values.append(MaxRecords);
            continue;
        }
        // This lookup is case-sensitive, unlike the other two, so the SQL must spell :ASiteID and
        // :iVirtual exactly as the keys were inserted.
        if (const auto named = m_named.constFind(p.Name); named != m_named.constEnd()) {
            values.append(named.value());
            continue;
        }
        bool ok = false;
        // BL12 yields 12 and reads m_values[11]. A name without the BL prefix, without a number or
        // outside 1 to the number of values raises an exception before the query is opened.
        const int index = p.Name.mid(2).toInt(&ok);
        if (!p.Name.startsWith(QLatin1String("BL"), Qt::CaseInsensitive) || !ok || index < 1 || index > m_values.size())
            throw Exception(QStringLiteral("The booking list has no value for parameter %1").arg(p.Name));
        values.append(m_values[index - 1]);
    }
    const auto cursor = HourGlass();
    // Cleared before the server call, so that a failed opening does not leave the booking of the
    // previous list behind.
    m_currentBookingNo.clear();
    QuorvelDataLayer()->OpenQuery(q, values, true, 0);
    AMessage = RowCountMessage(q->RecordCount());
    q->First();
    FollowCurrentRow();
}

void TdmBookList::FollowCurrentRow()
{
    TMWClientQuery* q = ClientQuery1();
    // A closed query leaves the last number alone. That is how CurrentBookingNo can still be read
    // after the Show methods have closed the list.
    if (!q->Active())
        return;
    TField* field = q->FindField(QStringLiteral("BookingNo"));
    // An empty list or a missing BookingNo column gives an empty number.
    m_currentBookingNo = field && !q->IsEmpty() ? field->AsString() : QString();
}

void TdmBookList::ShowBookingList(QWidget* AParent)
{
    UpdateBookList();
    // A cancelled search must not return the booking chosen in an earlier one.
    m_currentBookingNo.clear();
    const auto close = qScopeGuard([this] { ClientQuery1()->Close(); });
    TfrmBookList window(this, AParent);
    if (window.RunSearch())
        window.ShowModal();
}

void TdmBookList::ShowBookingHistory(const TSearchCriteria& ACriteria, const QString& ASortField, QWidget* AParent,
                                     TMWPooledSimpleClient* AClient)
{
    UpdateBookList();
    // A module of its own keeps this list apart from any other that is open, and it is declared
    // before the window so that it outlives it.
    TdmBookList list(nullptr, AClient);
    QString message;
    list.FindBookings(ACriteria, message);
    list.ClientQuery1()->SortOn(ASortField.isEmpty() ? QStringLiteral("PUDate") : ASortField);
    // Sorting comes after opening, so the cursor is moved again to the top of the new order.
    list.ClientQuery1()->First();
    TfrmBookList window(&list, AParent);
    window.ShowModal();
}

void TdmBookList::ViewSelectedBooking()
{
    // Reads the row itself, and tests for an open and non-empty query first, because FieldByName
    // needs a row to read from.
    const QString bookingNo = ClientQuery1()->Active() && !ClientQuery1()->IsEmpty()
                                  ? ClientQuery1()->FieldByName(QStringLiteral("BookingNo"))->AsString()
                                  : QString();
    if (bookingNo.isEmpty())
        return;
    TCSBOOKING booking(nullptr, kbmmwPlClient());
    booking.DisplayBooking(bookingNo);
}

void TdmBookList::ExtendBookings(const QStringList& ABookingNos, const QString& ANotes, QString& AMessage,
                                 QProgressBar* AProgress, TDateTime ANewChargeTo)
{
    if (AProgress) {
        AProgress->setRange(0, int(ABookingNos.size()));
        AProgress->setValue(0);
    }
    QStringList failed;
    for (const QString& bookingNo : ABookingNos) {
        if (AProgress)
            AProgress->setValue(AProgress->value() + 1);
        // Lets the progress bar and the windows repaint during a long batch. User events are
        // handled here too, between two bookings.
        QCoreApplication::processEvents();
        try {
            // An extender that has been set replaces the whole default sequence, including the
            // loading and the billing configuration.
            if (m_extender) {
                m_extender(bookingNo, ANotes, ANewChargeTo);
            } else {
                // A new booking object for each number, so no state passes from one booking to the
                // next. The records and the billing configuration are loaded before the extension.
                TCSBOOKING booking(nullptr, kbmmwPlClient());
                booking.getBkRecs(bookingNo);
                booking.LoadBillingConfiguration();
                booking.ExtendToDateTime(ANotes, ANewChargeTo);
            }
        } catch (const std::exception&) {
            failed.append(bookingNo);
        }
    }
    if (!failed.isEmpty())
        MessageDlg(QStringLiteral("Failed to Extend : ") + failed.join(u','), mtError, {mbOK});
    // Shown after a partial or total failure as well: it reports the end of the batch, not its
    // success.
    MessageDlg(QStringLiteral("Finished Extending bookings"), mtInformation, {mbOK});
    {
        // The server's rows must be updated before the list is opened again, or it would show the
        // old dates. The block ends this hourglass before RefreshList sets its own.
        const auto cursor = HourGlass();
        UpdateBookList();
    }
    RefreshList(AMessage);
}

void TdmBookList::PrintBookingList(TRaveSystem* ARave)
{
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscBookingList"), ClientQuery1());
    // Zero means there is no row to return to, and the guard below then leaves the cursor alone.
    const int mark = ClientQuery1()->Active() ? ClientQuery1()->RecNo() : 0;
    // The report walks the list; the row in front stays the one the user had.
    const auto restore = qScopeGuard([this, mark] {
        if (mark > 0 && ClientQuery1()->Active())
            ClientQuery1()->SetRecNo(mark);
    });
    (ARave ? ARave : GlobalCC()->rvRaveSystem)->ExecuteReport(QStringLiteral("BookingList.rav"), QString(), inputs);
}

void TdmBookList::PrintFinalisedSummary(const QStringList& ABookingNos, TRaveSystem* ARave)
{
    // Without numbers the statements would contain an empty IN list.
    if (ABookingNos.isEmpty())
        return;
    QStringList marks;
    QVariantList values;
    for (const QString& bookingNo : ABookingNos) {
        // The size is read before the append, so three bookings give :iBooking1, :iBooking2,
        // :iBooking3, in step with the values. Both statements use this one list of names and
        // values.
        marks.append(QStringLiteral(":iBooking%1").arg(marks.size() + 1));
        values.append(bookingNo);
    }
    const QString list = marks.join(QStringLiteral(", "));
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    TMWClientQuery* main = qFinalisedMain();
    main->Close();
    // The inner joins leave out a booking without a matching vehicle row, while the outer joins
    // keep one without additional drivers. One vehicle with two drivers gives two rows, numbered 1
    // and 2 in ROW_IN_BOOKING. Only the placeholder names are put into the text through %1.
    layer->SetSQL(
        main,
        QStringLiteral(
            "select B.\"Booking No\", B.\"Rental No\", C.\"Account No\", B.\"Order Ref\", "
            "COALESCE(V.\"Make\", '') || ' ' || COALESCE(V.\"Model\", '') as MAKE_MODEL, V.\"Registration No\", "
            "V.\"Group\", B.\"Required CO Date\", B.\"Required CO Time\", B.\"Required CI Date\", "
            "B.\"Required CI Time\", B.\"Sub Total\", B.\"Gross Total\", B.\"Fuel_Net\", B.\"Fuel_Gross\", "
            "B.\"Fuel_VAT\", B.\"Less Amount\", B.\"Rental Total\", C.\"Name\", "
            "BV.\"CI Mileage\" - BV.\"PR Current Mileage\" as MILEAGE, B.\"Required Rate\", "
            "B.\"Required Group\", B.\"Own Insurance\", B.\"Second Id\", BV.\"PR Fuel Level\", BV.ci_fuel_level, "
            "TRIM(COALESCE(D.\"Title\", '') || ' ' || COALESCE(D.\"Name2\", '') || ' ' || COALESCE(D.\"Name\", '')) "
            "as DRIVERNAME, "
            // The charges print once per booking: with its first row.
            "ROW_NUMBER() OVER (PARTITION BY B.\"Booking No\" ORDER BY BV.\"SeqNo\", AD.\"AddDrv No\") as ROW_IN_BOOKING "
            "from \"Booking\" B "
            "inner join \"BookVehicle\" BV on BV.\"BookingNo\" = B.\"Booking No\" "
            "inner join \"Vehicle\" V on V.\"Registration No\" = BV.\"RegistrationNo\" "
            "inner join \"Client\" C on C.\"Client No\" = B.\"Client No\" "
            "left outer join \"Additional Driver\" AD on AD.\"Booking No\" = B.\"Booking No\" "
            "left outer join \"Client\" D on D.\"Client No\" = AD.\"Client No\" "
            "where B.\"Booking No\" in (%1) "
            "order by C.\"Account No\", B.\"Required CO Date\", B.\"Booking No\"")
            .arg(list));
    layer->OpenQuery(main, values, true, rlkTenThousand);

    TMWClientQuery* charges = qFinalisedReportCharges();
    charges->Close();
    // Each charge line carries the constant 1 as ROW_IN_BOOKING, so paired on booking number and
    // row it meets only the first main row. In the example of two drivers the charges appear once,
    // not twice.
    layer->SetSQL(charges, QStringLiteral("select CHRGLINE.Booking_No, CHRGLINE.UPDATEDSITEID, CHRGLINE.Rate1, "
                                          "CHRGLINE.No_Units, CHRGLINE.No_Items, CHRGLINE.Net, CHRGLINE.VAT, "
                                          "DESCITEM.Description, 1 as ROW_IN_BOOKING from CHRGLINE "
                                          "inner join DESCITEM on "
                                          "DESCITEM.Item_Ref = CHRGLINE.Item_Ref where CHRGLINE.Booking_No in (%1) "
                                          "order by CHRGLINE.Booking_No, CHRGLINE.Line_No")
                                .arg(list));
    layer->OpenQuery(charges, values, true, rlkTenThousand);

    TReportInputs inputs;
    // The report knows its data by these names, so they must stay in line with the report file.
    inputs.AddDataSet(QStringLiteral("frxDBFinalisedMain"), main);
    inputs.AddDataSet(QStringLiteral("frxDBFinalisedReportCharges"), charges);
    (ARave ? ARave : GlobalCC()->rvRaveSystem)->PreviewReport(QStringLiteral("FinalisedReport.fr3"), QString(), inputs);
}
