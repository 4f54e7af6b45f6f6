/*
 * Checks the booking list from its search criteria through to its windows and printed reports,
 * mostly against a seeded test server. BuildWhere turns criteria into a WHERE text with bound
 * values, which the first test checks without a server; the fixture's tests run FindBookings over
 * the rows of BOOKLIST_DAILYDIARY and read the result from ClientQuery1. Windows are driven
 * through m_presenter: its OnForm callback is handed the form, works the controls and returns the
 * modal result, while OnMessage collects message texts in Messages. Bookings inserted into the
 * base tables can be found only after UpdateBookList, so tests that add some call it before they
 * search.
 */
#include "BookingModuleFixture.h"
#include "ExternalReader.h"
#include "RecordingBookingScreens.h"
#include "TestSecurityManager.h"

#include "Source/booking-screens/BookListDataMod.h"
#include "Source/booking-screens/BookListForm.h"
#include "Source/booking-screens/BookListSearchForm.h"
#include "Source/booking-screens/fExtendBooking.h"
#include "Source/booking-screens/uBookinglistDailyDiaryServiceHelper.h"
#include "ClientCommon/UfrmReportPreview.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

// GoogleTest finds PrintTo through argument-dependent lookup, so it stands in the global namespace
// beside QString and not in the anonymous one below. With it a failed comparison prints readable
// text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Gives a date without a time of day; tests that need one add a fraction of a day to Value().
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return TDateTime::FromQDate(QDate(AYear, AMonth, ADay));
}

