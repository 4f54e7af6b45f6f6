/*
 * Tests the list of hires due back and what a clerk decides for them: load the list, mark the
 * current row as extended or returned, then save, discard, export or print. The fixture builds the
 * data module on the test server's demo data and replaces its prompts, messages and audit writer
 * with lambdas, so a test steers the run through Answer, Typed and User and reads the outcome from
 * Messages and Audits. Marks stay in the module until Commit sends them together. Loading must
 * come before marking, since a mark applies to the row the cursor is on.
 */
#include "BookingModuleFixture.h"
#include "ExternalReader.h"
#include "BookingObjectsFixture.h"
#include "TestSecurityManager.h"
#include "TestDatabases.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmSecurityManager.h"
#include "Common/uQuorvelApplication.h"
#include "Source/booking-screens/ExtendToForm.h"
#include "Source/booking-screens/ExtensionDataMod.h"
#include "Source/booking-screens/ExtensionForm.h"
#include "Source/booking-screens/ExtensionReport.h"
#include "Source/booking-screens/ExtensionReturnReasonForm.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTimeFormat.h"

#include <QDateEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QFile>
#include <QPlainTextEdit>

// Must stand in the global namespace, where QString lives, because googletest finds PrintTo by
// argument-dependent lookup; failed comparisons then show readable text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

class ExtensionsTest : public BookingModuleTest
{
protected:
    void SetUp() override
    {
        BookingModuleTest::SetUp();
        m_app->Server().SeedDemoFleet();
        TTestSecurityManager::Install();
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            // Questions that offer a Yes button get the test's Answer; other messages are
            // acknowledged with OK and recorded in the same list.
            return ARequest.Buttons.Contains(mbYes) ? Answer : mrOk;
        };
        m_presenter.OnInput = [this](const QString&, QString& AValue) {
            AValue = Typed;
            return true;
        };
        m_dm = std::make_unique<TdmExtensions>(nullptr, &m_app->Client());
        // Read through this at the time of the call, so a test can change User between two saves;
        // an empty name stands for a cancelled password prompt.
        m_dm->PromptForUser = [this] { return User; };
        m_dm->WriteAudit = [this](const QString& AItem, const QString& AText, const QString& AMessage,
                                  const QString& ABookingNo, const QString& ATopic) {
            // Five fields in one string let a test compare a whole audit entry at once, in the
            // order item, text, message, booking number, topic.
            Audits << QStringList{AItem, AText, AMessage, ABookingNo, ATopic}.join(u'|');
        };
    }
    void TearDown() override
    {
        // The module was built on the client of m_app and its lambdas point into this fixture, so
        // it is released before the security manager and the base class clean up.
        m_dm.reset();
        FreeSecurityManager();
        BookingModuleTest::TearDown();
    }
    // ASSERT_TRUE ends only this helper, not the test that called it; the same holds for Go.
    void Load() { ASSERT_TRUE(m_dm->LoadExtensionsData(true, QString(), false, Date())); }
    // Walks the list to its end and leaves the cursor there, so a test has to call Go again before
    // it marks a row.
    QStringList Listed()
    {
        QStringList numbers;
        TkbmMemTable* list = m_dm->List();
        for (list->First(); !list->Eof(); list->Next())
            numbers << list->FieldByName(QStringLiteral("Booking No"))->AsString();
        return numbers;
    }
    void Go(const char* ABookingNo)
    {
        ASSERT_TRUE(m_dm->List()->Locate(QStringLiteral("Booking No"), QString::fromLatin1(ABookingNo)));
    }
    QString Count(const char* ATable)
    {
        return Value(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(ATable)));
    }

    std::unique_ptr<TdmExtensions> m_dm;
    QStringList Messages, Audits;
    TModalResult Answer = mrYes;
    QString Typed, User = QStringLiteral("ADMIN");
};

TEST_F(ExtensionsTest, EachBookingDueBackIsListedOnce)
{
    Load();
    // DL2009 has two additional drivers and so two rows from the server.
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("DL2009"), QStringLiteral("DL2010")}));
    Go("DL2009");
    EXPECT_EQ(m_dm->List()->FieldByName(QStringLiteral("FullName"))->AsString(), QStringLiteral("MR SAM HOLLIS"));
    EXPECT_FALSE(m_dm->Modified());
    // Cash customers too, from every site.
    ASSERT_TRUE(m_dm->LoadExtensionsData(false, QStringLiteral("All"), true, Date()));
    EXPECT_TRUE(Listed().contains(QStringLiteral("DL2002")));
}

