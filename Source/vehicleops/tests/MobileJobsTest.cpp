/*
 * Checks the mobile-job code at three levels: direct calls that parse replies, propose and format
 * due times and build request bodies; the create-job window run against a local HTTP server with
 * canned replies; and the program's own server answering over HTTP on two database backends. In
 * the window tests a lambda stored as the presenter's OnForm plays the user: it runs inside the
 * builder's Execute, sets widgets, triggers actions, and afterwards the request body caught by the
 * local server is compared. The token, service settings, browser opener and time zone are shared
 * by the whole process, so code here that changes them saves the old value first and puts it back.
 * The mobile client is a singleton obtained through GetInstance and released with FreeInstance.
 */
#include "InProcessAppClient.h"
#include "LocalHttpServer.h"
#include "MobilePortalFixture.h"
#include "ServerFixture.h"
#include "HttpListeningServer.h"

#include "AppServer/PortalUserService.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "Source/vehicleops/UfrmCreateMobileJob.h"
#include "Source/vehicleops/uMobileJob.h"
#include "Source/vehicleops/uMobileJobCreationBuilder.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "Source/vehicleops/uTracker.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "portal/uWEXPkey.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QScopeGuard>
#include <ctime>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <gtest/gtest.h>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace next to QString and not in the unnamed one below. Without it a failed comparison would
// print the string as a list of characters.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Reads from the row the table's cursor stands on, so callers move there first with LocateJobName
// or First.
QString Field(TMobileJob& AList, const char* AName)
{
    return AList.Table()->FieldByName(QString::fromLatin1(AName))->AsString();
}

TEST(MobileJobRecordsTest, JobTypesAndTheirLinkedJobsAreReadAsThePortalDescribesThem)
{
    // The three entries differ on purpose: the linked job is an object, a JSON null and missing,
    // and the custom type is the text "NULL", a real value and missing. The linked job spells it
    // "null" in lower case, and both spellings have to end up as an empty field.
    const QByteArray reply = R"([
        {"jobType": "CHECK_OUT_INSPECTION", "jobName": "Inspection", "customJobType": "NULL", "rentAgreement": false,
         "expectedDurationMinutes": 30, "jobTypeData": {"assignableToGuest": true},
         "linkedJobParameters": {"jobType": "RENT_AGREEMENT", "jobName": "Agreement", "rentAgreement": false,
                                 "expectedDurationMinutes": 99, "customJobType": "null"}},
        {"jobType": "RENT_AGREEMENT", "jobName": "Agreement only", "rentAgreement": false, "linkedJobParameters": null,
         "customJobType": "SPECIAL"},
        {"jobType": "HANDOVER", "jobName": "Handover", "rentAgreement": true}
    ])";
    TMobileJob types, linked;
    // Both tables are of the same type and the linked one comes first, so swapping the arguments
    // would still compile.
    TWEXMobile::ReadEntityJobs(reply, linked, types);
    const struct
    {
        const char* Name;
        const char* Custom;
        bool HasRA, HasLinked, Guest;
        int Order, Duration;
    } cases[] = {{"Inspection", "", false, true, true, 0, 30},
                 // A job type named like a rental agreement is not one unless it says so.
                 {"Agreement only", "SPECIAL", false, false, false, 1, 0},
                 {"Handover", "", true, false, false, 2, 0}};
    ASSERT_EQ(types.Table()->RecordCount(), 3);
    // LocateJobName moves the cursor, and the checks after it read that row. It is asserted
    // because a failed search would leave them reading some other row.
    for (const auto& c : cases) {
        ASSERT_TRUE(types.LocateJobName(QString::fromLatin1(c.Name))) << c.Name;
        EXPECT_EQ(Field(types, "CUSTOM_JOB_TYPE"), QString::fromLatin1(c.Custom)) << c.Name;
        EXPECT_EQ(types.Table()->FieldByName(QStringLiteral("HAS_RA"))->AsBoolean(), c.HasRA) << c.Name;
        EXPECT_EQ(types.Table()->FieldByName(QStringLiteral("HAS_LINKED_JOB"))->AsBoolean(), c.HasLinked) << c.Name;
        EXPECT_EQ(types.Table()->FieldByName(QStringLiteral("GUEST_USER_ALLOWED"))->AsBoolean(), c.Guest) << c.Name;
        // The order counts from 0 in the sequence of the reply, which makes Handover, the third
        // entry, number 2.
        EXPECT_EQ(types.Table()->FieldByName(QStringLiteral("ORDER"))->AsInteger(), c.Order) << c.Name;
        // An entry without a duration reads as 0, as the last two do.
        EXPECT_EQ(types.Table()->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->AsInteger(), c.Duration)
            << c.Name;
    }
    // One linked row, under its parent, with the parent's duration, a rental agreement by its type.
    ASSERT_EQ(linked.Table()->RecordCount(), 1);
    // The loop above ended on Handover, so the parent has to be located again before its ID is
    // compared with the linked row's LINKED_ID.
    ASSERT_TRUE(types.LocateJobName(QStringLiteral("Inspection")));
    linked.Table()->First();
    EXPECT_EQ(Field(linked, "LINKED_ID"), Field(types, "ID"));
    // The linked job states 99 minutes of its own, yet 30, the parent's figure, is what must be
    // stored.
    EXPECT_EQ(linked.Table()->FieldByName(QStringLiteral("EXPECTED_DURATION_MINUTES"))->AsInteger(), 30);
    // The two levels follow different rules: rentAgreement is false in the reply for this linked
    // job and for the top-level RENT_AGREEMENT entry alike, but here the type decides and there
    // the flag does.
    EXPECT_TRUE(linked.Table()->FieldByName(QStringLiteral("HAS_RA"))->AsBoolean());
    EXPECT_EQ(Field(linked, "CUSTOM_JOB_TYPE"), QString());
    // The reply carries no ids, so they are made up while reading, and a parent and its linked job
    // must not share one.
    EXPECT_NE(Field(types, "ID"), Field(linked, "ID"));
}

