/*
 * Checks the workshop allocation chart from database rows to painted pixels. The fixture puts two
 * vehicles at workshop W and books three jobs there. The chart tests then open a data module with
 * a window on top, trigger menu actions by their path and read the result from the window's job
 * storage, its scheduler or a screen grab. Dialogs are answered by handlers set on the presenter,
 * which have to be in place before the action that opens the dialog. The job colours are tested
 * apart from this, without a database.
 */
#include "ClientServerTest.h"
#include "RecordedDialogs.h"

#include "Source/vehicleops-screens/dWorkshopAllocChart.h"
#include "Source/vehicleops-screens/fWorkshopAllocChart.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "scheduler/SchedulerControl.h"
#include "scheduler/SchedulerExport.h"
#include "scheduler/SchedulerStorage.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "vcl/DateTime.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

// Lets GoogleTest print a QString as readable text when a comparison fails. It is found by
// argument-dependent lookup, so it has to stay in QString's own namespace, the global one; inside
// the anonymous namespace below it would not be picked up.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

// Checks both steps of the colouring: job type to stored value, then stored value to QColor.
// Matching is exact, so "mot", "MOT " with a trailing space and the empty type all get the same
// blue as an unmatched type.
TEST(WorkshopJobColour, ExactCaseSensitiveJobTypes)
{
    struct Case
    {
        const char* jobType;
        // A decimal number with red in the lowest byte, then green, then blue. So 255 is pure red,
        // 16711680 (0xFF0000) is pure blue, and 65535 (0x00FFFF) is red plus green, which is
        // yellow.
        const char* value;
        QColor colour;
    };
    const Case cases[] = {
        {"MOT", "255", QColor(255, 0, 0)},          {"mot", "16711680", QColor(0, 0, 255)},
        {"SERVICE", "65535", QColor(255, 255, 0)},  {"TYRES", "32768", QColor(0, 128, 0)},
        {"DAMAGE", "16776960", QColor(0, 255, 255)}, {"MOT ", "16711680", QColor(0, 0, 255)},
        {"", "16711680", QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        const QString value = TdmWorkshopAllocChart::JobColour(QString::fromLatin1(c.jobType));
        EXPECT_EQ(value, QString::fromLatin1(c.value)) << c.jobType;
        EXPECT_EQ(TdmWorkshopAllocChart::ColourFromValue(value), c.colour) << c.jobType;
    }
}

namespace {

// DM24 ABC and DM24 XYZ are based at the workshop "W"; three jobs are picked up there today,
// one on a vehicle based elsewhere.
class WorkshopAllocChartTest : public ClientServerTest, public TRecordedDialogs
{
protected:
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before the database is used.
        if (IsSkipped())
            return;
        // A folder of its own: the two backends' cases run at once and would share one calendar file.
        m_previousHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_app->Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = 'W' where \"Registration No\" in "
                                   "('DM24 ABC', 'DM24 XYZ')"));
        // W1 and W2 differ only in the case of their job type, which gives them different colours.
        // W3 is picked up at W, but its vehicle is not among those moved there above, so it is a
        // job without a resource.
        Job("W1", "DM24 ABC", "MOT", "09:00", "11:30");
        Job("W2", "DM24 XYZ", "mot", "10:00", "12:00");
        Job("W3", "ZZ99 OLD", "TYRES", "13:00", "14:00");
    }
    void TearDown() override
    {
        // Mirrors the early return in SetUp: after a skip no previous value was stored, and
        // writing it back would overwrite the variable with an empty one.
        if (!IsSkipped())
            qputenv("XDG_DATA_HOME", m_previousHome);
        ClientServerTest::TearDown();
    }
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    // Inserts one booking for today and the vehicle row that ties it to the workshop. The
    // registration goes into GARAGE_NAME and the job type into GARAGE_TOWN. The vehicle row's key
    // is BV plus the booking number, such as BVW1, so a number may be used once per test.
    void Job(const char* ANo, const char* AReg, const char* AType, const char* AFrom, const char* ATo)
    {
        // The date is bound as a day number at midnight; the times are separate texts. The name :d
        // occurs twice in the statement but takes one value, so the list has six values for seven
        // places.
        const double today = TDateTime::FromQDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))).Value();
        m_app->Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Required CO Date\", \"Required CO Time\", "
                                   "\"Required CI Date\", \"Required CI Time\", GARAGE_NAME, GARAGE_TOWN, BKREASON) "
                                   "values (:n, :d, :f, :d, :t, :r, :j, 'Workshop job')"),
                    {QString::fromLatin1(ANo), today, QString::fromLatin1(AFrom), QString::fromLatin1(ATo),
                     QString::fromLatin1(AReg), QString::fromLatin1(AType)});
        m_app->Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"PUSite\") "
                                   "values (:k, :n, :r, 'W')"),
                    {QStringLiteral("BV") + QString::fromLatin1(ANo), QString::fromLatin1(ANo), QString::fromLatin1(AReg)});
    }
    // Finds an event by its id. An unknown id records a failure and yields an empty event, so the
    // test runs on and reports its other checks instead of indexing the list with -1.
    static const TSchedulerEvent& Event(const TSchedulerStorage& AStorage, const char* AId)
    {
        const int i = AStorage.IndexOf(QString::fromLatin1(AId));
        EXPECT_GE(i, 0) << AId;
        static const TSchedulerEvent none;
        return i >= 0 ? AStorage.Events()[i] : none;
    }
    QDateTime Today(int AHour, int AMinute = 0) const { return QDateTime(QDate::currentDate(), QTime(AHour, AMinute)); }
};