TEST_F(ExtensionsTest, TheExtendToDialogChecksDatesOnStopAndInsurance)
{
    Load();
    Go("DL2010");
    // The days in the table count from this date, so the cases do not depend on the day the test
    // runs.
    const QDate due = m_dm->List()->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime().ToQDate();
    struct TCase
    {
        const char* Name;
        int Days;
        const char* Notes;
        bool OnStop;
        const char* Typed;
        int ExpiryDays; // relative to the due date; 0: no expiry
        bool Accepted;
        const char* Message;
        bool Audited;
    };
    // Both limits are inclusive: extending by 0 days passes and by -1 does not; with 5 days added,
    // insurance ending on day 5 passes and on day 4 does not. An entry that differs only in letter
    // case overrides the stop and is the one case that leaves an audit entry.
    const TCase cases[] = {
        {"no notes", 1, "", false, "", 0, false, "Please ensure that the Notes are entered!", false},
        {"extend to equal to from", 0, "same day", false, "", 0, true, nullptr, false},
        {"a day earlier", -1, "earlier", false, "", 0, false, "Error Extend To cannot be less than Extend From", false},
        {"on stop, wrong entry", 2, "n", true, "WRONG", 0, false,
         "This client is ON STOP and cannot be extended without an \r\noverriding password", false},
        {"on stop, other letter case", 2, "n", true, "tulvek", 0, true, nullptr, true},
        {"no insurance expiry", 30, "n", false, "", 0, true, nullptr, false},
        {"insurance ends a day before", 5, "n", false, "", 4, false,
         "The Client Insurance will expire before the completion of \r\nthis booking. Cannot continue with extension!",
         false},
        {"insurance ends on the day", 5, "n", false, "", 5, true, nullptr, false},
    };
    for (const TCase& c : cases) {
        Messages.clear();
        Audits.clear();
        Typed = QString::fromLatin1(c.Typed);
        // The stop flag and the insurance date are set in the loaded list, not on the server. The
        // flag uses -1 for yes, and a zero date means no expiry.
        m_dm->List()->Edit();
        m_dm->List()->FieldByName(QStringLiteral("ONSTOP"))->SetAsInteger(c.OnStop ? -1 : 0);
        m_dm->List()
            ->FieldByName(QStringLiteral("InsExpiry"))
            ->SetAsDateTime(c.ExpiryDays ? TDateTime::FromQDate(due.addDays(c.ExpiryDays)) : TDateTime(0));
        m_dm->List()->Post();
        TfrmExtendTo dialog(m_dm.get());
        EXPECT_EQ(dialog.dtExtendFrom->date(), due) << c.Name;
        dialog.dtExtendTo->setDate(due.addDays(c.Days));
        dialog.mmNotes->setPlainText(QString::fromLatin1(c.Notes));
        dialog.OK();
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Accepted) << c.Name;
        EXPECT_EQ(Messages, c.Message ? QStringList{QString::fromLatin1(c.Message)} : QStringList{}) << c.Name;
        EXPECT_EQ(Audits, c.Audited ? QStringList{QStringLiteral(
                              "frmExtendTo.pbOk|OnStop|On Stop Client Overridden|DL2010|Booking/Extended")}
                                    : QStringList{})
            << c.Name;
    }
}