// The rule the cases bear out is now plus 31 minutes, rounded to the nearest half hour. 9:50 gives
// 10:21 and so 10:30; 10:10 gives 10:41, which is closer to 10:30 than to 11:00, so the result can
// lie less than 31 minutes ahead. On a tie the even count of half hours wins: 23:14 gives 23:45,
// or 47.5 half hours, which becomes 48, midnight.
TEST(MobileJobRecordsTest, TheProposedDueIsTheHalfHourAfterTheNextThirtyOneMinutes)
{
    const struct
    {
        QTime Now;
        int DaysLater;
        QTime Due;
    } cases[] = {{QTime(9, 50), 0, QTime(10, 30)},
                 {QTime(10, 10), 0, QTime(10, 30)},
                 {QTime(23, 50), 1, QTime(0, 30)},
                 // 23:45 is half way: the even half hour is midnight, which is the next day.
                 {QTime(23, 14), 1, QTime(0, 0)},
                 {QTime(8, 59), 0, QTime(9, 30)}};
    const QDate today(2027, 3, 10);
    for (const auto& c : cases) {
        const QDateTime due =
            TfrmCreateMobileJob::ProposedDue(TDateTime::FromQDateTime(QDateTime(today, c.Now))).ToQDateTime();
        // The date is checked apart from the time because two cases run past midnight, where a
        // right time on the wrong day would otherwise go unnoticed.
        EXPECT_EQ(due.date(), today.addDays(c.DaysLater)) << c.Now.toString().toStdString();
        // Comparing the text in hours and minutes leaves any seconds in the result out of account.
        EXPECT_EQ(due.time().toString(QStringLiteral("HH:mm")), c.Due.toString(QStringLiteral("HH:mm")))
            << c.Now.toString().toStdString();
    }
}

// Each call of the create-job road answers by its path.
class MobileJobFlowTest : public MobilePortalTest
{
protected:
    MobileJobFlowTest()
    {
        MessageAnswer = mrOk;
        // The lambda holds this and reads Types and CreateStatus when a request arrives, so a test
        // can change either one later, even while the window is open. A path that matches neither
        // of the first two tests gets the create reply.
        Route = [this](const TLocalHttpServer::Request& ARequest) {
            if (ARequest.Target.contains("/mobile/newEntityJobs/"))
                return TLocalHttpServer::Text(Types);
            // Tests pick these users by id through findData, so the ids matter to them and the
            // names and their order do not.
            if (ARequest.Target.contains("/mobile/getUserForJob/"))
                return TLocalHttpServer::Text(R"([{"id": "u2", "username": "Zed"}, {"id": "u1", "username": "Amy"}])");
            // The body is the same whatever the status, so a refused create differs from an
            // accepted one by its status alone.
            return TLocalHttpServer::Text(R"({"jobId": "j1"})", CreateStatus);
        };
    }
    // Returns the body of the newest create request, or an empty object if there was none. The
    // search runs backwards because the server keeps the requests of earlier passes when a test
    // loops over several cases.
    QJsonObject SentJob() const
    {
        const QList<TLocalHttpServer::Request> requests = m_portal.Requests();
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->Target.contains("/mobile/createJob"))
                return QJsonDocument::fromJson(r->Body).object();
        return {};
    }

    // The two types reach an agreement by different ways: Handover is one itself and has no linked
    // job, while Inspection is not one but offers a linked job that is. The secondary entity
    // stands on Inspection alone, not on its linked job.
    QByteArray Types =
        R"([{"jobType": "INSPECT", "jobName": "Inspection", "rentAgreement": false, "expectedDurationMinutes": 45,
                            "secondaryEntityId": "S-9",
                            "jobTypeData": {"assignableToGuest": true},
                            "linkedJobParameters": {"jobType": "RENT_AGREEMENT", "jobName": "Agreement"}},
                           {"jobType": "HANDOVER", "jobName": "Handover", "rentAgreement": true}])";
    int CreateStatus = 200;
};

TEST_F(MobileJobFlowTest, WithNoJobTypesTheUserIsToldAndNoWindowOpens)
{
    // An empty array and an empty body both count as no job types.
    for (const QByteArray reply : {QByteArray("[]"), QByteArray("")}) {
        Types = reply;
        // The presenter belongs to the fixture and collects messages over both passes, so without
        // clearing, the second pass would find two.
        m_presenter.Messages.clear();
        EXPECT_FALSE(TMobileJobCreationBuilder::CreateMobileJob(TWEXMobile::metBooking, QStringLiteral("B1"), QString(),
                                                                TDateTime(0)));
        ASSERT_EQ(m_presenter.Messages.size(), 1);
        EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("There are no mobile jobs available"));
        // Forms is not cleared between the passes, so it also shows that the first pass opened no
        // window.
        EXPECT_TRUE(m_presenter.Forms.isEmpty());
    }
}

