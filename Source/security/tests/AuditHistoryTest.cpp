/*
 * Checks the audit history window against an in-process server, once for each SQL backend. SetUp
 * fills the AUDIT table with six records, and the test opens the window for several category and
 * key pairs and compares the primary keys it lists. It then runs the modal entry point with a
 * scripted presenter in place of a user.
 */
#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Source/security/UfrmAuditHistory.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// An in-process server whose AUDIT table holds the records of bookings B1 and B2.
class AuditHistoryTest : public testing::TestWithParam<TSqlBackend>
{
protected:
    void SetUp() override
    {
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        m_db = std::make_unique<TTestDatabase>(GetParam());
        QV_REQUIRE_DATABASE(*m_db);
        m_app = std::make_unique<TInProcessAppClient>(m_db->UrlText());
        // The topics are chosen to tell an exact category from a mere prefix: "Booking" and
        // "Booking/..." belong to the category Booking, while "Bookings" does not. The last column
        // is the date and time as a number of days, rising from a1 to a6.
        const char* const records[][4] = {
            {"a1", "Booking/Back", "B1", "45000.5"}, {"a2", "Booking/Extended", "B1", "45001.5"},
            {"a3", "Booking/Back", "B2", "45002.5"}, {"a4", "Bookings", "B1", "45003.5"},
            {"a5", "Credit Cards", "B1", "45004.5"}, {"a6", "Booking", "B1", "45005.5"},
        };
        for (const auto& [key, topic, id, when] : records)
            RunOnServer(
                m_app->Server(),
                QStringLiteral("insert into AUDIT (AUDIT_PKEY, DATETIME, USERID, TOPIC, TOPICID, MESSAGESTR, SUCCESS) "
                               "values (?, ?, 'ADMIN', ?, ?, 'done', 1)"),
                {QString::fromLatin1(key), QString::fromLatin1(when).toDouble(), QString::fromLatin1(topic),
                 QString::fromLatin1(id)});
    }
    void TearDown() override
    {
        // The client goes before the database it was opened on, and the singletons are freed last.
        m_app.reset();
        m_db.reset();
        FreeSingletonManager();
    }
    // Moves the dataset's cursor to its end and returns the keys in the dataset's own order, so a
    // comparison checks the sorting too.
    static QStringList Keys(TMWClientQuery* AHistory)
    {
        QStringList keys;
        for (AHistory->First(); !AHistory->Eof(); AHistory->Next())
            keys << AHistory->FieldByName(QStringLiteral("AUDIT_PKEY"))->AsString();
        return keys;
    }

    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TInProcessAppClient> m_app;
};

// For Booking and B1 the records a1, a2 and a6 qualify and come out as a6, a2, a1 by falling date.
// a3 has another key, a4 is of the topic "Bookings" and a5 of "Credit Cards".
TEST_P(AuditHistoryTest, TheHistoryOfARecordIsItsCategorysRecordsNewestFirst)
{
    const struct
    {
        const char* Category;
        const char* Key;
        QStringList Keys;
    } cases[] = {
        {"Booking", "B1", {QStringLiteral("a6"), QStringLiteral("a2"), QStringLiteral("a1")}},
        {"Booking", "B2", {QStringLiteral("a3")}},
        {"Booking", "B9", {}},
        // A pattern character in the category matches itself only.
        {"Booking%", "B1", {}},
    };
    for (const auto& c : cases) {
        TfrmAuditHistory form(QString::fromLatin1(c.Category), QString::fromLatin1(c.Key));
        EXPECT_EQ(Keys(form.History()), c.Keys) << c.Category << " " << c.Key;
        EXPECT_EQ(form.Caption(), QStringLiteral("View History"));
    }
    TScriptedDialogPresenter presenter;
    // Stands in for the modal run: it clicks Close and returns the result which that click left on
    // the form.
    presenter.OnForm = [](TForm& AForm) {
        static_cast<TfrmAuditHistory&>(AForm).btnClose->click();
        return AForm.ModalResult();
    };
    TDialogPresenterScope scope(presenter);
    TfrmAuditHistory::ShowAuditHistory(QStringLiteral("Booking"), QStringLiteral("B1"));
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmAuditHistory")});
}

INSTANTIATE_TEST_SUITE_P(Backends, AuditHistoryTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
