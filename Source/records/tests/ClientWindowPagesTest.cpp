/*
 * Exercises the two consent pages of the private client window with real modules and frames over a
 * test database. The tests change rows by SQL, load a frame, act on it and compare widget state or
 * stored rows with what is expected. They cover which window gets the pages, when an answer
 * reaches the table, which questions are required, and how a redaction is offered, scheduled and
 * cancelled. Modules are declared before the frames that use them, because the frames hold plain
 * pointers and locals are destroyed in reverse order.
 */
#include "RecordsFixture.h"

#include "Source/clients/UdmClient.h"
#include "Source/clients/UfrmClientPersonal.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/records/UdmGDPRConsent.h"
#include "Source/records/dTags.h"
#include "Source/records/fraClientConsent.h"
#include "Source/records/fraClientTag.h"
#include "Source/records/uClientWindowPages.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "middleware/mwClientQuery.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The consent pages of the private client window over a client of its own, "P9", with no
// bookings or invoices, and two marketing questions.
class ClientWindowPagesTest : public RecordsTest
{
protected:
    // The base set-up comes first, as the statements below need its database.
    void SetUp() override
    {
        RecordsTest::SetUp();
        PrepareConsentTables();
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\") values ('P9', "
                           "'P', 'NOBLE', 'ANN')"));
        // Its own questions in place of the demonstration company's.
        Exec(QStringLiteral("delete from TAG_SETUP_USAGE"));
        Exec(QStringLiteral("delete from TAG_SETUP"));
        // The ID doubles as the tag name, so one bound value fills both. REQUIRED is left unset
        // here, and a test that needs it sets it.
        for (const char* id : {"ts-mkt", "ts-news"})
            Exec(QStringLiteral("insert into TAG_SETUP (ID, TAG_NAME, QUESTION_TEXT, ENTITY_TYPE) values (:id, :id, "
                                "'Q', 'CLIENT')"),
                 {QString::fromLatin1(id)});
    }
    // Opens P9 afresh, so a test calls this after its SQL changes to have them in the client's
    // dataset. The caller owns the module and must keep it as long as a window or frame uses its
    // dataset.
    std::unique_ptr<TdmClient> Client()
    {
        auto dm = std::make_unique<TdmClient>();
        dm->OpenClient(QStringLiteral("P9"));
        return dm;
    }
};

TEST_F(ClientWindowPagesTest, OnlyThePrivateWindowGetsTheConsentPages)
{
    auto clients = Client();
    TfrmClientPersonal personal(clients.get());
    TClientWindowPages* pages = TClientWindowPages::GetInstance();
    for (const char* tab : {"GDPR Marketing", "GDPR Data Management"}) {
        // The unique_ptr deletes the page at the end of each round, while the window it was made
        // for still lives.
        std::unique_ptr<QWidget> page(pages->CreatePage(QString::fromLatin1(tab), &personal, nullptr));
        EXPECT_NE(page, nullptr) << tab;
    }
    // An unknown tab gives null, and so does a known tab on the wrong kind of window further down.
    EXPECT_EQ(pages->CreatePage(QStringLiteral("Billing"), &personal, nullptr), nullptr);
    auto companies = std::make_unique<TdmClient>();
    companies->OpenClient(QStringLiteral("#C1002"));
    TfrmCompanyClient company(companies.get());
    EXPECT_EQ(pages->CreatePage(QStringLiteral("GDPR Marketing"), &company, nullptr), nullptr);
}

TEST_F(ClientWindowPagesTest, AChangedResponseIsDatedAndStoredOnlyWithTheClient)
{
    TdmTags tags;
    const TDateTime now = EncodeDateTime(2026, 3, 4, 9, 30, 0, 0);
    // A fixed clock lets DATED be compared for equality.
    tags.Clock = [now] { return now; };
    TframeClientTag frame;
    frame.Bind(&tags, QStringLiteral("P9"));
    EXPECT_EQ(tags.qTags()->RecordCount(), 2) << "a row for every question of the client";
    // SetResponse edits the current row, so the row is located first and no load order is assumed.
    tags.qTags()->Locate(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("ts-mkt"));
    frame.SetResponse(QStringLiteral("NO"));
    EXPECT_EQ(tags.qTags()->FieldByName(QStringLiteral("DATED"))->AsDateTime(), now);
    // Unanswered rows are filtered out, so the result does not depend on whether they are stored
    // as well.
    const QString stored =
        QStringLiteral("select TAG_SETUP_ID, TAG_VALUE from TAG where ENTITY_ID = 'P9' and TAG_VALUE is not null");
    // The answer is already posted to the module's rows, yet the table must show nothing before
    // Save.
    EXPECT_EQ(Rows(stored), QString());
    frame.Save();
    EXPECT_EQ(Rows(stored), QStringLiteral("ts-mkt|NO"));
}