// The override password is the server's: the window sends what was typed and takes the
// answer, so a password changed on the server holds at once and the old one no longer does.
TEST_F(ExtensionsTest, TheOnStopOverrideIsCheckedByTheServer)
{
    RunOnServer(m_app->Server(), QStringLiteral("UPDATE secret_setting SET configuration_value = 'Kestrel' "
                                                "WHERE configuration_name = 'BOOKING_ON_STOP_OVERRIDE_PASSWORD'"));
    Load();
    Go("DL2010");
    m_dm->List()->Edit();
    m_dm->List()->FieldByName(QStringLiteral("ONSTOP"))->SetAsInteger(-1);
    m_dm->List()->Post();
    // The former word is refused, the new one is accepted in lower case although it was stored
    // with a capital, and an empty entry is refused.
    const struct
    {
        const char* Typed;
        bool Accepted;
    } cases[] = {{"TULVEK", false}, {"kestrel", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Messages.clear();
        Typed = QString::fromLatin1(c.Typed);
        EXPECT_EQ(m_dm->CheckOnStop(), c.Accepted);
        EXPECT_EQ(Messages.isEmpty(), c.Accepted);
    }
}

TEST_F(ExtensionsTest, SaveStoresEachDecisionOnceInOneTransaction)
{
    Load();
    // The floor drops any time of day, so the stored date compares equal to the plain date string
    // of three days ahead.
    const TDateTime extendTo = TDateTime(std::floor(Date().Value()) + 3);
    Go("DL2009");
    m_dm->MarkExtend(extendTo, QStringLiteral("Customer phoned"));
    Go("DL2010");
    m_dm->MarkReturn(QStringLiteral("Collect tomorrow"));
    // Read before the save, because a return must leave this date alone and one of the last checks
    // compares against it.
    const QString returnDate =
        Value(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'DL2010'"));

    // A cancelled password prompt stores nothing and keeps the decisions.
    User.clear();
    EXPECT_FALSE(m_dm->Commit());
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Password not recognised")});
    EXPECT_EQ(Count("\"BookingExtensions\""), QStringLiteral("0"));
    EXPECT_TRUE(m_dm->Modified());

    // A save the server refuses is shown; nothing of it stays.
    User = QStringLiteral("ADMIN");
    Messages.clear();
    // The note's key is taken already: the server refuses the whole transaction.
    const QString taken = QStringLiteral("#K%1").arg(TTestApplication::s_next + 2);
    // The key is worked out from the test counter: with s_next at 10 the row takes #K12. The
    // offset depends on how many keys a save draws before the note's, so it must be changed along
    // with that order.
    Exec(QStringLiteral("insert into BOOKINGNOTES (PKEY, NOTE) values ('%1', 'in the way')").arg(taken));
    EXPECT_FALSE(m_dm->Commit());
    // The blocking row has to go, or it would be counted beside the real note in the check further
    // down.
    Exec(QStringLiteral("delete from BOOKINGNOTES where PKEY = '%1'").arg(taken));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Count("\"BookingExtensions\""), QStringLiteral("0"));
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("DL2009"), QStringLiteral("DL2010")}));
    EXPECT_TRUE(m_dm->Modified());

    // The next save stores each decision once, and the saved rows leave the list.
    EXPECT_TRUE(m_dm->Commit());
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_FALSE(m_dm->Modified());
    // With a count of 1, each max is simply the value of that single row, so one string proves
    // both the number and the content.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select count(*) || '|' || max(\"Notes\") || '|' || max(\"ExtendedToDT\") from \"BookingExtensions\"")),
        QStringLiteral("1|Customer phoned|") + DateToStr(extendTo));
    EXPECT_EQ(Value(QStringLiteral("select count(*) || '|' || max(NOTE) from BOOKINGNOTES")),
              QStringLiteral("1|Collect tomorrow"));
    // The extension sets PendingReCalc to -1 and CResAssignStatus to A, while the return below
    // gives G and leaves the return date as it was.
    EXPECT_EQ(Value(QStringLiteral("select \"PendingReCalc\" || '|' || \"CResAssignStatus\" from \"Booking\" where "
                                   "\"Booking No\" = 'DL2009'")),
              QStringLiteral("-1|A"));
    EXPECT_EQ(Value(QStringLiteral("select \"CResAssignStatus\" from \"Booking\" where \"Booking No\" = 'DL2010'")),
              QStringLiteral("G"));
    EXPECT_EQ(Value(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'DL2010'")),
              returnDate);
    EXPECT_EQ(Value(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'DL2009'")),
              DateToStr(extendTo));
    // Audits is never cleared in this test, so the two entries also prove that the two failed
    // saves wrote none.
    EXPECT_EQ(
        Audits,
        (QStringList{QStringLiteral("frmExtensions.pbCommit|Extension|Customer phoned|DL2009|Booking/Extended"),
                     QStringLiteral("frmExtensions.pbCommit|Extension|Collect tomorrow|DL2010|Booking/Returned")}));
}

// An extension whose vehicle is booked by another booking in the new period, or whose booking
// changed since the list was read, is refused with its booking named and nothing is stored;
// a saved decision names the signed-in user and site, not a placeholder.
TEST_F(ExtensionsTest, AClashingOrStaleExtensionIsRefusedAndASavedOneNamesItsUserAndSite)
{
    Load();
    const TDateTime extendTo = TDateTime(std::floor(Date().Value()) + 3);
    const QString registration =
        Value(QStringLiteral("select \"RegistrationNo\" from \"BookVehicle\" where \"BookingNo\" = 'DL2009'"));
    // With an empty registration the row inserted below could not clash and the refusal would
    // prove nothing.
    ASSERT_FALSE(registration.isEmpty());
    Go("DL2009");
    m_dm->MarkExtend(extendTo, QStringLiteral("Customer phoned"));
    const QString before =
        Value(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'DL2009'"));

    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('CLASH1', 'BOOKING', '#C1001')"));
    // The other hire runs from the day before the new end date to five days after it, on the same
    // registration, so with an end on day 10 it covers days 9 to 15.
    Exec(QStringLiteral(
             "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
             "\"PUDate\", \"PUTime\", "
             "\"ReturnDate\", \"ReturnTime\") values ('CLV1', 'CLASH1', 1, 'BOOKING', '%1', %2, '09:00', %3, '17:00')")
             .arg(registration)
             .arg(std::floor(extendTo.Value()) - 1)
             .arg(std::floor(extendTo.Value()) + 5));
    Messages.clear();
    EXPECT_FALSE(m_dm->Commit());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("DL2009")) && Messages[0].contains(QStringLiteral("CLASH1")))
        << Messages[0].toStdString();
    EXPECT_EQ(Count("\"BookingExtensions\""), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'DL2009'")),
              before);
    // Frees the vehicle again so that the next refusal can come only from the changed booking. The
    // mark on DL2009 is still pending and needs no second MarkExtend.
    Exec(QStringLiteral("delete from \"BookVehicle\" where \"BKVeh\" = 'CLV1'"));

    // Changed by another user since the list was read.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Required CI Date\" = \"Required CI Date\" + 1 where \"Booking No\" = 'DL2009'"));
    Messages.clear();
    EXPECT_FALSE(m_dm->Commit());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("DL2009"))) << Messages[0].toStdString();
    EXPECT_EQ(Count("\"BookingExtensions\""), QStringLiteral("0"));
    // Puts the date back to the value the list was read with; the pending extension then no longer
    // counts as stale and can go through together with the return.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Required CI Date\" = \"Required CI Date\" - 1 where \"Booking No\" = 'DL2009'"));

    Go("DL2010");
    m_dm->MarkReturn(QStringLiteral("Collect tomorrow"));
    EXPECT_TRUE(m_dm->Commit());
    const QString site = QuorvelApplication()->GetCurrentSiteID();
    EXPECT_NE(
        Value(QStringLiteral("select coalesce(UPDATEDSITEID, '') from \"Booking\" where \"Booking No\" = 'DL2009'")),
        QStringLiteral(".."));
    EXPECT_EQ(Value(QStringLiteral("select UPDATEDSITEID from \"Booking\" where \"Booking No\" = 'DL2009'")), site);
    EXPECT_EQ(Value(QStringLiteral("select UPDATEDSITEID from \"BookingExtensions\"")), site);
    EXPECT_NE(Value(QStringLiteral("select coalesce(USERID, '') from BOOKINGNOTES")), QStringLiteral(".."));
    // Without a security manager or a user the expected value is an empty string, which is what
    // coalesce gives for a null USERID.
    const TIntf<IUser> user = GetSecurity() ? GetSecurity()->GetLoggedInUser() : TIntf<IUser>();
    EXPECT_EQ(Value(QStringLiteral("select coalesce(USERID, '') from BOOKINGNOTES")), user ? user->GetId() : QString());
}

