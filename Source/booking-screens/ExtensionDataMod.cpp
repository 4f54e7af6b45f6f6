/*
 * Keeps the extensions list in memory, records the user's decisions on its rows and saves them to
 * the database in one batch. Loading fills the list from the server with one row per booking.
 * MarkExtend and MarkReturn change only the current row in memory and set the modified flag, which
 * makes a reload or AskSaveChanges ask before decisions are lost. Commit checks the marked rows
 * against stored data, writes the booking, vehicle, extension and note changes together, then
 * hides the saved rows through the list's filter. The export and the reports read the same
 * filtered list.
 */
#include "ExtensionDataMod.h"

#include "ExtendToForm.h"
#include "ExtensionForm.h"
#include "ExtensionReturnReasonForm.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmConfigManager.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uSecretServiceHelper.h"
#include "contracts/BookingListContract.h"
#include "Common/quorvel.common.logging.h"
#include "Source/booking/UCSBOOKING.h"
#include "ClientCommon/uPasswordInputQuery.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "report/ReportInputs.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <cmath>

namespace {

const QString Unsaved = QStringLiteral("Save changes made");

// Drops the time of day, so a stored date carries none: 45000.75 becomes 45000.
TDateTime WholeDay(TDateTime AValue)
{
    return TDateTime(std::floor(AValue.Value()));
}

QString SiteID()
{
    // Empty when no application object exists, so the audit and save code can call it without a
    // check of its own.
    return QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
}

// The id of the user signed in, who made the change.
QString SignedInUserID()
{
    TdmSecurity* security = GetSecurity();
    const TIntf<IUser> user = security ? security->GetLoggedInUser() : TIntf<IUser>();
    return user ? user->GetId() : QString();
}

// A dataset of one table to resolve, with named parameters for its IN list.
std::unique_ptr<TMWClientQuery> TableQuery(const QString& ATable, const QString& AKey, const QString& ASql,
                                           const QStringList& AValues)
{
    // The table name and key go on the query so that ResolveDatasets can later write its edits
    // back to that table.
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(layer->CreateRawQuery(true));
    layer->SetTableName(q.get(), ATable);
    layer->SetKeyFields(q.get(), AKey);
    QStringList params;
    // One placeholder is made per value, in the same order as the values bound below: two bookings
    // give ":k1,:k2".
    for (int i = 0; i < AValues.size(); ++i)
        params.append(QStringLiteral(":k%1").arg(i + 1));
    // An empty list becomes '' because IN () is not valid SQL. Statements without %IN%, such as
    // those with "where 1 = 2", pass through unchanged.
    layer->SetSQL(q.get(), QString(ASql).replace(QStringLiteral("%IN%"),
                                                 params.isEmpty() ? QStringLiteral("''") : params.join(u',')));
    QVariantList values;
    for (const QString& v : AValues)
        values.append(v);
    layer->OpenQuery(q.get(), values, true, 0);
    return q;
}

// The list's one server call.
class TExtensionsServiceHelper : public TQuorvelServiceHelper
{
public:
    QVariant Load(bool ACResOnly, TDateTime ADate, const QString& ASiteID, bool AIncludeCashAccounts)
    {
        namespace C = BookingListContract::LoadExtensions;
        return Call(C::Call, C::Args(ACResOnly, ADate.Value(), ASiteID, AIncludeCashAccounts));
    }
};

} // namespace