// The bound values as text, dates as "dd/mm/yyyy hh:nn".
QStringList ValueTexts(const QVariantList& AValues)
{
    QStringList texts;
    for (const QVariant& v : AValues) {
        // The two custom types are picked out by their meta type before the plain toString
        // fallback, so that dates and amounts get a fixed form the cases can state.
        // QString::number keeps six significant digits: 99.5 gives "99.5", but an amount of
        // 1234567 would come out in exponent form.
        if (v.metaType() == QMetaType::fromType<TDateTime>())
            texts.append(v.value<TDateTime>().ToQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        else if (v.metaType() == QMetaType::fromType<Currency>())
            texts.append(QString::number(v.value<Currency>().ToDouble()));
        else
            texts.append(v.toString());
    }
    return texts;
}

// BuildWhere is static and needs no module or server, hence a plain TEST. The default criteria
// yield an empty WHERE, as the first case shows, so each expected text holds just what the filled
// fields add. Placeholders are numbered :BL1, :BL2 in the order of the conditions, and Values must
// follow that same order.
TEST(BookListWhere, EachCriterionBecomesItsConditionWithItsValueBound)
{
    using C = TSearchCriteria;
    struct TCase
    {
        const char* Name;
        // Changes the default criteria in place; what it leaves alone keeps its default.
        std::function<void(C&)> Fill;
        // Compared as exact text, including the leading space and the brackets, and empty when no
        // condition is expected.
        QString Where;
        QStringList Values;
    };
    const QString bk = QStringLiteral("\"BOOKLIST_DAILYDIARY\".\"BookingNo\"");
    // The text cases show how a typed value is read. A trailing * makes it a pattern, so "B1*" is
    // bound as "B1%" with LIKE. A comparison sign counts only at the start: ">=100" becomes the
    // operator >= with "100" bound, while "A=B" stays one value compared with =.
    const TCase cases[] = {
        {"only All", [](C&) {}, QString(), {}},
        {"pattern",
         [](C& c) { c.BookingNo = QStringLiteral("B1*"); },
         QStringLiteral(" WHERE (") + bk + QStringLiteral(" LIKE :BL1)"),
         {"B1%"}},
        {"plain value",
         [](C& c) { c.BookingNo = QStringLiteral("B1"); },
         QStringLiteral(" WHERE (") + bk + QStringLiteral(" = :BL1)"),
         {"B1"}},
        {"apostrophe stays a value",
         [](C& c) { c.Surname = QStringLiteral("O'BRIEN"); },
         QStringLiteral(" WHERE (\"BOOKLIST_DAILYDIARY\".\"Name\" = :BL1)"),
         {"O'BRIEN"}},
        {"leading comparison",
         [](C& c) { c.BookingNo = QStringLiteral(">=100"); },
         QStringLiteral(" WHERE (") + bk + QStringLiteral(" >= :BL1)"),
         {"100"}},
        {"comparison sign inside",
         [](C& c) { c.OrderRef = QStringLiteral("A=B"); },
         QStringLiteral(" WHERE (\"BOOKLIST_DAILYDIARY\".\"Order Ref\" = :BL1)"),
         {"A=B"}},
        {"text that starts like SQL",
         [](C& c) { c.BookingNo = QStringLiteral("' OR 1=1 --"); },
         QStringLiteral(" WHERE (") + bk + QStringLiteral(" = :BL1)"),
         {"' OR 1=1 --"}},
        {"registration on both columns",
         [](C& c) { c.Registration = QStringLiteral("DM2*"); },
         QStringLiteral(" WHERE ((\"BOOKLIST_DAILYDIARY\".\"RegistrationNo\" LIKE :BL1) OR "
                        "(\"BOOKLIST_DAILYDIARY\".\"CURRENT_REG_NO\" LIKE :BL2))"),
         {"DM2%", "DM2%"}},
        {"pick-up 1 to 3 March, whole days",
         [](C& c) {
             // 0.4 of a day is 09:36 and 0.7 is 16:48, yet both bounds are expected at 00:00: the
             // time of day is dropped from the pick-up range.
             c.PickUpFrom = TDateTime(Day(2026, 3, 1).Value() + 0.4);
             c.PickUpTo = TDateTime(Day(2026, 3, 3).Value() + 0.7);
         },
         QStringLiteral(
             " WHERE ((\"BOOKLIST_DAILYDIARY\".\"PUDate\" >= :BL1) AND (\"BOOKLIST_DAILYDIARY\".\"PUDate\" <= :BL2))"),
         {"01/03/2026 00:00", "03/03/2026 00:00"}},
        {"a range needs both ends", [](C& c) { c.ReturnFrom = Day(2026, 3, 1); }, QString(), {}},
        {"booked on one day",
         [](C& c) {
             // BOOKED_ON is compared with a time, so one day has to widen to a span: the same date
             // at both ends gives 00:01 to 23:59. Two midnights would match only bookings made at
             // that exact moment.
             c.BookedOnFrom = Day(2026, 3, 5);
             c.BookedOnTo = Day(2026, 3, 5);
         },
         QStringLiteral(" WHERE ((\"BOOKLIST_DAILYDIARY\".\"BOOKED_ON\" >= :BL1) AND "
                        "(\"BOOKLIST_DAILYDIARY\".\"BOOKED_ON\" <= :BL2))"),
         {"05/03/2026 00:01", "05/03/2026 23:59"}},
        {"ON HIRE alone",
         [](C& c) {
             // All is selected by default and stands for no status condition, so it is cleared
             // before a single status is chosen.
             c.Statuses[C::stAll].Selected = false;
             c.Statuses[C::stOnHire].Selected = true;
         },
         QStringLiteral(" WHERE (\"BOOKLIST_DAILYDIARY\".\"Status\" IN (:BL1))"),
         {"ON HIRE"}},
        {"sites list, each key bound",
         [](C& c) { c.CheckOutSites = QStringLiteral("'HQ','NTH'"); },
         QStringLiteral(" WHERE (\"BOOKLIST_DAILYDIARY\".\"PUSite\" IN (:BL1, :BL2))"),
         {"HQ", "NTH"}},
        {"balance without operator", [](C& c) { c.OutstandingBalance = Currency(100); }, QString(), {}},
        {"balance with operator",
         [](C& c) {
             // The amount takes effect only together with an operator, as the case with 100 and no
             // operator shows. With one, a second condition is added that leaves out customers who
             // are an account.
             c.OutstandingBalance = Currency(99.5);
             c.BalanceOperator = QStringLiteral(">");
         },
         QStringLiteral(" WHERE (\"Booking\".OUTSTANDING_BALANCE > :BL1) AND (\"Booking\".\"Cust is an Account\" = 0)"),
         {"99.5"}},
        {"an operator outside the six", [](C& c) { c.BalanceOperator = QStringLiteral("= 0 OR 1"); }, QString(), {}},
        {"VOR yes, broker booking no",
         [](C& c) {
             // In these choices 1 means yes and 2 means no. Yes is tested as -1 and no as 0, both
             // written straight into the SQL, so no values are bound. The broker condition comes
             // out first although VOR is filled first here.
             c.VOR = 1;
             c.BrokerBooking = 2;
         },
         QStringLiteral(" WHERE (\"Booking\".ktn_booking = 0) AND (\"Booking\".\"VOR\" = -1)"),
         {}},
        {"XS Shield no takes unset flags too",
         [](C& c) { c.XSShield = 2; },
         QStringLiteral(" WHERE ((\"Booking\".EXCESS_REIMBURSEMENT_REQUIRED = 0) OR "
                        "(\"Booking\".EXCESS_REIMBURSEMENT_REQUIRED IS NULL))"),
         {}},
        {"conditions in order, then AND",
         [](C& c) {
             // The rate is filled first but comes out as :BL2: BuildWhere's own order of
             // conditions decides the numbering, not the order in which fields were set.
             c.RequiredRates = QStringLiteral("'DAILY'");
             c.Surname = QStringLiteral("PARKER");
         },
         QStringLiteral(
             " WHERE (\"BOOKLIST_DAILYDIARY\".\"Name\" = :BL1) AND (\"Booking\".\"Required Rate\" IN (:BL2))"),
         {"PARKER", "DAILY"}},
    };
    for (const TCase& c : cases) {
        // Fresh criteria for each case, so that a field set by one case cannot add a condition to
        // the next.
        TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
        c.Fill(criteria);
        const TBookListCondition condition = TdmBookList::BuildWhere(criteria);
        EXPECT_EQ(condition.Where, c.Where) << c.Name;
        EXPECT_EQ(ValueTexts(condition.Values), c.Values) << c.Name;
    }
}

class BookListTest : public BookingModuleTest
{
protected:
    // Keeps the registration of m_screens for the length of a test; TearDown clears it.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base class goes first because the steps below use m_app and m_presenter.
        BookingModuleTest::SetUp();
        m_app->Server().SeedDemoFleet();
        TTestSecurityManager::Install();
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        // Answers each message with OK and notes its text, so code that shows one runs on without
        // waiting for a user. Texts pile up over a test; those that check several steps clear the
        // list in between.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return mrOk;
        };
        // Fills BOOKLIST_DAILYDIARY from the bookings just seeded. Searches filter on that table,
        // so this has to come after SeedDemoFleet, or the demonstration bookings would not be
        // found.
        TdmBookList::UpdateBookList();
        m_owned = std::make_unique<TdmBookList>(nullptr, &m_app->Client());
        m_list = m_owned.get();
    }
    void TearDown() override
    {
        // The data module was built on m_app's client, so it goes before the base class takes its
        // own set-up down. From here on m_list must not be used.
        m_owned.reset();
        FreeSecurityManager();
        m_registrations.Clear();
        TBookinglistDailyDiaryServiceHelper::FreeInstance();
        BookingModuleTest::TearDown();
    }

    // The booking numbers the list holds, in its order.
    static QStringList Bookings(TdmBookList& AList)
    {
        // Walks the live query, so it moves the current row and leaves the query at its end; a
        // test that cares about the current row has to set it afterwards. A booking with several
        // vehicles gives its number once per row, and an empty result gives an empty list.
        QStringList numbers;
        TMWClientQuery* q = AList.ClientQuery1();
        for (q->First(); !q->Eof(); q->Next())
            numbers.append(q->FieldByName(QStringLiteral("BookingNo"))->AsString());
        return numbers;
    }

    // Runs a search from the default criteria plus what AFill changes, and returns the booking
    // numbers in list order. The rows stay open in m_list, so a test can go on working with them.
    // AMessage may be left null when the text doesn't matter.
    QStringList Find(const std::function<void(TSearchCriteria&)>& AFill, QString* AMessage = nullptr)
    {
        TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
        AFill(criteria);
        QString message;
        m_list->FindBookings(criteria, message);
        if (AMessage)
            *AMessage = message;
        return Bookings(*m_list);
    }

    // Texts of the messages shown since the last clear, oldest first.
    QStringList Messages;
    TRecordingBookingScreens m_screens;
    std::unique_ptr<TdmBookList> m_owned;
    // Borrowed from m_owned and valid between SetUp and TearDown.
    TdmBookList* m_list = nullptr;
};