TEST_F(MobileJobFlowTest, TheChosenJobIsSentAndSaysWhetherItBringsTheAgreement)
{
    // The last two rows differ in the tick for the linked job and show that merely being offered
    // an agreement job does not count as bringing one.
    const struct
    {
        const char* Job;
        bool Linked;
        bool Guest;
        bool Agreement;
    } cases[] = {{"Handover", false, false, true},
                 // The inspection's linked agreement job brings the agreement; a guest takes the job.
                 {"Inspection", true, true, true},
                 {"Inspection", false, false, false}};
    const TDateTime due = TDateTime::FromQDateTime(QDateTime(QDate(2027, 3, 10), QTime(14, 0)));
    for (const auto& c : cases) {
        // A new builder for each case keeps the stage, contacts and agreement result of one case
        // out of the next.
        TMobileJobCreationBuilder builder(TWEXMobile::metBooking, QStringLiteral("#B 1"), QStringLiteral("sch-north"));
        builder.SetStage(QStringLiteral("CHECK_OUT"));
        builder.SetDue(due);
        builder.AddContact(QStringLiteral("Ada Hirer"), QStringLiteral("ada@example.com"));
        // Declared inside the loop, so it starts empty for each case. Finding the text in it later
        // proves that the callback ran in this very case and was handed the payload unchanged.
        QString payload;
        builder.SetBeforeCreate([&payload](const QString& APayload) { payload = APayload; },
                                QStringLiteral("{\"reason\": \"x\"}"));
        // Has to be set before Execute, which calls it once the window is up. It captures c and
        // the builder's surroundings by reference, which works because Execute finishes within the
        // same pass. The cast relies on the builder showing this one form class.
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmCreateMobileJob&>(AForm);
            EXPECT_EQ(window.edDate->text(), QStringLiteral("10/03/2027"));
            EXPECT_EQ(window.edTime->text(), QStringLiteral("14:00"));
            // The job is chosen first because that choice decides whether the linked job can be
            // ticked at all, as the next check shows.
            window.cbSelectJob->setCurrentText(QString::fromLatin1(c.Job));
            EXPECT_EQ(window.ckCreateLinkedJob->isEnabled(), QByteArray(c.Job) == "Inspection");
            window.ckCreateLinkedJob->setChecked(c.Linked);
            // The linked job goes to u2 while the main job goes to u1 or to a guest, so an
            // assignee written to the wrong request would show up.
            if (c.Linked)
                window.cbLinkedJobAssignedTo->setCurrentIndex(
                    window.cbLinkedJobAssignedTo->findData(QStringLiteral("u2")));
            if (c.Guest) {
                window.acAssignToGuest->trigger();
                window.edGuestEmail->setCurrentText(QStringLiteral("ada@example.com"));
            } else {
                window.cbUsers->setCurrentIndex(window.cbUsers->findData(QStringLiteral("u1")));
            }
            // This action decides how the window ends, not the value returned below: lambdas that
            // trigger create and lambdas that trigger cancel both return mrNone, yet Execute
            // answers true for the one and false for the other.
            window.acCreateMobileJob->trigger();
            return mrNone;
        };
        EXPECT_TRUE(builder.Execute()) << c.Job;
        EXPECT_EQ(builder.HasRentalAgreement(), c.Agreement) << c.Job;
        EXPECT_EQ(payload, QStringLiteral("{\"reason\": \"x\"}"));
        const QJsonObject sent = SentJob();
        EXPECT_EQ(sent.value(QStringLiteral("jobName")).toString(), QString::fromLatin1(c.Job));
        // The key contains a hash sign and a blank, and what is sent is its encoded form with the
        // company's key as suffix, not the raw text.
        EXPECT_EQ(sent.value(QStringLiteral("entityId")).toString(),
                  TWEXPkey::EncodePkeyWithSuffix(QStringLiteral("#B 1"), QStringLiteral("c1")));
        EXPECT_EQ(sent.value(QStringLiteral("schemeId")).toString(), QStringLiteral("sch-north"));
        // The expected text comes from FormatDue itself since its offset depends on the zone of
        // the machine; the exact format is pinned down in a test of its own further down.
        EXPECT_EQ(sent.value(QStringLiteral("due")).toString(), TWEXMobile::FormatDue(due));
        // A guest is sent as the fixed id GUEST with the address in a member of its own, and that
        // member has to be missing for an ordinary user.
        EXPECT_EQ(sent.value(QStringLiteral("assignedUserId")).toString(),
                  c.Guest ? QStringLiteral("GUEST") : QStringLiteral("u1"));
        EXPECT_EQ(sent.contains(QStringLiteral("assignedEmailAddress")), c.Guest);
        EXPECT_EQ(sent.contains(QStringLiteral("linkedRequest")), c.Linked) << c.Job;
        if (c.Linked) {
            const QJsonObject linked = sent.value(QStringLiteral("linkedRequest")).toObject();
            EXPECT_EQ(linked.value(QStringLiteral("jobType")).toString(), QStringLiteral("RENT_AGREEMENT"));
            EXPECT_EQ(linked.value(QStringLiteral("assignedUserId")).toString(), QStringLiteral("u2"));
            // The linked job's entry in the reply names no secondary entity, so S-9 can reach the
            // linked request only by way of the main job.
            EXPECT_EQ(linked.value(QStringLiteral("secondaryEntityId")).toString(), QStringLiteral("S-9"))
                << "the main job's secondary entity";
            EXPECT_FALSE(linked.contains(QStringLiteral("assignedEmailAddress")))
                << "the main job's guest is not the linked job's";
        }
    }
}

TEST_F(MobileJobFlowTest, ARefusedJobKeepsTheWindowOpenAndCancelCreatesNone)
{
    CreateStatus = 500;
    TMobileJobCreationBuilder builder(TWEXMobile::metBooking, QStringLiteral("B1"), QString());
    // One showing of the window covers three steps: a create the server refuses, a create stopped
    // before sending, and the cancel. This works because the first two leave ModalResult at
    // mrNone.
    m_presenter.OnForm = [&](TForm& AForm) {
        auto& window = static_cast<TfrmCreateMobileJob&>(AForm);
        window.acCreateMobileJob->trigger();
        EXPECT_EQ(window.ModalResult(), mrNone) << "the user may correct the job";
        EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("Failed to create mobile job."));
        // Without a job name nothing is sent.
        const int sent = m_portal.Requests().size();
        window.edJobName->clear();
        window.acCreateMobileJob->trigger();
        EXPECT_EQ(m_portal.Requests().size(), sent);
        EXPECT_EQ(m_presenter.Messages.last().Text, QStringLiteral("Check Mandatory Fields"));
        // Execute has to come back with false here, and with no job created the builder must not
        // report an agreement either, although a job type was selected in the window.
        window.acCancel->trigger();
        return mrNone;
    };
    EXPECT_FALSE(builder.Execute());
    EXPECT_FALSE(builder.HasRentalAgreement());
}