using WorkshopAllocChartTestOnBoth = ClientServerBackendTest<WorkshopAllocChartTest>;

} // namespace

// Follows the rows of SetUp into the window: vehicles become resources and bookings become events
// with their colour, times and texts. The storage holds all three jobs although only two vehicles
// are resources.
TEST_P(WorkshopAllocChartTestOnBoth, TheWorkshopsVehiclesCarryTheirJobsInTheirColours)
{
    TdmWorkshopAllocChart data;
    TfrmWorkshopAllocChart window(&data);
    EXPECT_EQ(window.windowTitle(), "Workshop Alloc Chart");
    QStringList resources;
    for (const TSchedulerResource& r : window.Jobs->Resources())
        resources << r.Id + "=" + r.Name;
    // Sorted so that the check does not depend on the order in which the vehicles are loaded.
    resources.sort();
    EXPECT_EQ(resources, QStringList({"DM24 ABC=DM24 ABC", "DM24 XYZ=DM24 XYZ"}));
    ASSERT_EQ(window.Jobs->Events().size(), 3);

    const TSchedulerEvent& mot = Event(*window.Jobs, "W1");
    EXPECT_EQ(mot.LabelColor, QColor(255, 0, 0)) << "MOT is red";
    EXPECT_EQ(Event(*window.Jobs, "W2").LabelColor, QColor(0, 0, 255)) << "mot is blue";
    EXPECT_EQ(mot.Start, Today(9));
    EXPECT_EQ(mot.Finish, Today(11, 30));
    EXPECT_EQ(mot.Caption, "DM24 ABC");
    EXPECT_EQ(mot.Location, "W");
    EXPECT_EQ(mot.Message, "Workshop job");
    EXPECT_EQ(mot.ResourceId, "DM24 ABC");

    // Grouped by vehicle, the job on a vehicle based elsewhere has no row to appear in.
    window.resize(1000, 700);
    window.MenuAction("Resources/GroupBy/Resource")->trigger();
    EXPECT_EQ(window.Scheduler->GroupBy(), TSchedulerGroupBy::Resource);
    EXPECT_FALSE(window.Scheduler->EventRect("W1").isEmpty());
    EXPECT_FALSE(window.Scheduler->EventRect("W2").isEmpty());
    EXPECT_TRUE(window.Scheduler->EventRect("W3").isEmpty());

    window.MenuAction("View/Month")->trigger();
    EXPECT_EQ(window.Scheduler->View(), TSchedulerViewKind::Month);
    window.MenuAction("View/Work week")->trigger();
    EXPECT_EQ(window.Scheduler->View(), TSchedulerViewKind::WorkWeek);
    window.MenuAction("Events/Intersection")->trigger();
    EXPECT_FALSE(window.Jobs->AllowIntersection());
}