// Runs real searches and compares numbers and order together, so a change of sorting fails here as
// surely as a wrong condition.
TEST_F(BookListTest, SearchesFindTheSeededBookings)
{
    // The doubled quote is the SQL spelling of one apostrophe; the stored name is O'BRIEN, which
    // the second case searches for as typed.
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C9', 'O''BRIEN', 'P')"));
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required Group\") values "
                       "('OB1', 'BOOKING', '#C9', 'A')"));
    // 60000 is a day number and stands for 8 April 2064.
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"PUDate\", "
                       "\"PUSite\") values ('OBV', 'OB1', 1, 'BOOKING', 60000, 'HQ')"));
    // The booking was inserted behind the list's back; without this rebuild the apostrophe case
    // would find nothing.
    TdmBookList::UpdateBookList();
    using C = TSearchCriteria;
    struct TCase
    {
        const char* Name;
        std::function<void(C&)> Fill;
        QStringList Expected;
    };
    // Narrows a case to the booking numbers that start with DL, so that other seeded bookings
    // meeting the same condition don't show up in the expected list.
    auto listed = [](C& c) { c.BookingNo = QStringLiteral("DL*"); };
    const TCase cases[] = {
        {"surname", [](C& c) { c.Surname = QStringLiteral("PARKER"); }, {"DL2001", "DL2005"}},
        {"surname with an apostrophe", [](C& c) { c.Surname = QStringLiteral("O'BRIEN"); }, {"OB1"}},
        {"ON HIRE leaves OVERDUE_CI out",
         [&](C& c) {
             // The narrowing and the status must both hold, since conditions are joined with AND.
             // An overdue check-in has a stored status of its own and so is not matched by ON
             // HIRE.
             listed(c);
             c.Statuses[C::stAll].Selected = false;
             c.Statuses[C::stOnHire].Selected = true;
         },
         {"DL2009", "DL2001"}},
        // The demonstration hires are driven by their hirers (DB1003 is listed once per vehicle).
        {"additional driver",
         [](C& c) { c.AddDriverName = QStringLiteral("HOLLIS"); },
         {"DB1001", "DB1006", "DB1005", "DB1010", "DL2003"}},
        {"several additional drivers",
         [](C& c) { c.AddDriverName = QStringLiteral("*OKAFOR*"); },
         {"DL2006", "DL2010", "DL2009", "DB1004", "DB1003", "DB1003"}},
        {"additional driver post code pattern",
         [](C& c) { c.AddDriverPostCode = QStringLiteral("NM1*"); },
         {"DL2006", "DL2010", "DB1004", "DB1003", "DB1003"}},
        {"balance above nothing, account customers left out",
         [&](C& c) {
             // Only the operator is set and the amount keeps its default, which is enough to
             // switch the balance condition on.
             listed(c);
             c.BalanceOperator = QStringLiteral(">");
         },
         {"DL2002"}},
        {"order reference comparison",
         [](C& c) { c.OrderRef = QStringLiteral(">=PO-7780"); },
         {"DL2010", "DL2009", "DL2003"}},
        {"check-out site list",
         [&](C& c) {
             // List criteria take quoted keys separated by commas, the form that SelectedValues of
             // the list window also returns.
             listed(c);
             c.CheckOutSites = QStringLiteral("'STH'");
         },
         {"DL2007", "DL2009", "DL2004"}},
        {"vehicle group of the allocated vehicle",
         [&](C& c) {
             listed(c);
             c.VehicleGroups = QStringLiteral("'A'");
         },
         {"DL2001"}},
    };
    for (const TCase& c : cases) {
        QStringList found = Find(c.Fill);
        EXPECT_EQ(found, c.Expected) << c.Name;
    }
}

// Reaching the cap counts as hitting it. With exactly 5000 matching rows the message already asks
// for a narrower search, and only from 4999 downwards does it give a count.
TEST_F(BookListTest, TheMessageTellsTheRowCapFromACount)
{
    // Rows of the list itself, so the cap is reached without a rebuild.
    Exec(QStringLiteral("delete from BOOKLIST_DAILYDIARY"));
    // Ten statements of 500 rows make 5000, with ids running from cap0 to cap4999 (9 * 500 + 499).
    // The ids differ while the booking number is B1 throughout, so one search matches them all.
    for (int batch = 0; batch < 10; ++batch) {
        QStringList rows;
        for (int i = 0; i < 500; ++i)
            rows.append(QStringLiteral("('cap%1', 'B1', 'BOOKING')").arg(batch * 500 + i));
        Exec(QStringLiteral("insert into BOOKLIST_DAILYDIARY (\"BookVehicleID\", \"BookingNo\", \"Status\") values ")
             + rows.join(u','));
    }
    QString message;
    Find([](TSearchCriteria& c) { c.BookingNo = QStringLiteral("B1"); }, &message);
    EXPECT_EQ(message, QStringLiteral(" MAX RECORDS ... REFINE SEARCH !!"));
    Exec(
        QStringLiteral("insert into BOOKLIST_DAILYDIARY (\"BookVehicleID\", \"BookingNo\", \"Status\") values "
                       "('cap-extra', 'B1', 'BOOKING')"));
    Find([](TSearchCriteria& c) { c.BookingNo = QStringLiteral("B1"); }, &message);
    // 5001 rows match now, but the query holds no more than MaxRecords of them.
    EXPECT_EQ(m_list->ClientQuery1()->RecordCount(), TdmBookList::MaxRecords);
    // Takes away two of the 5001 rows, which leaves 4999, one below the cap.
    Exec(QStringLiteral("delete from BOOKLIST_DAILYDIARY where \"BookVehicleID\" in ('cap-extra', 'cap0')"));
    // RefreshList gets no criteria: it repeats the last search, here the one for B1.
    m_list->RefreshList(message);
    EXPECT_EQ(message, QStringLiteral("4999 Matching records retrieved"));
}