TEST_F(MobileJobFlowTest, ARetryAfterARefusedCreateRunsTheStepBeforeItOnce)
{
    CreateStatus = 500;
    int extensions = 0;
    // The step before the create takes effect even when the create then fails. Repeating it on the
    // next attempt would apply it a second time, so the flow has to remember across attempts that
    // it was done.
    TMobileJobCreationBuilder builder(TWEXMobile::metBooking, QStringLiteral("B1"), QString());
    builder.SetBeforeCreate([&extensions](const QString&) { ++extensions; }, QStringLiteral("p"));
    m_presenter.OnForm = [&](TForm& AForm) {
        auto& window = static_cast<TfrmCreateMobileJob&>(AForm);
        window.acCreateMobileJob->trigger();
        EXPECT_EQ(window.ModalResult(), mrNone);
        // The server's route reads this member for each request, so the same open window now gets
        // an accepted create.
        CreateStatus = 200;
        window.acCreateMobileJob->trigger();
        return mrNone;
    };
    EXPECT_TRUE(builder.Execute());
    EXPECT_EQ(extensions, 1) << "the extension is applied once, not once per attempt";
}

TEST_F(MobileJobFlowTest, AFilledInGuestAddressSendsTheJobToTheGuestWhateverTheDropDownSays)
{
    // In the first case the user is picked after the guest's address was entered, and the address
    // still wins. In the last case neither is given, and the request must leave the assignee out
    // instead of sending an empty one.
    const struct
    {
        const char* Name;
        const char* Email;
        const char* User;
        const char* Assigned; // "" for no member
    } cases[] = {{"guest then a user chosen", "ada@example.com", "u1", "GUEST"},
                 {"a user, no address", "", "u1", "u1"},
                 {"nobody", "", "", ""}};
    for (const auto& c : cases) {
        TMobileJobCreationBuilder builder(TWEXMobile::metBooking, QStringLiteral("B1"), QString());
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmCreateMobileJob&>(AForm);
            window.cbSelectJob->setCurrentText(QStringLiteral("Inspection"));
            if (*c.Email) {
                window.acAssignToGuest->trigger();
                window.edGuestEmail->setCurrentText(QString::fromLatin1(c.Email));
            }
            // Index -1 takes away any selection in a combo box, which stands for nobody chosen.
            // The choice comes after the guest step so that it is the later of the two actions.
            window.cbUsers->setCurrentIndex(*c.User ? window.cbUsers->findData(QString::fromLatin1(c.User)) : -1);
            window.acCreateMobileJob->trigger();
            return mrNone;
        };
        EXPECT_TRUE(builder.Execute()) << c.Name;
        const QJsonObject sent = SentJob();
        EXPECT_EQ(sent.value(QStringLiteral("assignedUserId")).toString(), QString::fromLatin1(c.Assigned)) << c.Name;
        // A missing member also reads as empty text, so the comparison above cannot tell missing
        // from empty; this one can. The expression looks at the first character, which is zero for
        // "".
        EXPECT_EQ(sent.contains(QStringLiteral("assignedUserId")), *c.Assigned != 0) << c.Name;
        EXPECT_EQ(sent.value(QStringLiteral("assignedEmailAddress")).toString(), QString::fromLatin1(c.Email))
            << c.Name;
    }
}

TEST_F(MobileJobFlowTest, TheWindowGrowsForALinkedJobAndTheAgreementFollowsTheLinkedJobsName)
{
    // In the last row the linked job keeps its type, and just its name changes from "Agreement" to
    // "My agreement". The expected false shows that the agreement result goes by the linked job's
    // name and not by its type.
    const struct
    {
        const char* Name;
        const char* Job;
        bool Linked;
        const char* LinkedName; // nullptr: as proposed
        int Height;
        bool Agreement;
    } cases[] = {{"no linked job offered", "Handover", false, nullptr, 295, true},
                 {"linked job offered, not ticked", "Inspection", false, nullptr, 495, false},
                 {"the linked agreement job", "Inspection", true, nullptr, 495, true},
                 {"a linked name the user changed", "Inspection", true, "My agreement", 495, false}};
    // Slot 0 holds the height without a linked job and slot 1 the height with one. Later cases
    // overwrite slot 1, so the value of the last Inspection case is what is compared at the end.
    int heights[2] = {0, 0};
    for (const auto& c : cases) {
        TMobileJobCreationBuilder builder(TWEXMobile::metBooking, QStringLiteral("B1"), QString());
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmCreateMobileJob&>(AForm);
            // Choosing the job shows or hides the linked group and sets the height, so it has to
            // precede the measurements.
            window.cbSelectJob->setCurrentText(QString::fromLatin1(c.Job));
            // 295 and 495 as proposed, grown where the rows need more.
            EXPECT_GE(window.height(), std::max(c.Height, window.minimumSizeHint().height())) << c.Name;
            // The comparison yields 0 or 1 and serves as the index: 295 goes to slot 0, 495 to
            // slot 1.
            heights[c.Height == 495] = window.height();
            // isVisibleTo asks whether the group would show if the window did, so the answer does
            // not depend on the scripted window being on screen.
            EXPECT_EQ(window.lcgLinkedJobs->isVisibleTo(&window), c.Height == 495) << c.Name;
            EXPECT_EQ(window.ckCreateLinkedJob->isEnabled(), c.Height == 495) << c.Name;
            window.ckCreateLinkedJob->setChecked(c.Linked);
            if (c.LinkedName)
                window.edLinkedJobName->setText(QString::fromLatin1(c.LinkedName));
            window.acCreateMobileJob->trigger();
            return mrNone;
        };
        EXPECT_TRUE(builder.Execute()) << c.Name;
        EXPECT_EQ(builder.HasRentalAgreement(), c.Agreement) << c.Name;
        // Without a linked job the member is missing and toObject gives an empty object, which the
        // next check relies on.
        const QJsonObject linked = SentJob().value(QStringLiteral("linkedRequest")).toObject();
        EXPECT_EQ(linked.isEmpty(), !c.Linked) << c.Name;
        if (c.Linked)
            EXPECT_EQ(linked.value(QStringLiteral("jobName")).toString(),
                      QString::fromLatin1(c.LinkedName ? c.LinkedName : "Agreement"))
                << c.Name;
    }
    // Either height may exceed its nominal 295 or 495 where fonts need more room, so this relation
    // is what is certain to hold between them.
    EXPECT_LT(heights[0], heights[1]) << "the linked job's group makes the window taller";
}