// Moves and resizes jobs in the window, closes it, and then compares the database rows with those
// read beforehand. A second data module fills a fresh storage to show that W1 is back at 9:00 on
// its first vehicle.
TEST_P(WorkshopAllocChartTestOnBoth, ClosingTheWindowSavesNothing)
{
    const QString before = m_app->Rows(QStringLiteral(
        "select b.\"Booking No\", b.\"Required CO Date\", b.\"Required CO Time\", bv.\"RegistrationNo\" from \"Booking\" b "
        "join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\" where bv.\"PUSite\" = 'W' order by 1"));
    {
        TdmWorkshopAllocChart data;
        TfrmWorkshopAllocChart window(&data);
        ASSERT_TRUE(window.Jobs->MoveEvent("W1", Today(15), "DM24 XYZ"));
        ASSERT_TRUE(window.Jobs->ResizeEvent("W2", Today(18)));
        // Proves that the move took effect in the window; otherwise the unchanged rows below would
        // prove nothing.
        EXPECT_EQ(Event(*window.Jobs, "W1").Start, Today(15));
        window.show();
        window.close();
    }
    EXPECT_EQ(m_app->Rows(QStringLiteral(
                  "select b.\"Booking No\", b.\"Required CO Date\", b.\"Required CO Time\", bv.\"RegistrationNo\" from \"Booking\" b "
                  "join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\" where bv.\"PUSite\" = 'W' order by 1")),
              before);
    TdmWorkshopAllocChart again;
    TSchedulerStorage jobs;
    again.FillStorage(jobs);
    EXPECT_EQ(Event(jobs, "W1").Start, Today(9));
    EXPECT_EQ(Event(jobs, "W1").ResourceId, "DM24 ABC");
}

// Sends the jobs through the calendar file in both directions. The same sync field is used for
// writing and reading, and it is what pairs a calendar entry with the job it came from.
TEST_P(WorkshopAllocChartTestOnBoth, TheCalendarFileIsWrittenAndReadBackByTheJobsUid)
{
    TdmWorkshopAllocChart data;
    TfrmWorkshopAllocChart window(&data);
    window.MenuAction("File/Synchronization/Outlook with Scheduler")->trigger();
    const QString ics = TfrmWorkshopAllocChart::CalendarFileName();
    ASSERT_TRUE(QFile::exists(ics));
    // A separate storage, so that what is checked comes from the file and not from the window.
    TSchedulerStorage back;
    QString error;
    ASSERT_TRUE(ReadEventsFromCalendar(back, ics, TfrmWorkshopAllocChart::SyncField(), &error)) << qPrintable(error);
    ASSERT_EQ(back.Events().size(), 3);
    EXPECT_EQ(Event(back, "W1").Start, Today(9));
    EXPECT_EQ(Event(back, "W1").Finish, Today(11, 30));
    EXPECT_EQ(Event(back, "W2").Caption, "DM24 XYZ");

    // A job moved in the calendar comes back onto the chart; none is added twice.
    ASSERT_TRUE(back.MoveEvent("W1", Today(16), QString()));
    ASSERT_TRUE(WriteEventsToCalendar(back, ics, TfrmWorkshopAllocChart::SyncField(), &error)) << qPrintable(error);
    window.MenuAction("File/Synchronization/Scheduler with Outlook")->trigger();
    // Still three: the entries were matched to the jobs already there. Only W1 was moved in the
    // file, from 9:00 to 16:00.
    EXPECT_EQ(window.Jobs->Events().size(), 3);
    EXPECT_EQ(Event(*window.Jobs, "W1").Start, Today(16));
    EXPECT_EQ(Event(*window.Jobs, "W1").LabelColor, QColor(255, 0, 0)) << "the job keeps its colour";
    EXPECT_TRUE(Messages.isEmpty()) << qPrintable(Messages.join('\n'));
}