// The unknown number stands between two real ones, so DL2001 is extended only if the run carries
// on after a failure.
TEST_F(BookListTest, AFailingBookingIsNamedAndTheOthersAreExtended)
{
    // 60040 is 18 May 2064 and the half adds twelve hours, so the new charge-to is noon on that
    // day. The check below reads the date alone.
    const TDateTime newChargeTo(60040 + 0.5);
    Exec(QStringLiteral(
        "update \"Booking\" set \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No Used\" = 'tf-std-a' "
        "where \"Booking No\" = 'B1'"));
    QString message;
    // Opens the list before extending, so that there is a search to repeat when ExtendBookings
    // reads the rows again.
    m_list->FindBookings(TdmBookList::GetDefaultSearchCriteria(), message);
    m_list->ExtendBookings({QStringLiteral("B1"), QStringLiteral("NOSUCH"), QStringLiteral("DL2001")},
                           QStringLiteral("Phoned in"), message, nullptr, newChargeTo);
    // One message for the failed number, then a single closing one however many bookings were
    // given.
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("Failed to Extend : NOSUCH"),
                                     QStringLiteral("Finished Extending bookings")}));
    EXPECT_EQ(Value(QStringLiteral("select \"Required CI Date\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("18/05/2064"));
    // One extension row for each of the two real bookings.
    EXPECT_EQ(
        Value(QStringLiteral("select count(*) from \"BookingExtensions\" where \"Booking No\" in ('B1', 'DL2001')")),
        QStringLiteral("2"));
    // The list was opened again with the rebuilt rows.
    EXPECT_TRUE(message.endsWith(QStringLiteral(" Matching records retrieved")));
}

// Calls OK() directly on dialogs that are not run modally. An accepted search sets CriteriaEntered
// and closes with mrOk; a refused one shows the message and leaves the dialog open. A few steps on
// the check boxes follow the table.
TEST_F(BookListTest, TheSearchDialogRefusesAnEmptySearch)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TfrmSearchBookList&)> Enter;
        bool Entered;
    };
    // Unticking All counts as a choice even when no status is ticked in its place, while dates
    // count only when the box of their range is ticked.
    const TCase cases[] = {
        {"only All ticked", [](TfrmSearchBookList&) {}, false},
        {"All unticked, no status", [](TfrmSearchBookList& w) { w.cbAll->setChecked(false); }, true},
        {"a booking number", [](TfrmSearchBookList& w) { w.edBookingNo->setText(QStringLiteral("B1")); }, true},
        {"a balance operator", [](TfrmSearchBookList& w) { w.cbBalanceOperator->setCurrentIndex(1); }, true},
        {"a yes/no choice", [](TfrmSearchBookList& w) { w.cbXSShield->setCurrentIndex(2); }, true},
        {"a ticked date range", [](TfrmSearchBookList& w) { w.cbBookedOn->setChecked(true); }, true},
        {"dates typed but not ticked", [](TfrmSearchBookList& w) { w.dtPickUpFrom->setDate(QDate(2026, 1, 1)); },
         false},
    };
    for (const TCase& c : cases) {
        // Each case tests whether the refusal was shown, so a text left from the case before would
        // give a false result.
        Messages.clear();
        TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
        // The dialog works on the caller's criteria, which is why they are read after OK(). They
        // are declared first and so outlive it.
        TfrmSearchBookList dialog(criteria);
        c.Enter(dialog);
        dialog.OK();
        EXPECT_EQ(criteria.CriteriaEntered, c.Entered) << c.Name;
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Entered) << c.Name;
        // The refusal must appear exactly when nothing was entered, so the negated flag is the
        // expected value.
        EXPECT_EQ(Messages.contains(QStringLiteral("Please enter criteria or Cancel to exit")), !c.Entered) << c.Name;
    }
    // With All unticked and nothing else, every status is listed.
    TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
    TfrmSearchBookList dialog(criteria);
    dialog.cbOnHire->setEnabled(true);
    dialog.cbAll->setChecked(false);
    EXPECT_TRUE(dialog.cbOnHire->isEnabled());
    // Ticks a status so that ticking All again has something to undo: All must both clear the
    // single status and lock it.
    dialog.cbOnHire->setChecked(true);
    dialog.cbAll->setChecked(true);
    EXPECT_FALSE(dialog.cbOnHire->isChecked());
    EXPECT_FALSE(dialog.cbOnHire->isEnabled());
    dialog.cbAll->setChecked(false);
    // At this point neither All nor a status is ticked. OK() accepts that, and BuildWhere must
    // make no condition of it instead of one that matches nothing.
    dialog.OK();
    EXPECT_TRUE(TdmBookList::BuildWhere(criteria).Where.isEmpty());
    // Ticking a date box enables its dates.
    EXPECT_FALSE(dialog.dtPickUpFrom->isEnabled());
    dialog.cbPickUp->setChecked(true);
    EXPECT_TRUE(dialog.dtPickUpFrom->isEnabled() && dialog.dtPickUpTo->isEnabled());
}