TdmExtensions::TdmExtensions(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_list(std::make_unique<TkbmMemTable>(nullptr))
{
    setObjectName(QStringLiteral("dmExtensions"));
    m_list->setObjectName(QStringLiteral("ClientQuery1"));
    const std::pair<const char*, TFieldType> fields[] = {
        {"Booking No", ftString},
        {"Order Ref", ftString},
        {"Contact Name", ftString},
        {"Contact Telephone No", ftString},
        {"Contact Ext No", ftString},
        {"Required CO Date", ftDateTime},
        {"Required CI Date", ftDateTime},
        {"CResAssignStatus", ftString},
        {"Name", ftString},
        {"Client No", ftString},
        {"Account No", ftString},
        {"AD_NAME", ftString},
        {"AD_NAME2", ftString},
        {"AD_TITLE", ftString},
        {"AD_TEL", ftString},
        {"AD_EXT", ftString},
        {"FullName", ftString},
        {"ReturnSite", ftString},
        {"Site Name", ftString},
        {"Status", ftString},
        {"BKVeh", ftString},
        {"BKREASON", ftString},
        {"BKREASONSTATUS", ftString},
        {"GARAGE_NAME", ftString},
        {"GARAGE_TOWN", ftString},
        {"GARAGE_TELNO", ftString},
        {"PendingReCalc", ftInteger},
        {"DESCRIPTION", ftString},
        {"UPDATE", ftMemo},
        {"InsExpiry", ftDateTime},
        {"ONSTOP", ftInteger},
        {"Extend", ftBoolean},
        {"Process", ftBoolean},
        {"Processed", ftBoolean},
        {"ExtendedToDT", ftDateTime},
        {"Notes", ftString},
    };
    // Strings get a width of 255; the other types take 0 because their size is not set here.
    for (const auto& [name, type] : fields)
        m_list->FieldDefs().Add(QString::fromLatin1(name), type, type == ftString ? 255 : 0);
    m_list->Open();
    // Saved rows leave the list.
    m_list->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) {
        TField* processed = ADataSet->FieldByName(QStringLiteral("Processed"));
        AAccept = processed->IsNull() || !processed->AsBoolean();
    });
    // A row whose Processed field is null is accepted, so rows that Commit has not yet marked stay
    // visible. Record counts and record numbers below therefore refer to the visible rows only.
    m_list->SetFiltered(true);

    // An empty name stands for both a missing security object and a user who was not identified;
    // Commit treats either as a refusal.
    PromptForUser = [] {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return QString();
        const TIntf<IUser> user = security->PromptForUser(QString());
        return user ? user->GetUserName() : QString();
    };
    // Without a security object the entry is skipped silently, so auditing never stops the action
    // being audited.
    WriteAudit = [](const QString& AItem, const QString& AText, const QString& AMessage, const QString& ABookingNo,
                    const QString& ATopic) {
        if (TdmSecurity* security = GetSecurity())
            security->WriteAudit(security->GetLoggedInUser(), AItem, SiteID(), ATopic, ABookingNo, AMessage, 0, AText,
                                 QString());
    };
}

TdmExtensions::~TdmExtensions() = default;

// Reads the row the list stands on, so callers must position the list first.
QString TdmExtensions::Text(const char* AField) const
{
    return m_list->FieldByName(QString::fromLatin1(AField))->AsString();
}

// The window is built before the list is loaded, so its actions are refreshed afterwards to match
// the rows that arrived. LoadForDate reports its own failures, so the window still opens when
// loading fails, with an empty list.
void TdmExtensions::ShowExtensions(QWidget* AParent)
{
    TfrmExtensions window(this, AParent);
    LoadForDate(Date());
    window.UpdateActions();
    window.ShowModal();
}