TEST_F(ExtensionsTest, ReloadAndCloseAskAboutUnsavedDecisions)
{
    Load();
    Go("DL2010");
    m_dm->MarkReturn(QStringLiteral("Collect"));
    // Cancel keeps the decisions and does not reload.
    Answer = mrCancel;
    // The question is asked inside the load, before the list is replaced, so a false result leaves
    // the marks in place.
    EXPECT_FALSE(m_dm->LoadExtensionsData(true, QString(), false, Date()));
    EXPECT_TRUE(m_dm->Modified());
    EXPECT_FALSE(m_dm->AskSaveChanges());
    // No drops them.
    Answer = mrNo;
    EXPECT_TRUE(m_dm->AskSaveChanges());
    EXPECT_TRUE(m_dm->LoadExtensionsData(true, QString(), false, Date()));
    EXPECT_FALSE(m_dm->Modified());
    EXPECT_EQ(Count("BOOKINGNOTES"), QStringLiteral("0"));
    // Yes with a failing save keeps the window open.
    Go("DL2010");
    m_dm->MarkReturn(QStringLiteral("Collect"));
    Answer = mrYes;
    // An empty user makes Commit fail, and that failure has to reach the caller as false, or the
    // decision would be lost on closing.
    User.clear();
    EXPECT_FALSE(m_dm->AskSaveChanges());
}