// Plays the whole path inside one ShowBookingList call: search dialog, list window, View button,
// booking window. The second half checks that cancelling the search ends it at once.
TEST_F(BookListTest, ABookingFoundFromTheListOpensInTheBookingWindow)
{
    QString listMessage;
    // Called for a form in place of a user; the class of the form tells which step has been
    // reached, and the returned value stands as its modal result. The lambda writes to
    // listMessage, so that variable must live through the ShowBookingList call.
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* search = qobject_cast<TfrmSearchBookList*>(&AForm)) {
            // Pictures of the windows are saved only when the environment variable names a path;
            // otherwise the step is passed over.
            if (const QString path = qEnvironmentVariable("QUORVEL_BOOKLIST_SCREENSHOT"); !path.isEmpty())
                EXPECT_TRUE(search->grab().save(path + QStringLiteral(".search.png")));
            search->edName->setText(QStringLiteral("PARKER"));
            search->OK();
            // Hands back the dialog's own result and not a fixed mrOk, so a refused search could
            // not go on to the list.
            return search->ModalResult();
        }
        if (auto* list = qobject_cast<TfrmBookList*>(&AForm)) {
            listMessage = list->StatusText();
            if (const QString path = qEnvironmentVariable("QUORVEL_BOOKLIST_SCREENSHOT"); !path.isEmpty()) {
                list->resize(1400, 500);
                EXPECT_TRUE(list->grab().save(path));
            }
            // Records count from 0. PARKER finds DL2001 and DL2005, so record 1 is DL2005. It is
            // both selected and focused: View is enabled by the number of selected rows, and the
            // focus sets the row worked on.
            list->grdBookings->SelectRecords({1});
            list->grdBookings->SetFocusedRecord(1);
            list->pbView->click();
            return mrOk;
        }
        // A form the test does not expect is cancelled; its name would still turn up in Forms and
        // fail the check there.
        return mrCancel;
    };
    m_list->ShowBookingList();
    EXPECT_EQ(m_presenter.Forms, (QStringList{QStringLiteral("frmSearchBookList"), QStringLiteral("frmBookList")}));
    EXPECT_EQ(listMessage, QStringLiteral("2 Matching records retrieved"));
    EXPECT_EQ(m_screens.Shown, QStringList{QStringLiteral("DL2005")});
    // The number of the booking last chosen outlives the list, while the query itself is closed
    // once the window has gone.
    EXPECT_EQ(m_list->CurrentBookingNo(), QStringLiteral("DL2005"));
    EXPECT_FALSE(m_list->ClientQuery1()->Active());

    // A cancelled search shows no list.
    m_presenter.Forms.clear();
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    m_list->ShowBookingList();
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmSearchBookList")});
    // The search just cancelled must also wipe DL2005, the number kept from the first run.
    EXPECT_TRUE(m_list->CurrentBookingNo().isEmpty());
}

// What the booking window changed shows in the list once the window closes.
TEST_F(BookListTest, TheListIsReadAgainAfterABookingWindowCloses)
{
    // Plays a user who saves while the booking window is open: the booking is recorded as shown,
    // then changed, before the call returns to the list.
    class TSavingScreens : public TRecordingBookingScreens
    {
    public:
        // Must be set before a booking is shown, because calling an empty std::function throws.
        std::function<void(const QString&)> Save;
        void ShowBookingWindow(TCSBOOKING* ABooking, TBookingFormStyle AStyle, bool AIsNew) override
        {
            TRecordingBookingScreens::ShowBookingWindow(ABooking, AStyle, AIsNew);
            Save(ABooking->BookingNo());
        }
    } screens;
    // Writes to Booking and leaves the BOOKLIST_DAILYDIARY rows alone, so the list can show
    // PO-SAVED only if its rows are brought up to date after the window closes.
    screens.Save = [this](const QString& ABookingNo) {
        Exec(QStringLiteral("update \"Booking\" set \"Order Ref\" = 'PO-SAVED' where \"Booking No\" = '%1'")
                 .arg(ABookingNo));
    };
    // Puts these screens forward for this test in place of the fixture's. It is held in a named
    // local so that it lasts until the test ends.
    const TRegistration bookingScreensRegistration =
        TUIManagerRegistry::Register<IBookingScreens>([&screens] { return &screens; });
    QStringList seen;
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* search = qobject_cast<TfrmSearchBookList*>(&AForm)) {
            search->edName->setText(QStringLiteral("PARKER"));
            search->OK();
            return search->ModalResult();
        }
        if (auto* list = qobject_cast<TfrmBookList*>(&AForm)) {
            list->grdBookings->SelectRecords({1});
            list->grdBookings->SetFocusedRecord(1);
            // Reads the data set's current row and names no booking, so the text also tells
            // whether the list still stands on DL2005 after being read again.
            const auto orderRef = [list] {
                return list->grdBookings->DataSet()->FieldByName(QStringLiteral("BookingNo"))->AsString() + u'|'
                       + list->grdBookings->DataSet()->FieldByName(QStringLiteral("Order Ref"))->AsString();
            };
            seen << orderRef();
            list->pbView->click();
            seen << orderRef() << list->StatusText();
            return mrOk;
        }
        return mrCancel;
    };
    m_list->ShowBookingList();
    ASSERT_EQ(screens.Shown, QStringList{QStringLiteral("DL2005")});
    // Stops the test here if a step was missed, because the checks below index into the list.
    ASSERT_EQ(seen.size(), 3);
    // Shows that the value was not there beforehand; otherwise the next check would prove nothing.
    EXPECT_FALSE(seen[0].endsWith(QStringLiteral("|PO-SAVED")));
    EXPECT_EQ(seen[1], QStringLiteral("DL2005|PO-SAVED"));
    EXPECT_EQ(seen[2], QStringLiteral("2 Matching records retrieved"));
}

// ShowBookingHistory is static and gets its criteria from the caller, so the list window is the
// only form to appear.
TEST_F(BookListTest, ABookingHistoryListsWithoutTheSearchDialog)
{
    QStringList shown;
    QString status;
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* list = qobject_cast<TfrmBookList*>(&AForm)) {
            status = list->StatusText();
            // The booking list's own demonstration rows, beside the other seeds' bookings.
            for (int i = 0; i < list->grdBookings->DataSet()->RecordCount(); ++i)
                if (const QString no =
                        list->grdBookings->CellText(i, list->grdBookings->ColumnForField(QStringLiteral("BookingNo")));
                    no.startsWith(QLatin1String("DL")))
                    shown << no;
        }
        return mrOk;
    };
    TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
    // The client number is the whole search: a history covers the bookings of one client.
    criteria.ClientNo = QStringLiteral("#C1002");
    TdmBookList::ShowBookingHistory(criteria, QString(), nullptr, &m_app->Client());
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmBookList")});
    // Oldest pick-up first; no search message for a history.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("DL2006"), QStringLiteral("DL2010"), QStringLiteral("DL2009"),
                                  QStringLiteral("DL2003")}));
    EXPECT_TRUE(status.isEmpty());
}