TEST_F(MobileJobFlowTest, SeveralEntitiesGetOneFlowEachInTheirOrder)
{
    QStringList windows;
    // Cancelling the first window must not end the run: the second entity still gets its own
    // window, captioned with its registration.
    m_presenter.OnForm = [&](TForm& AForm) {
        windows << AForm.Caption();
        static_cast<TfrmCreateMobileJob&>(AForm).acCancel->trigger();
        return mrNone;
    };
    TWEXMobile::CreateMobileJobs({QStringLiteral("DM24 ABC"), QStringLiteral("DM24 XYZ")}, TWEXMobile::metVehicle);
    EXPECT_EQ(windows, (QStringList{QStringLiteral("DM24 ABC"), QStringLiteral("DM24 XYZ")}));
    // Cutting each target at the fixed part of the path drops whatever precedes it. Two entries
    // mean one lookup of job types for each entity.
    QList<QByteArray> asked;
    for (const TLocalHttpServer::Request& r : m_portal.Requests())
        if (r.Target.contains("/mobile/newEntityJobs/"))
            asked << r.Target.mid(r.Target.indexOf("/newEntityJobs/"));
    ASSERT_EQ(asked.size(), 2);
    // The check ends at DM24, ahead of the blank in the registration, whose encoding is not at
    // issue here.
    EXPECT_TRUE(asked[0].startsWith("/newEntityJobs/VEHICLE/DM24")) << asked[0].constData();
}

TEST(MobileJobRequestTest, OnlyTheMembersAJobHasAreSent)
{
    TWEXMobile* mobile = TWEXMobile::GetInstance();
    // An empty string or a zero TDateTime marks a value the job does not have. Such members must
    // be left out of the body, not sent empty. The fourth argument is the secondary entity; with
    // so many strings in a row, a swapped pair would still compile.
    const TCreateJobRequest bare(QStringLiteral("Job"), QStringLiteral("B1"), QString(), QStringLiteral("S2"),
                                 QStringLiteral("T"), QString(), QString(), TDateTime(0), 15, QString());
    const QJsonObject sent = QJsonDocument::fromJson(mobile->CreateJobBody(bare, nullptr, QString())).object();
    for (const char* absent : {"locationId", "assignedUserId", "due", "customJobType", "assignedEmailAddress",
                               "schemeId", "createdUserId", "linkedRequest"})
        EXPECT_FALSE(sent.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(sent.value(QStringLiteral("secondaryEntityId")).toString(), QStringLiteral("S2"));
    EXPECT_EQ(sent.value(QStringLiteral("expectedDurationMinutes")).toInt(), 15);
    // Works on a copy. The empty address leaves u1 in place, and the real one then replaces it
    // with GUEST, so the order of the two calls matters for what each check proves.
    TCreateJobRequest guest = bare;
    guest.AssignedUserId = QStringLiteral("u1");
    guest.AssignToGuestUser(QString());
    EXPECT_EQ(guest.AssignedUserId, QStringLiteral("u1")) << "an empty address changes nothing";
    guest.AssignToGuestUser(QStringLiteral("g@example.com"));
    EXPECT_EQ(guest.AssignedUserId, QStringLiteral("GUEST"));
    // Releases the singleton so that no client made here is carried into later tests.
    TWEXMobile::FreeInstance();
}

TEST(MobileJobRequestTest, TheDueIsLocalTimeWithTheWholeHoursOfTheZonesOffsetThatDay)
{
    // qgetenv gives a null array when the variable is unset and an empty one when it is set to
    // nothing. The guard needs that difference to put back exactly what was there, and it runs
    // even if the test leaves early.
    const QByteArray saved = qgetenv("TZ");
    const auto restore = qScopeGuard([&saved] {
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        // The C library keeps the zone it read last, so the restored variable has no effect on it
        // until tzset is called.
        tzset();
    });
    // The two Berlin rows show that the offset belongs to the day of the due and not to today:
    // +01:00 in January, +02:00 in July.
    const struct
    {
        const char* Zone;
        QDate Day;
        const char* Due;
    } cases[] = {{"Europe/Berlin", QDate(2027, 1, 31), "2027-01-31T10:30:00+01:00"},
                 {"Europe/Berlin", QDate(2027, 7, 1), "2027-07-01T10:30:00+02:00"},
                 {"America/New_York", QDate(2027, 1, 31), "2027-01-31T10:30:00-05:00"},
                 // The minutes of a half-hour zone are dropped.
                 {"Asia/Kolkata", QDate(2027, 1, 31), "2027-01-31T10:30:00+05:00"},
                 {"UTC", QDate(2027, 1, 31), "2027-01-31T10:30:00+00:00"}};
    for (const auto& c : cases) {
        qputenv("TZ", c.Zone);
        tzset();
        // A TDateTime carries no zone, so 10:30 is wall-clock time and stays 10:30 in the text of
        // every row, with just the offset changing.
        const TDateTime due = EncodeDateTime(c.Day.year(), c.Day.month(), c.Day.day(), 10, 30, 0, 0);
        EXPECT_EQ(TWEXMobile::FormatDue(due), QString::fromLatin1(c.Due)) << c.Zone;
    }
}

// The server's own portal stand-in answering the mobile calls of the demonstration company.
class MobileStandInTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so without this test the
        // code below would go on to use a server that may not exist.
        if (IsSkipped())
            return;
        // The base fixture's server is stopped and released before one that listens for HTTP takes
        // its place on the same database and key.
        m_server->Stop();
        m_server.reset();
        m_server = NewHttpListeningServer(*m_db, m_key);
        // The users have to exist before a token is issued for one of them. The returned name and
        // password pairs are kept for the job list test, which signs in with a password.
        m_passwords = m_server->SeedDemoUsers();
        // The token a log-on of the demonstration branch user hands out.
        WithServerDatabase(*m_server, [this](QSqlDatabase& db) {
            m_token = m_server->Tokens().Issue(db, TTokenPurpose::Portal, QStringLiteral("branch"));
        });
        // The old token and, below, the old settings are copied before being replaced, for
        // TearDown to put back.
        m_savedToken = TUserHTTPServiceCall::LoggedOnToken();
        TUserHTTPServiceCall::SetLoggedOnToken(m_token);
        m_saved = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        const QString url = PortalUserServiceURL(QStringLiteral("127.0.0.1"), m_server->HttpPort());
        // The address is captured by value because the lambda is called long after SetUp has
        // returned.
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
        m_scope = std::make_unique<TDialogPresenterScope>(m_presenter);
    }
    void TearDown() override
    {
        // After a skip nothing was saved, so restoring would overwrite the process-wide settings
        // and token with empty ones.
        if (!IsSkipped()) {
            TWEXMobile::FreeInstance();
            m_scope.reset();
            OnlineServiceSettings() = m_saved;
            TUserHTTPServiceCall::SetLoggedOnToken(m_savedToken);
        }
        ServerTest::TearDown();
    }
    QString m_token;
    QString m_savedToken;
    QList<QPair<QString, QString>> m_passwords;
    TOnlineServiceSettings m_saved;
    TScriptedDialogPresenter m_presenter;
    // Declared after the presenter it refers to, so it is destroyed first even when TearDown did
    // not reset it.
    std::unique_ptr<TDialogPresenterScope> m_scope;
};