TEST_F(ExtensionsTest, TheSpreadsheetIsTabSeparatedWithTheExtendToDate)
{
    TdmExtensions empty(nullptr, &m_app->Client());
    try {
        empty.ExportToSpreadsheet(m_dir.filePath(QStringLiteral("none.xls")));
        ADD_FAILURE() << "an empty list was exported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No Extensions to save"));
    }
    Load();
    Go("DL2010");
    const TDateTime extendTo = TDateTime(std::floor(Date().Value()) + 2);
    m_dm->MarkExtend(extendTo, QStringLiteral("ok"));
    const QString file = m_dir.filePath(QStringLiteral("ext.xls"));
    m_dm->ExportToSpreadsheet(file);
    QFile sheet(file);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // Dropping empty parts ignores the line break at the end, which leaves three lines: the
    // headings and one for each of the two bookings.
    const QStringList lines = QString::fromUtf8(sheet.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
              QStringLiteral(
                  "Claim No.\tTechnician.\tFull Name\tHire From\tHire To\tBranch\tVehicle Group\tUpdate\tExt. To"));
    const QStringList cells = lines[2].split(u'\t');
    ASSERT_EQ(cells.size(), 10);
    EXPECT_EQ(cells[0], QStringLiteral("PO-7791"));
    // Index 8 is the ninth column, "Ext. To", and holds the date from the mark, not the date the
    // hire was due.
    EXPECT_EQ(cells[8], DateToStr(extendTo));
    EXPECT_EQ(Messages.value(0), QStringLiteral("File saved in ") + file);
}

TEST_F(ExtensionsTest, MarkedRowsAreColouredAndReturnNeedsNotes)
{
    Load();
    TfrmExtensions window(m_dm.get());
    Go("DL2009");
    m_dm->MarkExtend(TDateTime(std::floor(Date().Value()) + 1), QStringLiteral("x"));
    Go("DL2010");
    TfrmReturn dialog;
    // The notes box is still empty, so the dialog refuses. The mark on DL2010 does not come from
    // it but from the test's own call to MarkReturn below.
    dialog.OK();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Please ensure that thye Notes are entered!")});
    EXPECT_NE(dialog.ModalResult(), mrOk);
    m_dm->MarkReturn(QStringLiteral("y"));
    // Rows follow the list order: 0 is DL2009, extended and lime; 1 is DL2010, returned and red.
    EXPECT_EQ(window.RowColour(0), clLime);
    EXPECT_EQ(window.RowColour(1), clRed);
    if (const QString path = qEnvironmentVariable("QUORVEL_EXTENSIONS_SCREENSHOT"); !path.isEmpty()) {
        window.show();
        EXPECT_TRUE(window.grab().save(path));
    }
}

} // namespace