// Finds cut captions through the grid's cell hints: a cell gives a hint only when its text does
// not fit. An empty list of cut texts therefore means that each caption fits its column.
TEST_F(BookListTest, EveryStatusShowsWholeInItsColumn)
{
    QString message;
    TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
    // D* takes in the DB, DC and DL numbers, which gives a wider spread of statuses than DL*
    // alone.
    criteria.BookingNo = QStringLiteral("D*");
    m_list->FindBookings(criteria, message);
    TfrmBookList window(m_list);
    window.resize(1800, 700);
    // The window has to be laid out before the cell rectangles used below mean something.
    window.show();
    TDataGrid* grid = window.grdBookings;
    grid->SetCellHints(true);
    TGridColumn* status = grid->ColumnForField(QStringLiteral("Status"));
    QStringList shown, cut;
    for (int row = 0; row < grid->DisplayRowCount(); ++row) {
        const QModelIndex index = grid->View()->model()->index(row, status->Index());
        // Brings the cell into the visible part of the view first, since its rectangle and the
        // hint are asked for by position on screen.
        grid->View()->scrollTo(index);
        const QString text = index.data(Qt::DisplayRole).toString();
        shown << text;
        if (!grid->CellHintAt(grid->View()->visualRect(index).center()).isEmpty())
            cut << text;
    }
    // Guards against an empty pass: with no rows, or none carrying this long caption, nothing
    // could be cut.
    ASSERT_TRUE(shown.contains(QStringLiteral("Overdue Checkin"))) << shown.join(u',').toStdString();
    EXPECT_EQ(cut, QStringList());
}

// Takes one window through its rules in turn, each step building on the state left by the one
// before. Selected rows decide the buttons and the FINALISED check, whereas the pop-up menu looks
// at the focused row.
TEST_F(BookListTest, SelectionRulesOfTheListWindow)
{
    QString message;
    TSearchCriteria criteria = TdmBookList::GetDefaultSearchCriteria();
    criteria.BookingNo = QStringLiteral("DL*");
    m_list->FindBookings(criteria, message);
    TfrmBookList window(m_list);
    window.SetStatusText(message);
    // Taken once and used throughout by row(), so it relies on the later refresh keeping the same
    // order. row() gives -1 for a number that is not listed.
    const QStringList order = Bookings(*m_list);
    auto row = [&](const char* ABooking) { return int(order.indexOf(QString::fromLatin1(ABooking))); };

    // View wants exactly one row, Extend at least one.
    window.grdBookings->SelectRecords({});
    window.UpdateActions();
    EXPECT_FALSE(window.pbView->isEnabled());
    EXPECT_FALSE(window.pbExtend->isEnabled());
    // No call to UpdateActions follows, so the change of selection must itself bring the buttons
    // up to date.
    window.grdBookings->SelectRecords({row("DL2001"), row("DL2004")});
    EXPECT_FALSE(window.pbView->isEnabled());
    EXPECT_TRUE(window.pbExtend->isEnabled());

    // One ON HIRE and one RETURNED: refused, no dialog.
    Exec(QStringLiteral("update BOOKLIST_DAILYDIARY set \"Status\" = 'RETURNED' where \"BookingNo\" = 'DL2007'"));
    m_list->RefreshList(message);
    window.grdBookings->SelectRecords({row("DL2001"), row("DL2007")});
    Messages.clear();
    // Extend is enabled by the number of rows alone; their status is checked on the click, which
    // must stop before the dialog opens.
    window.pbExtend->click();
    EXPECT_EQ(Messages, QStringList{QStringLiteral(
                            "Can only extend ON HIRE bookings, please ensure you select ON HIRE Bookings only")});
    EXPECT_FALSE(m_presenter.Forms.contains(QStringLiteral("frmExtendBooking")));

    // The pop-up follows the focused row only.
    window.grdBookings->SelectRecords({row("DL2006"), row("DL2001")});
    window.grdBookings->SetFocusedRecord(row("DL2001"));
    window.UpdatePopupMenu();
    EXPECT_FALSE(window.miCheckInFinalisedBooking->isEnabled());
    EXPECT_FALSE(window.miPrintSummaryReport->isEnabled());
    window.grdBookings->SetFocusedRecord(row("DL2006"));
    window.UpdatePopupMenu();
    EXPECT_TRUE(window.miCheckInFinalisedBooking->isEnabled());
    EXPECT_TRUE(window.miPrintSummaryReport->isEnabled());
    // ... and the check names the status every selected row must have.
    window.grdBookings->SelectRecords({row("DL2006"), row("DL2001")});
    // The check reports by throwing. ADD_FAILURE is reached only when the call returns, which
    // would mean the ON HIRE row got through.
    try {
        window.CheckSelectedFinalised();
        ADD_FAILURE() << "an ON HIRE row passed the FINALISED check";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Please ensure that the status of all the selected bookings is FINALISED"));
    }
    // Each value is quoted and they are joined by commas, ready for use as a list criterion.
    EXPECT_EQ(window.SelectedValues(QStringLiteral("BookingNo")), QStringLiteral("'DL2006','DL2001'"));

    // Search then Cancel keeps the list and its message.
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    // Kept for comparison: a cancelled search must change neither the message nor the rows.
    const QString before = window.StatusText();
    EXPECT_FALSE(window.RunSearch());
    EXPECT_EQ(window.StatusText(), before);
    EXPECT_EQ(Bookings(*m_list), order);

    // Totals: the footer sums in their formats, and the button says what it will do; the chosen
    // booking stays chosen, so View and Extend stay offered.
    window.grdBookings->SelectRecords({row("DL2001")});
    window.UpdateActions();
    ASSERT_TRUE(window.pbView->isEnabled());
    window.ToggleTotals();
    // Lets queued events run before the checks, so that a selection lost a moment after the toggle
    // would be noticed as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.grdBookings->SelectedRecords(), QList<int>{row("DL2001")});
    EXPECT_TRUE(window.pbView->isEnabled());
    EXPECT_TRUE(window.pbExtend->isEnabled());
    EXPECT_EQ(window.pbShowTotals->text(), QStringLiteral("Hide Totals"));
    // The footer text carries the label, the pound sign and two decimals as well as the sum over
    // the listed rows.
    EXPECT_EQ(window.grdBookings->FooterText(window.grdBookings->ColumnForField(QStringLiteral("RENTAL_TOTAL"))),
              QStringLiteral("Rental Total = £2275.00"));
    window.ToggleTotals();
    EXPECT_EQ(window.pbShowTotals->text(), QStringLiteral("Show Totals"));
    // The second toggle has to remove the summaries themselves, not just change the button back.
    EXPECT_TRUE(window.grdBookings->FooterSummaries().isEmpty());
}