TEST_P(MobileStandInTest, AJobCreatedForABookingIsCountedUntilItsPendingJobsAreDeleted)
{
    ASSERT_FALSE(m_token.isEmpty());
    TWEXMobile* mobile = TWEXMobile::GetInstance();
    TMobileJob types, linked;
    // The out-parameters take the linked table first and the types second, as in ReadEntityJobs.
    ASSERT_TRUE(mobile->GetNewEntityJobs(QStringLiteral("#B1001"), TWEXMobile::metBooking, QStringLiteral("CHECK_OUT"),
                                         linked, types));
    ASSERT_EQ(types.Table()->RecordCount(), 2) << "the check-out's types, not the linked agreement on its own";
    ASSERT_TRUE(types.LocateJobName(QStringLiteral("Check Out Inspection")));
    EXPECT_TRUE(types.Table()->FieldByName(QStringLiteral("HAS_LINKED_JOB"))->AsBoolean());
    ASSERT_EQ(linked.Table()->RecordCount(), 1);
    EXPECT_TRUE(linked.Table()->FieldByName(QStringLiteral("HAS_RA"))->AsBoolean());

    // Asked before anything is created, so that the later true can be put down to the job made
    // here.
    EXPECT_FALSE(mobile->HasCurrentJobs(QStringLiteral("#B1001"), TWEXMobile::metBooking, QString()));
    const TCreateJobRequest job(QStringLiteral("Check Out Inspection"), QStringLiteral("#B1001"), QString(), QString(),
                                QStringLiteral("CHECK_OUT_INSPECTION"), QStringLiteral("HQ"), QString(), TDateTime(0),
                                30, QString());
    const TCreateJobRequest agreement(QStringLiteral("Agreement"), QStringLiteral("#B1001"), QString(), QString(),
                                      QStringLiteral("RENT_AGREEMENT"), QStringLiteral("HQ"), QString(), TDateTime(0),
                                      15, QString());
    TMobileJobCreateResult result;
    // The linked job is passed by address, and a null pointer, as further down, means there is
    // none.
    mobile->CreateJob(job, &agreement, result);
    ASSERT_TRUE(result.Success) << result.Reply.toStdString();
    EXPECT_TRUE(mobile->HasCurrentJobs(QStringLiteral("#B1001"), TWEXMobile::metBooking, QString()));
    EXPECT_FALSE(mobile->HasCurrentJobs(QStringLiteral("#B1002"), TWEXMobile::metBooking, QString()))
        << "another booking";

    // A copy that differs in its type alone, so the refusal can have no other cause. The result
    // object is used again, which means the call has to overwrite the earlier success.
    TCreateJobRequest unknown = job;
    unknown.JobType = QStringLiteral("NO_SUCH_TYPE");
    mobile->CreateJob(unknown, nullptr, result);
    EXPECT_FALSE(result.Success);

    // The status probe is answered without the company's credentials; nothing else is.
    const QString base = OnlineServiceSettings().GetWEXRestServiceURL() + QStringLiteral("c1/mobile/");
    // Sends a bare GET without a token. The request is asynchronous, so a local event loop waits
    // for the finished signal before the status is read.
    const auto status = [](const QString& AUrl) {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(AUrl)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return code;
    };
    EXPECT_EQ(status(base + QStringLiteral("serviceName")), 200);
    EXPECT_EQ(status(base + QStringLiteral("countCurrentJobs/BOOKING/x")), 401);

    QString reason;
    // The create left two jobs on the booking, the inspection and its linked agreement. Both have
    // to go for the count below to be back at none.
    EXPECT_TRUE(mobile->DeletePendingMobileJobsForEntity(QStringLiteral("#B1001"), TWEXMobile::metBooking, reason))
        << reason.toStdString();
    EXPECT_FALSE(mobile->HasCurrentJobs(QStringLiteral("#B1001"), TWEXMobile::metBooking, QString()));
}