TEST_F(ClientWindowPagesTest, OnlyTheRowsOfRequiredQuestionsArePaintedYellow)
{
    Exec(QStringLiteral("update TAG_SETUP set REQUIRED = 'YES' where ID = 'ts-mkt'"));
    // An explicit NO shows that the value is compared, not merely checked for being filled.
    Exec(QStringLiteral("update TAG_SETUP set REQUIRED = 'NO' where ID = 'ts-news'"));
    TdmTags tags;
    TframeClientTag frame;
    frame.Bind(&tags, QStringLiteral("P9"));
    QStringList required;
    // RowRequired takes a grid record index, so the loop counts records and does not move the
    // dataset.
    for (int record = 0; record < tags.qTags()->RecordCount(); ++record)
        if (frame.RowRequired(record))
            required.append(frame.grdTags->CellValue(record, frame.grdTags->Column(0)).toString());
    EXPECT_EQ(required, QStringList{QStringLiteral("ts-mkt")});
}

TEST_F(ClientWindowPagesTest, RedactionIsOfferedOnlyWithoutAScheduleOrAReasonToKeepTheData)
{
    struct Case
    {
        // A null pointer stands for SQL null, meaning no redaction state at all.
        const char* State; // BVRLARiscMSG
        bool Booking;      // a booking gives a reason to keep the data
        bool Redactable;
        bool GroupShown;
        const char* Title;
        bool CancelEnabled;
    };
    // In the second case the booking alone blocks redaction. In the third the state alone blocks
    // it: the group appears, but nothing is left to cancel. The PENDING state is covered by the
    // next test.
    const Case cases[] = {
        {nullptr, false, true, false, "", false},
        {nullptr, true, false, false, "", false},
        {"DONE", false, false, true, "Redaction Date", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.State ? c.State : "none") << c.Booking);
        Exec(QStringLiteral("update \"Client\" set \"BVRLARiscMSG\" = :s where \"Client No\" = 'P9'"),
             {c.State ? QVariant(QString::fromLatin1(c.State)) : QVariant()});
        // Removes B9 of the round before; otherwise the third case would still have a booking, and
        // the disabled buttons would not prove that DONE blocks by itself.
        Exec(QStringLiteral("delete from \"Booking\""));
        if (c.Booking)
            Exec(
                QStringLiteral("insert into \"Booking\" (\"Booking No\", \"BookingNo\", \"Client No\", \"Status\", "
                               "\"Required CI Date\") "
                               "values ('B9', 'B9', 'P9', 'BOOKING', 99999)"));
        auto clients = Client();
        TdmGDPRConsent consent;
        TframeClientConsent frame;
        frame.Load(&consent, clients->qPersonalClient());
        EXPECT_EQ(frame.btnScheduleRedaction->isEnabled(), c.Redactable);
        EXPECT_EQ(frame.btnImmediateRedaction->isEnabled(), c.Redactable);
        // The frame is never shown, so isVisible would be false for its children in every case;
        // isHidden reports the group's own setting.
        EXPECT_EQ(!frame.gbScheduled->isHidden(), c.GroupShown);
        if (c.GroupShown)
            EXPECT_EQ(frame.gbScheduled->title(), QString::fromLatin1(c.Title));
        EXPECT_EQ(frame.btnCancelRedaction->isEnabled(), c.CancelEnabled);
    }
}

TEST_F(ClientWindowPagesTest, ScheduledRedactionClosesWithCancelAndItsCancellingWithOk)
{
    // Shared by both frames, so the final comparison also checks the order of the two results.
    QList<int> closed;
    const QString state = QStringLiteral("select \"BVRLARiscMSG\" from \"Client\" where \"Client No\" = 'P9'");
    {
        auto clients = Client();
        TdmGDPRConsent consent;
        TframeClientConsent frame;
        frame.CloseWindow = [&](int AResult) { closed.append(AResult); };
        frame.Load(&consent, clients->qPersonalClient());
        // Answering No must leave the state empty and must not close the window, which is why the
        // final list has no entry for it.
        MessageAnswers = {mrNo};
        EXPECT_FALSE(frame.Redact(false));
        EXPECT_EQ(Rows(state), QString());
        MessageAnswers = {mrYes};
        EXPECT_TRUE(frame.Redact(false));
        EXPECT_EQ(Rows(state), QStringLiteral("PENDING"));
    }
    // The first module and frame are gone by now, so what the second frame shows comes from the
    // stored PENDING state.
    auto clients = Client();
    TdmGDPRConsent consent;
    TframeClientConsent frame;
    frame.CloseWindow = [&](int AResult) { closed.append(AResult); };
    frame.Load(&consent, clients->qPersonalClient());
    EXPECT_FALSE(frame.btnScheduleRedaction->isEnabled());
    EXPECT_TRUE(frame.btnCancelRedaction->isEnabled());
    EXPECT_EQ(frame.gbScheduled->title(), QStringLiteral("Redaction Scheduled"));
    frame.CancelRedaction();
    EXPECT_EQ(Rows(state), QString());
    EXPECT_EQ(closed, (QList<int>{mrCancel, mrOk}));
}

} // namespace