TEST_F(ExtensionsTest, TheExtensionReportsPrintAllOrThePickedEntryAndLeaveTheListWhole)
{
    const QString previousFolder = TRaveSystem::SetLayoutFolder(QStringLiteral(QUORVEL_LAYOUTS));
    // The layout folder is a static setting that outlives this test, so the guard puts the old one
    // back even if an ASSERT ends the test early.
    const auto restore = qScopeGuard([&] { TRaveSystem::SetLayoutFolder(previousFolder); });
    ASSERT_TRUE(m_dm->LoadExtensionsData(false, QStringLiteral("All"), true, Date()));
    const QStringList all = Listed();
    ASSERT_GE(all.size(), 2);
    TRaveSystem rave;
    rave.AllowSetup = false;
    rave.DefaultDest = TRaveSystem::TDestination::File;
    m_dm->ReportSystem = &rave;
    int run = 0;
    const auto printed = [&](const std::function<void()>& AClick) {
        // A fresh file name per run, ext1.pdf, ext2.pdf and so on, so that a run that prints
        // nothing cannot be mistaken for an earlier one.
        rave.OutputFileName = m_dir.filePath(QStringLiteral("ext%1.pdf").arg(++run));
        AClick();
        QFile pdf(rave.OutputFileName);
        if (!pdf.open(QIODevice::ReadOnly))
            return QStringLiteral("<nothing printed>");
        // pdftotext takes the PDF on standard input and writes the text to standard output;
        // simplified then collapses the layout's spacing to single blanks.
        const TExternalRun text = RunExternal(FindTool(QStringLiteral("pdftotext")),
                                              {QStringLiteral("-layout"), QStringLiteral("-"), QStringLiteral("-")},
                                              pdf.readAll());
        return QString::fromUtf8(text.Output).simplified();
    };

    TfrmExtensionReport report(m_dm.get());
    // By account, all: every hire due back.
    const QString byAccount = printed([&] { report.pbRunReport->click(); });
    EXPECT_TRUE(byAccount.contains(QLatin1String("Extensions by Account"))) << byAccount.toStdString();
    for (const QString& booking : all)
        EXPECT_TRUE(byAccount.contains(booking)) << booking.toStdString() << " in " << byAccount.toStdString();

    // Single without a pick: told, nothing printed.
    report.rbSingle->setChecked(true);
    EXPECT_TRUE(report.lbSelector->isEnabled());
    Messages.clear();
    EXPECT_EQ(printed([&] { report.pbRunReport->click(); }), QStringLiteral("<nothing printed>"));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Please select an account or site first")});

    // The first client picked: only its hires, and afterwards the list is whole again.
    ASSERT_GT(report.lbSelector->count(), 0);
    report.lbSelector->setCurrentRow(0);
    // The entry text begins with the client number and a comma, so "C1, name" yields "C1" and the
    // bookings can be sorted into own and others.
    const QString client = report.lbSelector->item(0)->text().section(QStringLiteral(", "), 0, 0);
    QStringList own, others;
    for (m_dm->List()->First(); !m_dm->List()->Eof(); m_dm->List()->Next())
        (m_dm->List()->FieldByName(QStringLiteral("Client No"))->AsString() == client ? own : others)
            << m_dm->List()->FieldByName(QStringLiteral("Booking No"))->AsString();
    const QString single = printed([&] { report.pbRunReport->click(); });
    for (const QString& booking : own)
        EXPECT_TRUE(single.contains(booking)) << booking.toStdString() << " in " << single.toStdString();
    for (const QString& booking : others)
        EXPECT_FALSE(single.contains(booking)) << booking.toStdString() << " in " << single.toStdString();
    // A filter left on the shared list would hide bookings from the window and from later reports.
    EXPECT_EQ(Listed(), all);

    // The fax sheet carries the head office's heading and the client's own numbers.
    report.rbFaxSheet->setChecked(true);
    report.lbSelector->setCurrentRow(0);
    const QString fax = printed([&] { report.pbRunReport->click(); });
    EXPECT_TRUE(fax.contains(QLatin1String("Head Office"))) << fax.toStdString();
    EXPECT_TRUE(fax.contains(QLatin1String("FAX"))) << fax.toStdString();
    for (const QString& booking : own)
        EXPECT_TRUE(fax.contains(booking)) << booking.toStdString() << " in " << fax.toStdString();

    // Every entry names its client.
    for (int i = 0; i < report.lbSelector->count(); ++i)
        EXPECT_FALSE(report.lbSelector->item(i)->text().startsWith(u',')) << report.lbSelector->item(i)->text().toStdString();

    // By site lists each return site once.
    report.rbBySite->setChecked(true);
    QStringList sites;
    for (int i = 0; i < report.lbSelector->count(); ++i)
        sites << report.lbSelector->item(i)->text();
    // A set drops repeats, so equal sizes mean no site is listed twice.
    EXPECT_EQ(sites.size(), QSet<QString>(sites.begin(), sites.end()).size()) << sites.join(u',').toStdString();
}