TEST_P(MobileStandInTest, TheChangesBetweenTwoInspectionsAreWhatDifferedInDisplayOrder)
{
    {
        // The braces end the life of this handle before the named connection is closed below; Qt
        // expects no QSqlDatabase copy to be in use when its connection is removed.
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("inspection-values"));
        // The columns are inspection, property, description, value and display order. Tyres read
        // the same in both inspections, which gives the comparison something to leave out.
        const char* const rows[][5] = {{"out-1", "FUEL", "Fuel level", "Full", "1"},
                                       {"out-1", "WING", "Nearside wing", "No damage", "2"},
                                       {"out-1", "TYRES", "Tyres", "Good", "3"},
                                       {"in-1", "FUEL", "Fuel level", "1/2", "1"},
                                       {"in-1", "WING", "Nearside wing", "Scratched", "2"},
                                       {"in-1", "TYRES", "Tyres", "Good", "3"}};
        for (const auto& row : rows)
            m_server->Database().RunNative(
                db,
                QStringLiteral("INSERT INTO portal_mobile_inspection_values (company_id, inspection_id, "
                               "property_id, description, visible, property_value, display_order) "
                               "VALUES ('c1', ?, ?, ?, -1, ?, ?)"),
                {QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2]),
                 QString::fromLatin1(row[3]), QString::fromLatin1(row[4]).toInt()});
    }
    TServerDatabase::Close(QStringLiteral("inspection-values"));
    struct TCase
    {
        const char* Name;
        const char* CheckOut;
        const char* CheckIn;
        bool Answered;
        QStringList Changes;
    };
    // With both inspections, TYRES is equal and drops out, leaving two changes. With the check-in
    // alone, each original value is empty, so TYRES counts as a change too and three are listed.
    // The last two cases must fail and list nothing.
    const TCase cases[] = {
        {"both inspections",
         "out-1",
         "in-1",
         true,
         {QStringLiteral("FUEL Full>1/2"), QStringLiteral("WING No damage>Scratched")}},
        {"the check-in alone",
         "",
         "in-1",
         true,
         {QStringLiteral("FUEL >1/2"), QStringLiteral("WING >Scratched"), QStringLiteral("TYRES >Good")}},
        {"an unknown check-in inspection", "out-1", "in-9", false, {}},
        {"another company's inspection", "out-1", "INSP-DB1004-IN", false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TkbmMemTable> changes;
        EXPECT_EQ(TWEXMobile::GetInstance()->GetInspectionChanges(QString::fromLatin1(c.CheckOut),
                                                                  QString::fromLatin1(c.CheckIn), changes),
                  c.Answered);
        QStringList found;
        // The table is read after failed calls as well, so GetInspectionChanges has to hand back
        // an empty table then and not a null pointer. The list keeps the row order, which makes
        // the final comparison check the display order too.
        for (changes->First(); !changes->Eof(); changes->Next())
            found << changes->FieldByName(QStringLiteral("PROPERTY_ID"))->AsString() + u' '
                         + changes->FieldByName(QStringLiteral("ORIGINAL_VALUE"))->AsString() + u'>'
                         + changes->FieldByName(QStringLiteral("CURRENT_VALUE"))->AsString();
        EXPECT_EQ(found, c.Changes);
    }
}

// The frogs of each kind with pictures behind their addresses; a picture is found by a listed
// id only, whatever else the address names.
TEST_P(MobileStandInTest, TheFrogsOfEachKindComeWithTheirPictures)
{
    // Fetches an address with a plain GET that has no token added, and returns the status with the
    // body once the local event loop has seen the reply finish.
    const auto get = [](const QString& AUrl) {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(AUrl)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const std::pair<int, QByteArray> answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                                reply->readAll()};
        reply->deleteLater();
        return answer;
    };
    QString firstPicture;
    for (const char* kind : {"EXTERIOR", "INTERIOR"}) {
        SCOPED_TRACE(kind);
        const QJsonArray frogs =
            QJsonDocument::fromJson(TWEXMobile::GetInstance()->GetFrogs(QString::fromLatin1(kind)).toUtf8()).array();
        // At least two frogs are needed for the check on distinct ids to mean anything.
        ASSERT_GE(frogs.size(), 2);
        QStringList ids;
        for (const QJsonValue& frog : frogs) {
            const QJsonObject o = frog.toObject();
            ids << o.value(QStringLiteral("id")).toString();
            EXPECT_FALSE(o.value(QStringLiteral("label")).toString().isEmpty());
            const auto [status, picture] = get(o.value(QStringLiteral("urlToImage")).toString());
            EXPECT_EQ(status, 200);
            // A JPEG begins with the two bytes FF D8, so an error page sent with status 200 would
            // not pass for a picture.
            EXPECT_TRUE(picture.startsWith("\xFF\xD8")) << "a JPEG";
            if (firstPicture.isEmpty())
                firstPicture = o.value(QStringLiteral("urlToImage")).toString();
        }
        // Removing duplicates shortens the list if an id occurs twice, and the two sizes then
        // differ.
        ids.removeDuplicates();
        EXPECT_EQ(ids.size(), frogs.size()) << "each frog its own id";
    }
    // A kind the server does not know has to raise an error and not come back as an empty list.
    EXPECT_THROW(TWEXMobile::GetInstance()->GetFrogs(QStringLiteral("ROOF")), EWEXMobile);
    // Adding 1 keeps the closing slash, so the names below can be appended directly.
    const QString folder = firstPicture.left(firstPicture.lastIndexOf(u'/') + 1);
    // The three names are an id that is not listed, a path with encoded slashes leading to another
    // folder, and a name with a file ending where an id belongs.
    for (const char* other : {"frog-none", "..%2Fschema%2Fcore.sql", "frog-exterior-van.jpg"})
        EXPECT_NE(get(folder + QLatin1String(other)).first, 200) << other;
}