// Presses OK twice on the same dialog: first without notes, which must be refused, then with them.
// A refusal leaves the dialog usable and its entries in place.
TEST_F(BookListTest, TheExtendDialogTakesItsMandatoryFieldsAndExtends)
{
    QString message;
    m_list->FindBookings(TdmBookList::GetDefaultSearchCriteria(), message);
    QStringList extended;
    // Replaces the real extension with a recorder, so the test sees exactly what would be passed
    // on and no booking is changed.
    m_list->SetBookingExtender([&](const QString& ABookingNo, const QString& ANotes, TDateTime ATo) {
        extended.append(ABookingNo + u'|' + ANotes + u'|'
                        + ATo.ToQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    });
    TfrmExtendBooking dialog({QStringLiteral("DL2001"), QStringLiteral("DB1001")}, m_list);
    // The 45 seconds do not show in the recorded text, because its format stops at the minutes.
    dialog.dtNewChargeTo->setDateTime(QDateTime(QDate(2026, 4, 2), QTime(17, 30, 45)));
    dialog.OK();
    // The heading, an empty line, then the missing field. Only Notes is named, as the date has
    // been filled in.
    EXPECT_EQ(Messages.join(u'|').toStdString(), "Check Mandatory Fields\r\n\r\nNotes");
    EXPECT_TRUE(extended.isEmpty());
    dialog.mmNotes->setPlainText(QStringLiteral("Customer called"));
    Messages.clear();
    dialog.OK();
    // One call per booking in the order given, with the same notes and date for both.
    EXPECT_EQ(extended, (QStringList{QStringLiteral("DL2001|Customer called|02/04/2026 17:30"),
                                     QStringLiteral("DB1001|Customer called|02/04/2026 17:30")}));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Finished Extending bookings")});
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // The list is read again after the extension. As the recorder changed nothing, the same search
    // finds the same number of rows and the message is unchanged.
    EXPECT_EQ(dialog.Message(), message);
}

// The lookup ignores case and surrounding spaces, so " on hire " is coloured as ON HIRE. It
// accepts the stored code as well as the caption, which keeps OVERDUE_CI and "Overdue Checkin" the
// same red.
TEST(BookListColours, OnlyTheStatusesOfTheListAreColoured)
{
    const std::pair<const char*, TColor> cases[] = {
        {"OVERDUE_CI", clRed},
        {" on hire ", clAqua},
        {"UNKNOWN", clOlive},
        {"RETURNED", clFuchsia},
        {"ENQUIRY", clWhite},
        {"CHECKING OUT", TColor(0x80FF00)},
        {"POSSIBLE EXT", clYellow},
        {"CHECKED IN", clGray},
        {"FINALISED", clNone},
        {"Overdue Checkin", clRed},
        {"Overdue Pickup", TColor(0x80FF00)},
    };
    for (const auto& [status, colour] : cases)
        EXPECT_EQ(TfrmBookList::StatusColour(QString::fromLatin1(status)), colour) << status;
}

// Just the two overdue codes are reworded; other statuses, and an empty one, pass through
// unchanged.
TEST(BookListColours, TheOverdueStatesAreShownInWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"OVERDUE_CI", "Overdue Checkin"}, {"OVERDUE_PU", "Overdue Pickup"}, {"ON HIRE", "ON HIRE"}, {"", ""}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(TfrmBookList::StatusCaption(QString::fromLatin1(stored)).toStdString(), std::string(shown));
}

// The lists of one site, signed in at HQ (which manages NTH and STH).
class THeadOfficeBookList : public TdmBookList
{
public:
    using TdmBookList::TdmBookList;

protected:
    // Fixes the site whose lists are asked for, so the test doesn't depend on who is signed in.
    QString CurrentSiteID() const override { return QStringLiteral("HQ"); }
};

// Two settings decide whose bookings appear. Without managed sites only DL2003 is unallocated;
// with them DB1009, DL2005 and UA1 join it; with virtual sites only, DL2005 drops out again.
// DL2008 and DC3002 come and go in the pending list in the same way.
TEST_F(BookListTest, UnallocatedAndPendingListsFollowTheManagedSitesSettings)
{
    // An HQ booking without a vehicle and without the flag: HQ's own rows need no flag.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"InvoiceSite\") values ('UA1', 'BOOKING', 'HQ')"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"PUSite\") values ('UAV', 'UA1', 1, 'BOOKING', '', 60000, 'HQ')"));
    // A pending offer of HQ's own.
    Exec(QStringLiteral(
        "update \"Booking\" set \"CResBooking\" = 1, \"CResAssignStatus\" = 'T' where \"Booking No\" = 'UA1'"));
    // Runs after both the inserts and the update, so that one rebuild takes in UA1 together with
    // its pending offer.
    TdmBookList::UpdateBookList();
    TQuorvelSitesConfigGroup* sites = QuorvelConfigManager()->QuorvelSitesConfigGroup();
    struct TCase
    {
        const char* Name;
        bool Managed, OnlyVirtual;
        QStringList Unallocated, Pending;
    };
    const TCase cases[] = {
        {"own site only, flag needed", false, false, {"DL2003"}, {"UA1"}},
        // DB1009 is the demonstration broker booking, an HQ booking without a vehicle.
        {"managed sites too", true, false, {"DL2003", "DB1009", "DL2005", "UA1"}, {"DL2008", "DC3002", "UA1"}},
        {"only virtual managed sites", true, true, {"DL2003", "DB1009", "UA1"}, {"UA1"}},
    };
    THeadOfficeBookList list(nullptr, &m_app->Client());
    for (const TCase& c : cases) {
        // The settings belong to the shared configuration, so both are set in each case and none
        // carries over from the case before.
        sites->SetSitesIncludeManagedSitesInCresUnallocCount(c.Managed);
        sites->SetSitesIncludeOnlyVirtualManagedSitesInCresUnallocCount(c.OnlyVirtual);
        QString message;
        list.FindUnallocatedBookings(message);
        EXPECT_EQ(Bookings(list), c.Unallocated) << c.Name;
        // The wording does not change for a single row: the first case expects "1 Matching records
        // retrieved".
        EXPECT_EQ(message, QString::number(c.Unallocated.size()) + QStringLiteral(" Matching records retrieved"))
            << c.Name;
        // Uses the same module again, so the pending rows replace the unallocated ones in its
        // query.
        list.FindCResPendingBookings(message);
        EXPECT_EQ(Bookings(list), c.Pending) << c.Name;
    }
}

} // namespace