// Returns false only when the user cancels or the requested save fails, and in both cases the list
// and its decisions are left as they were. A failed server call throws instead.
bool TdmExtensions::LoadExtensionsData(bool ACResOnly, const QString& ASiteID, bool AIncludeCashAccounts,
                                       TDateTime ADate)
{
    // Answering No falls through to the reload and drops the decisions; Yes goes on only once
    // Commit has succeeded.
    if (m_modified) {
        const TModalResult answer = MessageDlg(Unsaved, mtConfirmation, {mbYes, mbNo, mbCancel});
        if (answer == mrCancel)
            return false;
        if (answer == mrYes && !Commit())
            return false;
    }
    // Emptied before the call, so a failed load leaves no rows of the earlier selection behind.
    m_list->EmptyTable();
    m_modified = false;
    QVariant reply;
    try {
        // The site is blanked when ACResOnly is set, so a site passed along with it has no effect.
        reply =
            TExtensionsServiceHelper().Load(ACResOnly, ADate, ACResOnly ? QString() : ASiteID, AIncludeCashAccounts);
    } catch (const std::exception&) {
        throw EQVException(QStringLiteral("No extensions to be processed!"));
    }
    // Any reply other than a non-empty byte array leaves the list empty and still counts as a
    // successful load.
    if (reply.metaType().id() == QMetaType::QByteArray && !reply.toByteArray().isEmpty()) {
        TkbmMemTable received;
        TkbmBinaryStreamFormat format;
        received.SetAllDataFormat(&format);
        received.LoadFromVariant(reply);
        if (received.Active())
            m_list->LoadFromDataSet(&received);
    }
    // One row per booking: the first of each number stays.
    m_list->SetIndexFieldNames(QStringLiteral("Booking No"));
    QString previous;
    bool first = true;
    // Sorting by booking number puts equal numbers side by side, so comparing with the previous
    // row is enough. Delete brings the next row into place, which is why that branch does not call
    // Next: for B1, B1, B2 the second B1 goes and B2 is examined next. The first flag keeps a
    // blank number on the first row from matching the still empty previous.
    for (m_list->First(); !m_list->Eof();) {
        const QString no = Text("Booking No");
        if (!first && no == previous) {
            m_list->Delete();
            continue;
        }
        first = false;
        previous = no;
        // The driver's name as the list shows it.
        m_list->Edit();
        // Parts without a visible character are dropped before joining, so "Mr", "" and "Smith"
        // give "Mr Smith" with a single space.
        m_list->FieldByName(QStringLiteral("FullName"))
            ->SetAsString(QStringList{Text("AD_TITLE"), Text("AD_NAME2"), Text("AD_NAME")}
                              .filter(QRegularExpression(QStringLiteral("\\S")))
                              .join(u' '));
        m_list->Post();
        m_list->Next();
    }
    m_list->First();
    m_modified = false;
    return true;
}