TEST_P(MobileStandInTest, AVehiclesTrackersComeByItsRegistrationWithoutBlanks)
{
    {
        QSqlDatabase db = m_server->Database().Open(QStringLiteral("trackers"));
        // T2 goes in before T1, while the reply is expected to start with T1, so the order must
        // come from sorting and not from insertion.
        for (const char* id : {"T2", "T1"})
            m_server->Database().RunNative(
                db,
                QStringLiteral("INSERT INTO portal_vehicle_trackers (company_id, registration, tracker_id, tracker_name, "
                               "last_ping, last_position, odometer, distance_away) "
                               "VALUES ('c1', 'AB12CDE', ?, ?, NULL, 'Depot', 101, 'At site')"),
                {QString::fromLatin1(id), QStringLiteral("Unit ") + QLatin1String(id)});
        // Another company's tracker of the same registration is not this company's.
        m_server->Database().RunNative(
            db,
            QStringLiteral("INSERT INTO portal_vehicle_trackers (company_id, registration, tracker_id, tracker_name, "
                           "last_ping, last_position, odometer, distance_away) "
                           "VALUES ('c2', 'AB12CDE', 'T9', 'Other', NULL, '', 0, '')"),
            {});
    }
    TServerDatabase::Close(QStringLiteral("trackers"));
    TTracker tracker;
    // The rows hold AB12CDE and the question has a blank in it, so the blank has to be removed
    // somewhere on the way for the two to match.
    const QJsonObject reply =
        QJsonDocument::fromJson(tracker.GetVehicleTrackerDetails(QStringLiteral("AB12 CDE"), QStringLiteral("HQ")).toUtf8())
            .object();
    const QJsonArray trackers = reply.value(QStringLiteral("trackers")).toArray();
    ASSERT_EQ(trackers.size(), 2);
    EXPECT_EQ(trackers[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("T1"));
    // isNull is false for a missing member, so the database NULL has to arrive as a member whose
    // value is a JSON null.
    EXPECT_TRUE(trackers[0].toObject().value(QStringLiteral("lastPingDateTime")).isNull());
    EXPECT_EQ(trackers[1].toObject().value(QStringLiteral("trackerOdometer")).toInt(), 101);
    EXPECT_FALSE(reply.value(QStringLiteral("vehicleId")).toString().isEmpty());
    EXPECT_EQ(tracker.GetVehicleTrackerDetails(QStringLiteral("ZZ99 ZZZ"), QStringLiteral("HQ")), QString())
        << "a vehicle without trackers has no information";
}

TEST_P(MobileStandInTest, TheDemonstrationUsersMayTakeMobileJobsAndAnyLoggedOnUserListsThem)
{
    // Logged on as the branch user, who maintains no users.
    TWEXMobile* mobile = TWEXMobile::GetInstance();
    // The list has to be loaded before GetUsers is read. The table stays with the client and is
    // not freed here.
    mobile->LoadUsersForCompany();
    QStringList users;
    TkbmMemTable* t = mobile->GetUsers();
    for (t->First(); !t->Eof(); t->Next())
        users << t->FieldByName(QStringLiteral("VALUE"))->AsString();
    EXPECT_EQ(users, (QStringList{QStringLiteral("admin"), QStringLiteral("branch")}));
    TkbmMemTable forJob;
    mobile->GetUsersForJob(QStringLiteral("CHECK_OUT_INSPECTION"), forJob);
    EXPECT_EQ(forJob.RecordCount(), 2);
    // Without a log-on the list is refused.
    TUserHTTPServiceCall::SetLoggedOnToken(QStringLiteral("not-a-token"));
    // The false token set above stays in force until TearDown restores the earlier one. A call
    // that returns normally would go unnoticed without ADD_FAILURE, and the message is compared by
    // its beginning so that further detail after the status does not matter.
    try {
        mobile->LoadUsersForCompany();
        ADD_FAILURE() << "expected a refusal";
    } catch (const EWEXMobile& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Failed to Get Users : 401"))) << e.Message().toStdString();
    }
}

TEST_P(MobileStandInTest, TheJobListPageShowsTheJobsCreatedForTheEntity)
{
    QString password;
    for (const auto& [name, secret] : m_passwords)
        if (name == QLatin1String("branch"))
            password = secret;
    ASSERT_FALSE(password.isEmpty());
    // The setters are called through the concrete class before the object is handed to the
    // interface holder. From then on the holder is what the lambda below copies, and nothing here
    // deletes the object.
    auto* user = new TAuthenticatedUser();
    user->SetId(QStringLiteral("USR-BRANCH"));
    user->SetUserName(QStringLiteral("branch"));
    user->SetPassword(password);
    const TIntf<IUser> branch(user);
    const TWEXPortalUserAccess savedAccess = WEXPortalUserAccess();
    const TWEXBrowser::TOpener savedOpener = TWEXBrowser::Opener();
    QStringList opened;
    WEXPortalUserAccess() = {};
    WEXPortalUserAccess().GetAuthorisedUser = [branch](const QString&) { return branch; };
    // Records the address instead of starting a browser, and answers true as if the page had been
    // opened.
    TWEXBrowser::Opener() = [&opened](const QUrl& AUrl) {
        opened << AUrl.toString();
        return true;
    };
    // Created after the saved values and the list of addresses, so it runs before they are
    // destroyed. The opener refers to that list and has to be replaced while it still exists.
    const auto restore = qScopeGuard([&] {
        WEXPortalUserAccess() = savedAccess;
        TWEXBrowser::Opener() = savedOpener;
        TDisplayWEXUI::FreeInstance();
    });
    // Asks for the job list, expects exactly one address to be opened, and fetches that address as
    // a browser would. If the count is not one, the returned text appears in the failure output of
    // the checks for expected content.
    const auto page = [&opened](const QString& AEntity) {
        opened.clear();
        TWEXMobile::DisplayMobileJobList(QStringLiteral("c1"), AEntity, TWEXMobile::metVehicle);
        if (opened.size() != 1)
            return QByteArray("no page opened");
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(opened[0])));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    };
    EXPECT_TRUE(page(QStringLiteral("DM24 ABC")).contains("No mobile jobs.")) << page(QStringLiteral("DM24 ABC")).constData();
    TMobileJobCreateResult result;
    // The angle brackets in the job name test the page's HTML: the name has to come out as text
    // with &lt; and &gt;, not as a tag.
    TWEXMobile::GetInstance()->CreateJob(TCreateJobRequest(QStringLiteral("Yard <check>"), QStringLiteral("DM24 ABC"),
                                                           QString(), QString(), QStringLiteral("VEHICLE_INSPECTION"),
                                                           QStringLiteral("HQ"), QStringLiteral("USR-BRANCH"),
                                                           TDateTime(0), 30, QString()),
                                         nullptr, result);
    ASSERT_TRUE(result.Success) << result.Reply.toStdString();
    const QByteArray shown = page(QStringLiteral("DM24 ABC"));
    EXPECT_TRUE(shown.contains("Yard &lt;check&gt;")) << shown.constData();
    EXPECT_TRUE(shown.contains("PENDING")) << shown.constData();
    EXPECT_FALSE(page(QStringLiteral("DM24 XYZ")).contains("Yard")) << "another vehicle's page";
}

// Each TEST_P above runs once on SQLite and once on PostgreSQL, and BackendName supplies the
// suffix that tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, MobileStandInTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