TEST_P(WorkshopAllocChartTestOnBoth, ExportsWriteTheChosenFileAndCustomDrawingPaintsGradients)
{
    QTemporaryDir dir;
    TdmWorkshopAllocChart data;
    TfrmWorkshopAllocChart window(&data);
    QString chosen;
    // Answers the save dialog with a file in the temporary folder, named from the extension the
    // window proposes, and remembers the path for the check after the export.
    m_presenter.OnFile = [&](const TFileDialogRequest& ARequest) {
        EXPECT_TRUE(ARequest.Save);
        return chosen = dir.filePath("jobs." + ARequest.DefaultExt);
    };
    for (const char* kind : {"Excel", "Text", "Html", "Xml"}) {
        window.MenuAction(QStringLiteral("File/Export/") + kind)->trigger();
        EXPECT_TRUE(QFile::exists(chosen)) << kind;
    }
    QFile text(dir.filePath("jobs.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The text export writes the word once for each job, so the count shows that all three are in
    // it.
    EXPECT_EQ(QString::fromUtf8(text.readAll()).count("Event "), 3);

    window.resize(1000, 700);
    window.show();
    window.MenuAction("Resources/GroupBy/Resource")->trigger();
    window.MenuAction("Resources/Resources per page/1")->trigger();
    // One resource per page leaves only the first vehicle, DM24 ABC, in view, so W1 is the event
    // whose pixels are sampled.
    EXPECT_TRUE(window.Scheduler->EventRect("W2").isEmpty()) << "DM24 XYZ is on the next page";
    window.MenuAction("Custom Draw/Events")->trigger();
    window.MenuAction("Custom Draw/Date Navigator/Content")->trigger();
    const QRect r = window.Scheduler->EventRect("W1");
    ASSERT_FALSE(r.isEmpty());
    QImage shot = window.Scheduler->grab().toImage();
    // Sampled two pixels inside the edge, to stay off the border. White and red both have full
    // red, so the green channel tells them apart: high at the top, low at the bottom.
    const QColor top = shot.pixelColor(r.center().x(), r.top() + 2);
    const QColor bottom = shot.pixelColor(r.center().x(), r.bottom() - 2);
    EXPECT_GT(top.green(), 200) << "white at the top";
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.green(), 60) << "red at the bottom";
    // Read before the second grab. The check that it is above zero keeps the later comparison from
    // passing just because no gradient was ever built.
    const int builds = window.GradientBuilds();
    window.Scheduler->grab();
    EXPECT_GT(builds, 0);
    // Same size and colours: the bitmap is drawn again, not rebuilt.
    EXPECT_EQ(window.GradientBuilds(), builds);
    // Triggering the action again switches the custom drawing off. The rectangle from before still
    // applies, as neither size nor layout has changed.
    window.MenuAction("Custom Draw/Events")->trigger();
    const QImage plain = window.Scheduler->grab().toImage();
    EXPECT_EQ(plain.pixelColor(r.center().x(), r.top() + 2), QColor(255, 0, 0)) << "the label colour again";
    window.close();
}

TEST_P(WorkshopAllocChartTestOnBoth, GoToDateAndTheLayoutEditorChangeWhatIsShown)
{
    TdmWorkshopAllocChart data;
    TfrmWorkshopAllocChart window(&data);
    window.resize(1000, 700);
    // Taken one per prompt: the first answer has to be refused with a message, the second
    // accepted. A third prompt would find the list empty.
    QStringList answers{"not a date", "2027-02-03"};
    m_presenter.OnInput = [&](const QString&, QString& AValue) {
        AValue = answers.takeFirst();
        return true;
    };
    window.MenuAction("View/Go to date...")->trigger();
    EXPECT_EQ(window.Scheduler->SelectedDate(), QDate::currentDate()) << "a wrong date changes nothing";
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.front().contains("not a date"));
    window.MenuAction("View/Go to date...")->trigger();
    EXPECT_EQ(window.Scheduler->SelectedDate(), QDate(2027, 2, 3));
    EXPECT_TRUE(window.Scheduler->EventRect("W1").isEmpty()) << "today's jobs are out of view";
    // Back to today, or the jobs would be out of view and the layout checks below could not tell a
    // hidden vehicle from an empty day.
    window.Scheduler->SetSelectedDate(QDate::currentDate());

    window.MenuAction("Resources/GroupBy/Resource")->trigger();
    // Plays the user in the layout editor: unticks DM24 ABC and accepts.
    m_presenter.OnForm = [](TForm& AForm) {
        auto* list = AForm.findChild<QListWidget*>();
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->text() == "DM24 ABC")
                list->item(i)->setCheckState(Qt::Unchecked);
        return mrOk;
    };
    window.MenuAction("Resources/Layout editor...")->trigger();
    EXPECT_TRUE(window.Scheduler->EventRect("W1").isEmpty()) << "DM24 ABC is hidden";
    EXPECT_FALSE(window.Scheduler->EventRect("W2").isEmpty());
    // Flips the first tick whatever its state, so there is a change to throw away, and then
    // cancels.
    m_presenter.OnForm = [](TForm& AForm) {
        if (auto* list = AForm.findChild<QListWidget*>())
            list->item(0)->setCheckState(list->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return mrCancel;
    };
    window.MenuAction("Resources/Layout editor...")->trigger();
    EXPECT_TRUE(window.Scheduler->EventRect("W1").isEmpty()) << "a cancelled edit changes nothing";
}

// Runs each test of the suite once per backend; without this line the parameterised tests would
// have no cases.
INSTANTIATE_TEST_SUITE_P(Backends, WorkshopAllocChartTestOnBoth,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