// Loads with ACResOnly set and cash accounts left out, and turns a failure into a message so that
// it does not reach the window.
void TdmExtensions::LoadForDate(TDateTime ADate)
{
    try {
        LoadExtensionsData(true, QString(), false, ADate);
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
}

void TdmExtensions::ExtendCurrent(QWidget* AParent)
{
    // The dialog's constructor reads the current row, so an empty list must be turned away before
    // it is built. The dialog is modal, so the list still stands on the same row when MarkExtend
    // writes to it.
    if (m_list->IsEmpty())
        return;
    TfrmExtendTo dialog(this, AParent);
    if (dialog.ShowModal() == mrOk)
        MarkExtend(dialog.ExtendTo(), dialog.Notes());
}

void TdmExtensions::ReturnCurrent(QWidget* AParent)
{
    if (m_list->IsEmpty())
        return;
    TfrmReturn dialog(AParent);
    if (dialog.ShowModal() == mrOk)
        MarkReturn(dialog.Notes());
}

// Nothing reaches the database here. Process makes Commit pick the row up, and a non-zero
// ExtendedToDT makes it treat the row as an extension. Calling it again on the same row replaces
// the earlier decision.
void TdmExtensions::MarkExtend(TDateTime AExtendTo, const QString& ANotes)
{
    m_list->Edit();
    m_list->FieldByName(QStringLiteral("ExtendedToDT"))->SetAsDateTime(AExtendTo);
    m_list->FieldByName(QStringLiteral("Extend"))->SetAsBoolean(true);
    m_list->FieldByName(QStringLiteral("Notes"))->SetAsString(ANotes);
    m_list->FieldByName(QStringLiteral("Process"))->SetAsBoolean(true);
    m_list->FieldByName(QStringLiteral("PendingReCalc"))->SetAsInteger(-1);
    m_list->Post();
    m_modified = true;
}

void TdmExtensions::MarkReturn(const QString& ANotes)
{
    m_list->Edit();
    m_list->FieldByName(QStringLiteral("Process"))->SetAsBoolean(true);
    m_list->FieldByName(QStringLiteral("Extend"))->SetAsBoolean(false);
    m_list->FieldByName(QStringLiteral("CResAssignStatus"))->SetAsString(QStringLiteral("G"));
    m_list->FieldByName(QStringLiteral("Notes"))->SetAsString(ANotes);
    // Clearing the date matters when the row was marked for extension before: Commit looks at this
    // date, not at Extend, to choose between an extension and a return.
    m_list->FieldByName(QStringLiteral("ExtendedToDT"))->SetAsDateTime(TDateTime(0));
    m_list->Post();
    m_modified = true;
}

bool TdmExtensions::OverrideAccepted(const QString& AEntry) const
{
    try {
        return TSecretServiceHelper().CheckOnStopOverridePassword(AEntry);
    } catch (const Exception& e) {
        // A check that cannot be made overrides nothing.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("On-stop override check: ") + e.Message());
        return false;
    }
}

// Only -1 in ONSTOP demands the password; any other value passes at once. Cancelling the prompt
// and entering a wrong password end the same way, with the warning and false.
bool TdmExtensions::CheckOnStop()
{
    if (m_list->FieldByName(QStringLiteral("ONSTOP"))->AsInteger() != -1)
        return true;
    QString entry;
    const bool entered = TPasswordInputQuery::Execute(QStringLiteral("Password"),
                                                      QStringLiteral("Please enter the ON-STOP password"), entry);
    if (!entered || !OverrideAccepted(entry)) {
        MessageDlg(QStringLiteral("This client is ON STOP and cannot be extended without an \r\noverriding password"),
                   mtWarning, {mbOK});
        return false;
    }
    // Written only once the password has been accepted, while the list still stands on the booking
    // concerned.
    WriteAudit(QStringLiteral("frmExtendTo.pbOk"), QStringLiteral("OnStop"),
               QStringLiteral("On Stop Client Overridden"), Text("Booking No"), QStringLiteral("Booking/Extended"));
    return true;
}

bool TdmExtensions::CheckInsuranceExpiry(TDateTime AExtendTo)
{
    const TDateTime expiry = m_list->FieldByName(QStringLiteral("InsExpiry"))->AsDateTime();
    // A zero expiry means no date is held and does not block the extension. Expiry on the last day
    // is enough: 45010 allows an extension to 45010 but not to 45011.
    if (expiry.Value() == 0 || expiry.Value() >= AExtendTo.Value())
        return true;
    MessageDlg(QStringLiteral("The Client Insurance will expire before the completion of \r\nthis booking. Cannot "
                              "continue with extension!"),
               mtError, {mbOK});
    return false;
}

// Works in passes: collect the marked rows, check them all, edit local datasets, resolve those
// together, then audit and hide the rows. It returns true when everything was saved or nothing was
// marked; on false the decisions stay in the list for another try.
bool TdmExtensions::Commit()
{
    // A prompt that is not set counts as a refusal, just like an empty name, and nothing has been
    // read or changed by then.
    const QString user = PromptForUser ? PromptForUser() : QString();
    if (user.isEmpty()) {
        ShowMessage(QStringLiteral("Password not recognised"));
        return false;
    }
    // The marked rows, in list order.
    QList<int> rows;
    QStringList bookings, vehicles;
    // These two field objects follow the list's current row, so fetching them once serves the
    // whole loop and the marking at the end.
    TField* process = m_list->FieldByName(QStringLiteral("Process"));
    TField* processed = m_list->FieldByName(QStringLiteral("Processed"));
    for (int i = 0; i < m_list->RecordCount(); ++i) {
        // Record numbers start at 1 while rows holds positions from 0, hence the + 1 here and in
        // the later loops.
        m_list->SetRecNo(i + 1);
        if (!process->IsNull() && process->AsBoolean() && (processed->IsNull() || !processed->AsBoolean())) {
            rows.append(i);
            bookings.append(Text("Booking No"));
            vehicles.append(Text("BKVeh"));
        }
    }
    // Having nothing to save counts as success, so a caller that asked to save can go on to reload
    // or close.
    if (rows.isEmpty()) {
        m_modified = false;
        return true;
    }
    try {
        auto qBooking = TableQuery(
            QStringLiteral("Booking"), QStringLiteral("Booking No"),
            QStringLiteral(
                "select \"Booking No\", UPDATEDAT, UPDATEDSITEID, \"CResAssignStatus\", \"Required CI Date\", "
                "\"PendingReCalc\" from \"Booking\" where \"Booking\".\"Booking No\" IN (%IN%)"),
            bookings);
        auto qBookVehicle = TableQuery(
            QStringLiteral("BookVehicle"), QStringLiteral("BKVeh"),
            QStringLiteral("select \"BookingNo\", \"BKVeh\", \"ReturnDate\", \"ReturnTime\", \"PUDate\", \"PUTime\", "
                           "\"RegistrationNo\" from \"BookVehicle\" where "
                           "\"BookVehicle\".\"BKVeh\" IN (%IN%) order by \"BookVehicle\".\"ReturnDate\""),
            vehicles);
        // The condition 1 = 2 returns no rows; the query only supplies the columns for the records
        // appended below.
        auto qBookingExtension = TableQuery(
            QStringLiteral("BookingExtensions"), QStringLiteral("ExtensionNo"),
            QStringLiteral("select \"ExtensionNo\", UPDATEDAT, UPDATEDSITEID, \"Booking No\", \"ExtendedAtDT\", "
                           "\"ExtendedFromDT\", \"ExtendedToDT\", \"Notes\" from \"BookingExtensions\" where 1 = 2"),
            {});
        auto qReturnReason = TableQuery(
            QStringLiteral("BOOKINGNOTES"), QStringLiteral("PKEY"),
            QStringLiteral("select PKEY, BOOKINGNO, USERID, DATEENTERED, NOTE from BOOKINGNOTES where 1 = 2"), {});
        // Each extended row as stored now: unchanged since the list was read, and its vehicle
        // free of other bookings up to the new return, as a single extension checks it.
        std::unique_ptr<TMWClientQuery> conflicts(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TBooking.ConflictingBookings")));
        // Joins a date field and a time held as text into one moment, taking only the day from the
        // first and only the fraction from the second: day 45000 with "12:00" gives 45000.5. A
        // blank time leaves the start of the day.
        const auto moment = [](TField* ADate, TField* ATime) {
            TDateTime time(0);
            TryStrToTime(ATime->AsString().trimmed(), time);
            return TDateTime(std::floor(ADate->AsDateTime().Value()) + time.Value() - std::floor(time.Value()));
        };
        // This pass only reads. Checking all the rows before the first edit means a conflict on
        // the last one stops the batch before any row has been changed.
        for (int row : rows) {
            m_list->SetRecNo(row + 1);
            const QString bookingNo = Text("Booking No");
            const TDateTime extendTo = m_list->FieldByName(QStringLiteral("ExtendedToDT"))->AsDateTime();
            // Rows marked as returned carry a zero date and need no check for a free vehicle.
            if (extendTo.Value() == 0)
                continue;
            // Both Locate calls also place the stored booking and vehicle on the rows read below,
            // so they must succeed first. The dates are compared by day, so a different time alone
            // is no change, while 10 March in the list against 12 March in the database stops the
            // save.
            if (!qBooking->Locate(QStringLiteral("Booking No"), bookingNo)
                || !qBookVehicle->Locate(QStringLiteral("BKVeh"), Text("BKVeh"))
                || std::floor(qBooking->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value())
                       != std::floor(m_list->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().Value()))
                throw EQVException(
                    QStringLiteral(
                        "Booking %1 has been changed by another user since the list was loaded: refresh the list.")
                        .arg(bookingNo));
            const QString registration =
                qBookVehicle->FieldByName(QStringLiteral("RegistrationNo"))->AsString().trimmed();
            // Without a registration no particular vehicle is assigned yet, so there is nothing
            // another booking could clash with.
            if (registration.isEmpty())
                continue;
            const TDateTime pickup = moment(qBookVehicle->FieldByName(QStringLiteral("PUDate")),
                                            qBookVehicle->FieldByName(QStringLiteral("PUTime")));
            TDateTime back = moment(qBookVehicle->FieldByName(QStringLiteral("ReturnDate")),
                                    qBookVehicle->FieldByName(QStringLiteral("ReturnTime")));
            // The new return keeps its stored time of day and moves to the chosen date: a return
            // at 45000.75 extended to 45005 becomes 45005.75.
            back = TDateTime(std::floor(extendTo.Value()) + back.Value() - std::floor(back.Value()));
            // The one query object is reused for each row, so it is closed before being opened
            // with the next row's values.
            conflicts->Close();
            QuorvelDataLayer()->OpenQuery(
                conflicts.get(), {QVariant::fromValue(pickup), QVariant::fromValue(back), bookingNo, registration},
                true, 0);
            if (!conflicts->IsEmpty())
                throw EQVException(
                    QStringLiteral("Booking %1 cannot be extended: %2 is booked on %3 in that time.")
                        .arg(bookingNo, registration,
                             conflicts->FieldByName(QStringLiteral("Booking No"))->AsString().trimmed()));
        }
        // Taken once, so all rows of this save carry the same time.
        const TDateTime now = Now();
        // Each marked row adds one entry in one of the two branches below, which keeps audits[i]
        // in step with rows[i].
        QList<std::pair<QString, QString>> audits;
        for (int row : rows) {
            m_list->SetRecNo(row + 1);
            const QString bookingNo = Text("Booking No");
            const TDateTime extendTo = m_list->FieldByName(QStringLiteral("ExtendedToDT"))->AsDateTime();
            const bool extended = extendTo.Value() != 0;
            if (extended && qBookVehicle->Locate(QStringLiteral("BKVeh"), Text("BKVeh"))) {
                qBookVehicle->Edit();
                // Only the day changes; ReturnTime is left alone, in line with the moment used in
                // the conflict check.
                qBookVehicle->FieldByName(QStringLiteral("ReturnDate"))->SetAsDateTime(WholeDay(extendTo));
                qBookVehicle->Post();
            }
            if (qBooking->Locate(QStringLiteral("Booking No"), bookingNo)) {
                qBooking->Edit();
                qBooking->FieldByName(QStringLiteral("UPDATEDAT"))->SetAsDateTime(now);
                qBooking->FieldByName(QStringLiteral("UPDATEDSITEID"))->SetAsString(SiteID());
                // Written for both kinds of row: a return carries the "G" set by MarkReturn, an
                // extension the status the list already held.
                qBooking->FieldByName(QStringLiteral("CResAssignStatus"))->SetAsString(Text("CResAssignStatus"));
                if (extended) {
                    qBooking->FieldByName(QStringLiteral("Required CI Date"))->SetAsDateTime(WholeDay(extendTo));
                    qBooking->FieldByName(QStringLiteral("PendingReCalc"))->SetAsInteger(-1);
                }
                qBooking->Post();
            }
            if (extended) {
                // The values follow the column order of the select above, so a change to one needs
                // the same change to the other. The list's Required CI Date still holds the old
                // return date, as only the stored booking was edited, and so serves as the start
                // of the extension. Notes are cut to 100 characters here.
                qBookingExtension->AppendRecord(
                    {GetNextID(), QVariant::fromValue(now), SiteID(), bookingNo, DateToStr(Date()),
                     DateToStr(m_list->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime()),
                     DateToStr(extendTo), Text("Notes").left(100)});
                audits.append({bookingNo, QStringLiteral("Booking/Extended")});
            } else {
                qReturnReason->AppendRecord(
                    {GetNextID(), bookingNo, SignedInUserID(), QVariant::fromValue(now), Text("Notes")});
                audits.append({bookingNo, QStringLiteral("Booking/Returned")});
            }
        }
        // The posts above touched only the local datasets; this single call sends all four tables'
        // changes to the server.
        QuorvelDataLayer()->ResolveDatasets(
            {qBooking.get(), qBookingExtension.get(), qBookVehicle.get(), qReturnReason.get()});
        // Runs after the resolve so that a save that failed leaves no audit entries behind.
        for (int i = 0; i < rows.size(); ++i) {
            m_list->SetRecNo(rows[i] + 1);
            const QString notes = Text("Notes");
            WriteAudit(QStringLiteral("frmExtensions.pbCommit"), QStringLiteral("Extension"), notes, audits[i].first,
                       audits[i].second);
        }
    } catch (const std::exception& e) {
        // Nothing was stored: the rows stay marked and unsaved, the attempt's rows are gone.
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return false;
    }
    // Saved rows leave the list; marking them walks the filtered rows, so the last goes first.
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        m_list->SetRecNo(rows[i] + 1);
        m_list->Edit();
        processed->SetAsBoolean(true);
        m_list->Post();
    }
    m_modified = false;
    return true;
}

// True tells the caller it may go on: nothing was pending, the user chose not to save, or the save
// succeeded.
bool TdmExtensions::AskSaveChanges()
{
    if (!m_modified)
        return true;
    switch (MessageDlg(Unsaved, mtConfirmation, {mbYes, mbNo, mbCancel})) {
    case mrCancel: return false;
    case mrNo: return true;
    default:
        // A failed save keeps the window open with the decisions.
        return Commit();
    }
}

void TdmExtensions::ViewCurrentBooking()
{
    if (m_list->IsEmpty() || Text("Booking No").isEmpty())
        return;
    TCSBOOKING booking(nullptr, kbmmwPlClient());
    booking.DisplayBooking(Text("Booking No"));
}

// Writes tab-separated text, whatever extension the file name has. An empty AFileName asks the
// user for one, and cancelling that dialog ends the export without a message. An existing file is
// overwritten.
void TdmExtensions::ExportToSpreadsheet(const QString& AFileName)
{
    if (m_list->IsEmpty())
        throw EQVException(QStringLiteral("No Extensions to save"));
    QString fileName = AFileName;
    if (fileName.isEmpty()) {
        TFileDialogRequest request;
        request.Filter = QStringLiteral("xls files (*.xls)|*.XLS|All files (*.*)|*.*");
        request.DefaultExt = QStringLiteral("xls");
        request.InitialDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        request.Save = true;
        fileName = PromptForFileName(request);
        if (fileName.isEmpty())
            return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw EQVException(QStringLiteral("Cannot write ") + fileName);
    QTextStream out(&file);
    out << QStringList{QStringLiteral("Claim No."),     QStringLiteral("Technician."), QStringLiteral("Full Name"),
                       QStringLiteral("Hire From"),     QStringLiteral("Hire To"),     QStringLiteral("Branch"),
                       QStringLiteral("Vehicle Group"), QStringLiteral("Update"),      QStringLiteral("Ext. To")}
               .join(u'\t')
        << '\n';
    // A zero date gives an empty cell instead of the calendar's day zero.
    auto date = [this](const char* AField) {
        const TDateTime d = m_list->FieldByName(QString::fromLatin1(AField))->AsDateTime();
        return d.Value() == 0 ? QString() : DateToStr(d);
    };
    for (m_list->First(); !m_list->Eof(); m_list->Next()) {
        QString update = Text("UPDATE");
        // A line break inside this memo would end the row early, so each one becomes a space.
        update.replace(u'\n', u' ').replace(u'\r', u' ');
        out << QStringList{Text("Order Ref"),        Text("Contact Name"),
                           Text("FullName"),         date("Required CO Date"),
                           date("Required CI Date"), Text("Site Name"),
                           Text("DESCRIPTION"),      update,
                           date("ExtendedToDT")}
                   .join(u'\t')
            << '\t' << '\n';
    }
    file.close();
    ShowMessage(QStringLiteral("File saved in ") + fileName);
}

// Created on first use and then kept, so OpenClient and RunReport work on the same object.
TMWClientQuery* TdmExtensions::qClient()
{
    if (!m_client) {
        m_client.reset(QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TdmExtensions.qClient")));
        m_client->setObjectName(QStringLiteral("qClient"));
    }
    return m_client.get();
}

void TdmExtensions::OpenClient(const QString& AClientNo)
{
    TMWClientQuery* client = qClient();
    // Closed first so that the query runs again with the new client number.
    client->Close();
    QuorvelDataLayer()->OpenQuery(client, {AClientNo}, true, rlkFromComment);
}

// A report system set on this object takes precedence over the shared one.
TRaveSystem* TdmExtensions::Reports() const
{
    return ReportSystem ? ReportSystem : GlobalCC()->rvRaveSystem;
}

void TdmExtensions::RunReport(const QString& AReportName)
{
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("dscBookingExtension"), m_list.get());
    // Tests the member itself, not qClient(), so a report run does not create the query. The
    // client data goes along only after OpenClient has opened it.
    if (m_client && m_client->Active())
        inputs.AddDataSet(QStringLiteral("dscExtensionClient"), m_client.get());
    Reports()->ExecuteReport(QStringLiteral("Extension.rav"), AReportName, inputs);
}

// The three print methods pass the same data and differ only in the report they name within
// Extension.rav.
void TdmExtensions::PrintByAccount()
{
    RunReport(QStringLiteral("ExtensionRep_Acc"));
}

void TdmExtensions::PrintBySite()
{
    RunReport(QStringLiteral("ExtensionRep_Site"));
}

void TdmExtensions::PrintFaxSheet()
{
    RunReport(QStringLiteral("ExtensionRep_Fax"));
}