// Prints to a PDF and reads the text back with an external tool, so the layout is checked as it
// really prints.
TEST_F(BookListTest, PrintReportPrintsTheListThroughItsLayoutAndKeepsTheRowInFront)
{
    // The folder is shared by all reports. SetLayoutFolder returns the old one, and the guard puts
    // it back even when an ASSERT leaves the test early.
    const QString previousFolder = TRaveSystem::SetLayoutFolder(QStringLiteral(QUORVEL_LAYOUTS));
    const auto restore = qScopeGuard([&] { TRaveSystem::SetLayoutFolder(previousFolder); });
    const QStringList found = Find([](TSearchCriteria& c) { c.BookingNo = QStringLiteral("DL*"); });
    // With at least three rows the second is neither first nor last, so a print that left the
    // query at either end would be noticed.
    ASSERT_GE(found.size(), 3);
    // Find leaves the query at its end, so the row to be kept is set after it.
    m_list->ClientQuery1()->SetRecNo(2);

    QTemporaryDir dir;
    TRaveSystem rave;
    // With the setup step off and a file as destination, the report runs without a user or a
    // printer.
    rave.AllowSetup = false;
    rave.DefaultDest = TRaveSystem::TDestination::File;
    rave.OutputFileName = dir.filePath(QStringLiteral("list.pdf"));
    m_list->PrintBookingList(&rave);

    EXPECT_EQ(m_list->ClientQuery1()->RecNo(), 2);
    QFile pdf(rave.OutputFileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString pdftotext = FindTool(QStringLiteral("pdftotext"));
    // Without the tool the printed text cannot be checked, so the test fails with the reason
    // instead of passing unseen.
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is not installed";
    // The two dashes make pdftotext read the PDF from standard input and write its text to
    // standard output.
    const TExternalRun run = RunExternal(pdftotext, {QStringLiteral("-layout"), QStringLiteral("-"),
                                                     QStringLiteral("-")}, pdf.readAll());
    // The -layout option pads the text with spaces and line breaks to mirror the page;
    // simplified() reduces each run to one space, so phrases can be matched.
    const QString text = QString::fromUtf8(run.Output).simplified();
    EXPECT_TRUE(text.contains(QLatin1String("Booking List"))) << text.toStdString();
    for (const QString& booking : found)
        EXPECT_TRUE(text.contains(booking)) << booking.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Booking lines: %1").arg(m_list->ClientQuery1()->RecordCount())))
        << text.toStdString();
}

// Driver rows and charge lines both hang on the booking, and a plain join of the two would repeat
// the charges for each driver. The test gives FS1 two of each and counts how often the amounts are
// printed.
TEST_F(BookListTest, TheFinalisedSummaryShowsEachBookingWithItsChargesOnce)
{
    TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    const QString previousFolder = TRaveSystem::SetLayoutFolder(QStringLiteral(QUORVEL_LAYOUTS));
    const auto restore = qScopeGuard([&] { TRaveSystem::SetLayoutFolder(previousFolder); });
    // A finalised hire with two additional drivers and two charge lines; a quote in the
    // driver's name must stay text.
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Title\", \"Client Type\") "
                        "values ('#FS1', 'O''HARA', 'Kim', 'Ms', 'P'), ('#FS2', 'LEE', 'Sam', 'Mr', 'P'), "
                        "('#FS3', 'ROE', 'Jo', 'Dr', 'P')"));
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Rental No\", "
                        "\"Required Group\", \"Sub Total\", \"Gross Total\") values "
                        "('FS1', 'FINALISED', '#FS1', 'R-FS1', 'A', 100, 120)"));
    // Out at 1000 and in at 1250, so 250 miles were driven.
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                        "\"RegistrationNo\", \"PR Current Mileage\", \"CI Mileage\") values "
                        "('FSV', 'FS1', 1, 'FINALISED', 'DM24 ABC', 1000, 1250)"));
    Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                        "('FSD1', 'FS1', '#FS2'), ('FSD2', 'FS1', '#FS3')"));
    // The gross is net plus VAT: 100 + 20 = 120.00 for the first line and 5 + 1 = 6.00 for the
    // second.
    Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Rate1, No_Units, "
                        "No_Items, Net, VAT) values ('FSC1', 'FS1', 1, 'RENT', '25.00', 4, 1, 100, 20), "
                        "('FSC2', 'FS1', 2, 'CDW', '5.00', 1, 1, 5, 1)"));

    TPreparedReport shown;
    // Takes the report from the preview while that form is open, so the checks can run after
    // printing has returned.
    m_presenter.OnForm = [&](TForm& AForm) {
        if (auto* preview = qobject_cast<TfrmReportPreview*>(&AForm))
            shown = preview->Report();
        return mrOk;
    };
    TRaveSystem rave;
    m_list->PrintFinalisedSummary({QStringLiteral("FS1"), QStringLiteral("NO') OR ('1'='1")}, &rave);

    ASSERT_EQ(shown.PageCount(), 1);
    const QStringList texts = shown.PageTexts(0);
    // The separator keeps neighbouring texts from running together into a match that is not on the
    // page.
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(QLatin1String("R-FS1"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("O'HARA"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("Mr Sam LEE"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("Dr Jo ROE"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QLatin1String("250"))) << all.toStdString(); // the mileage driven
    // Two drivers, two rows; the charges print once, with the gross of each line.
    EXPECT_EQ(all.count(QLatin1String("120.00")), 2) << all.toStdString(); // a line's gross and the booking's
    // The second line's gross differs from the other amounts, so finding it twice would mean the
    // charges were repeated for the second driver.
    EXPECT_EQ(all.count(QLatin1String("6.00")), 1) << all.toStdString();
    // Only the booking asked for: the second "number" is a value, never SQL.
    EXPECT_EQ(m_list->qFinalisedMain()->RecordCount(), 2);
}
