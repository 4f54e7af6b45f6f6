/*
 * Runs the client and driver windows against a database and checks that a save is stored whole or
 * not at all. Refuse makes the database reject writes to one table, ChangeEverythingAndSave edits
 * a company client through its window and saves, and Snapshot, taken before and after, shows
 * whether any row got through. The functions put in FormAnswers act as the user while a module's
 * edit method has its window open. The database is created when its URL is asked for and is
 * released last, after the registrations and the fixture.
 */
#include "ClientTestSupport.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerDatabase.h"
#include "TestDatabases.h"

#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/uAttributeNodeList.h"
#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/UfrmClientAddDriver.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/clients/fraClientBillingSchedule.h"
#include "Source/clients/fraClientGraceDayConfigurations.h"
#include "Source/clients/fraSplitBillingClientConfiguration.h"
#include "Source/clients/fraWebAccess.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The change note as a row of notes_history added to the window's save, as the note
// screens add theirs.
class TBatchChangeNotes : public IClientChangeNotes
{
public:
    void AddClientNote(TResolveBatch& ABatch, const QString& AText, const QString& AClientNo,
                       const QString& ANoteType) override
    {
        TQuorvelDataLayer* layer = QuorvelDataLayer();
        std::shared_ptr<TMWClientQuery> note(layer->CreateRawQuery(true));
        layer->SetTableName(note.get(), QStringLiteral("notes_history"));
        layer->SetKeyFields(note.get(), QStringLiteral("notes_history_pkey"));
        // The condition is false for every row, so the query opens empty but with the table's
        // columns, ready for the appended note.
        layer->SetSQL(note.get(), QStringLiteral("select * from notes_history where 1 = 2"));
        layer->OpenQuery(note.get(), {}, true, rlkFromComment);
        note->Append();
        // One fixed key is enough, because the refused saves leave no note behind and only the
        // last save of the test stores one.
        note->FieldByName(QStringLiteral("notes_history_pkey"))->SetAsString(QStringLiteral("#N1"));
        note->FieldByName(QStringLiteral("note"))->SetAsString(AText);
        note->FieldByName(QStringLiteral("entity_pkey"))->SetAsString(AClientNo);
        note->FieldByName(QStringLiteral("entity_name"))->SetAsString(QStringLiteral("CLIENT"));
        note->FieldByName(QStringLiteral("taken_at_site_details_id"))->SetAsString(QStringLiteral("HQ"));
        note->FieldByName(QStringLiteral("notes_history_type_pkey"))->SetAsString(ANoteType);
        note->Post();
        ABatch.Add(note.get());
        // Add receives only a raw pointer, and the local shared pointer ends with this method,
        // before the window's save is carried out. Handing over the shared pointer as well lets
        // the batch hold the query until then.
        ABatch.Keep(note);
    }
};

class TPassingTags : public INewClientTagCheck
{
public:
    // Lets the check pass without asking anything. The null function tells the caller that there
    // are no tag answers to add to the batch.
    bool CheckNewClientTags(const QString&, const QString&, std::function<void(TResolveBatch&)>& AAnswers) override
    {
        AAnswers = nullptr;
        return true;
    }
};

// The company window's save over every part it stores, on both backends: a database that
// refuses any one part's rows stores none of the others.
class ClientSaveTest : public ClientFixture, public testing::WithParamInterface<TSqlBackend>
{
protected:
    QString DatabaseUrl() override
    {
        // Asking for the URL creates the database. The object is kept in m_db so that the database
        // lasts until TearDown releases it.
        m_db = std::make_unique<TTestDatabase>(GetParam());
        return m_db->UrlText();
    }

    void SetUp() override
    {
        // A temporary object answers whether the backend can be used. The skip comes before the
        // fixture's own SetUp, so m_app is still unset when TearDown runs.
        if (!TTestDatabase(GetParam()).Available())
            GTEST_SKIP() << TTestDatabase::SkipReason();
        ClientFixture::SetUp();
        m_registrations.Add(
            TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); }));
        // The registry gets the address of a member of this test, so the registration has to be
        // cleared before the test object goes.
        m_registrations.Add(TUIManagerRegistry::Register<IClientChangeNotes>([this] { return &m_notes; }));
        m_registrations.Add(TUIManagerRegistry::Register<INewClientTagCheck>([this] { return &m_tags; }));
        // With change tracking on, the save also writes the change note, one of the parts the test
        // compares.
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsTrackChanges(true);
        Exec(QStringLiteral(
            "INSERT INTO GRACE_DAY_CONFIGURATION (GRACE_DAY_CONFIGURATION_ID, GRACE_DAY_CONFIGURATION_NAME, "
            "GRACE_DAY_CONFIGURATION_TYPE) VALUES ('gd-1', 'Sundays', 0)"));
    }

    void TearDown() override
    {
        // googletest calls TearDown after a skipped SetUp too. Without an application there is
        // nothing to take down.
        if (!m_app)
            return;
        // The registered functions capture this test, so they go first. The fixture follows, and
        // the database is released only when nothing of the fixture uses it any more.
        m_registrations.Clear();
        ClientFixture::TearDown();
        m_db.reset();
    }

    // A statement no client may send, on the server's own connection.
    void Ddl(const QString& ASql)
    {
        const QString name = QStringLiteral("client-save-ddl");
        {
            // Qt wants the connection and query objects destroyed before their named connection is
            // removed. The inner block ends their life ahead of the Close call.
            QSqlDatabase db = m_app->Server().Database().Open(name);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(ASql)) << q.lastError().text().toStdString();
        }
        TServerDatabase::Close(name);
    }

    // Every insert or update of the table fails in the database.
    void Refuse(const QString& ATable, bool AOn)
    {
        // Names the schema writes in capitals without quotes fold to lower case on PostgreSQL.
        const QString table = ATable == ATable.toUpper() ? ATable : u'"' + ATable + u'"';
        // A SQLite trigger covers one kind of statement, so inserts and updates need one each.
        // WEB_USER is written without quotes here, while Client, being mixed case, gets them.
        if (GetParam() == TSqlBackend::SQLite) {
            for (const char* kind : {"INSERT", "UPDATE"}) {
                // The name is built from the table and the kind alone, so the call that lifts the
                // refusal finds the trigger made by the earlier one: Client gives
                // refuse_Client_INSERT and refuse_Client_UPDATE.
                const QString trigger =
                    QStringLiteral("refuse_%1_%2").arg(ATable, QString::fromLatin1(kind)).replace(u' ', u'_');
                Ddl(AOn ? QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused by "
                                         "the test'); END")
                              .arg(trigger, QString::fromLatin1(kind), table)
                        : QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger));
            }
        } else {
            // NOT VALID skips the check of rows already in the table, so the constraint can be
            // added to a filled table. PostgreSQL still applies it to later inserts and updates,
            // and CHECK (false) fails them all.
            Ddl(AOn ? QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT refused_by_the_test CHECK (false) NOT VALID")
                          .arg(table)
                    : QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT refused_by_the_test").arg(table));
        }
    }

    // What each part of the save writes, as it stands in the database.
    QMap<QString, QString> Snapshot()
    {
        // The client row exists before the save, so its changed values are compared; a count would
        // stay the same. The other tables gain rows and are counted. The keys are also passed to
        // Refuse, so they must be the real table names.
        QMap<QString, QString> tables;
        tables[QStringLiteral("Client")] =
            Rows(QStringLiteral("select \"Contact Address1\", \"Contact Telephone No\" from \"Client\" "
                                "where \"Client No\" = '#C1002'"));
        for (const char* table :
             {"BOOKING_CONTACT", "ATTRIBUTE_VALUES", "WEB_USER", "GRACE_DAY_CONFIGURATION_ASSIGNMENT",
              "split_billing_client_configuration", "schedule_configuration", "billing_configuration", "notes_history"})
            tables[QString::fromLatin1(table)] =
                Rows(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)));
        return tables;
    }

    // Opens the demonstration company, changes every part the window stores and presses Save.
    // The text the save raised; the window's modal result in AClosed.
    QString ChangeEverythingAndSave(bool& AClosed)
    {
        // Filled from inside the window's answer, which runs during EditCompanyClient below.
        QString raised;
        AClosed = false;
        FormAnswers[QStringLiteral("frmCompanyClient")] = [&](TForm& AWindow) {
            auto& form = static_cast<TfrmCompanyClient&>(AWindow);
            // Grants the right to save and names a user, so the save does not depend on the rights
            // of a logged-in person.
            form.CheckSaveRight = [](const QString&, QString& AUser) {
                AUser = QStringLiteral("test");
                return true;
            };
            FillSources(form.ClientModule()->qSource());
            form.show();
            // Caught inside the answer so that the error text is kept and the window's modal
            // result can still be read afterwards.
            try {
                Set(form.dsClient()->DataSet(), "Contact Address1", QStringLiteral("1 New Street"));
                Set(form.dsClient()->DataSet(), "Contact Telephone No", QStringLiteral("01234 999000"));
                form.AddContact();
                Set(form.ClientModule()->qClientContacts(), "CONTACT_NAME", QStringLiteral("Pat Lee"));
                const TAttributeNodeList& nodes = form.AttributesFrame()->Nodes();
                for (int i = 0; i < nodes.Count(); ++i)
                    if (nodes.At(i)->DefinitionKey == QLatin1String("a77e0000-0000-4000-8000-000000000005"))
                        form.AttributesFrame()->SetRowValue(nodes.At(i), QStringLiteral("PAT LEE"));
                // Reports success without sending, so the new web user causes no real mail.
                form.WebAccessFrame()->SendMail = [](const QString&, const QString&, const QString&, const QString&,
                                                     QString&) { return true; };
                form.WebAccessFrame()->edtUsername->setText(QStringLiteral("pat.lee"));
                form.LoadGraceDays();
                // Set before Add, so that the choice comes from here and not from a picker. It
                // names the configuration inserted in SetUp.
                form.GraceDaysFrame()->SelectConfigurations = [](QStringList& AIDs, TGraceDayConfiguration*) {
                    AIDs = {QStringLiteral("gd-1")};
                    return mrOk;
                };
                form.GraceDaysFrame()->Add();
                form.LoadSplitBilling();
                form.SplitBillingFrame()->SetWillPay(QStringLiteral("CDW"), true);
                form.BillingScheduleFrame()->frameScheduleConfiguration->chkActive->setChecked(true);
                form.Save();
            } catch (const std::exception& e) {
                raised = ExceptionMessage(e);
            }
            // A save that failed does not leave mrOk, so the caller can tell a stored window from
            // one that stayed open.
            AClosed = form.ModalResult() == mrOk;
            return AClosed ? mrOk : mrCancel;
        };
        auto dm = NewModule();
        QString out;
        try {
            dm->EditCompanyClient(QStringLiteral("#C1002"), 1, out);
        } catch (const std::exception& e) {
            // The error caught inside the window is the first cause and is not overwritten by one
            // that follows from it.
            if (raised.isEmpty())
                raised = ExceptionMessage(e);
        }
        return raised;
    }

    std::unique_ptr<TTestDatabase> m_db;
    TBatchChangeNotes m_notes;
    TPassingTags m_tags;
};

TEST_P(ClientSaveTest, ARefusalOfAnyPartStoresNoneOfTheSaveAndTheWholeSaveStoresEveryPart)
{
    const QMap<QString, QString> before = Snapshot();
    // Each round blocks one table only. The full set of changes is then tried, so the parts that
    // are not blocked could show up in the snapshot if they were stored on their own.
    for (const QString& refused : before.keys()) {
        SCOPED_TRACE(refused.toStdString());
        Refuse(refused, true);
        bool closed = true;
        const QString raised = ChangeEverythingAndSave(closed);
        // Lifted before the checks, so the next round again has a single blocked table.
        Refuse(refused, false);
        EXPECT_TRUE(raised.startsWith(QStringLiteral("Failed To Resolve Transaction"))) << raised.toStdString();
        EXPECT_FALSE(closed);
        EXPECT_EQ(Snapshot(), before);
        // The failure reaches the caller as an exception, so no message box may have appeared as
        // well.
        EXPECT_EQ(Messages(), QString());
        m_presenter.Messages.clear();
    }

    // Nothing refused: every part is stored, so each refusal above did meet a row of the save.
    bool closed = false;
    EXPECT_EQ(ChangeEverythingAndSave(closed).toStdString(), std::string());
    EXPECT_TRUE(closed);
    const QMap<QString, QString> after = Snapshot();
    for (const QString& table : before.keys())
        EXPECT_NE(after.value(table), before.value(table)) << table.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select USERNAME from WEB_USER where RELATED_ITEM_ID = '#C1002'")),
              QStringLiteral("pat.lee"));
    EXPECT_EQ(Rows(QStringLiteral("select entity_pkey, notes_history_type_pkey from notes_history")),
              QStringLiteral("#C1002|CLIENT_MOD"));
}

TEST_P(ClientSaveTest, ADeclaredDriverIsStoredOnlyWithTheDriverWindowsOK)
{
    const QString drivers = QStringLiteral(
        "select \"Booking No\", \"Client No\" from \"Additional Driver\" where \"Client No\" = '#C1003'");
    const QString phone =
        QStringLiteral("select \"Contact Telephone No\" from \"Client\" where \"Client No\" = '#C1003'");
    const QString before = Rows(phone);
    ASSERT_EQ(Rows(drivers), QString());
    // Cancel comes first because it stores nothing: the OK round then starts from the same rows,
    // and the phone number read before the loop still holds for it.
    for (const TModalResult answer : {mrCancel, mrOk}) {
        SCOPED_TRACE(answer == mrOk ? "OK" : "Cancel");
        bool declared = false;
        auto dm = NewModule();
        FillSources(dm->qSource());
        FormAnswers[QStringLiteral("frmAddDriver")] = [&](TForm& AWindow) {
            auto& form = static_cast<TfrmAddDriver&>(AWindow);
            Set(dm->qAddDriver(), "Contact Telephone No", QStringLiteral("01234 555666"));
            form.Declare();
            EXPECT_EQ(Messages().toStdString(), std::string());
            declared = form.Declared();
            // Declaring stores nothing yet.
            EXPECT_EQ(Rows(drivers), QString());
            EXPECT_EQ(Rows(phone), before);
            return answer;
        };
        dm->EditAdditionalDriver(QStringLiteral("#C1003"), QStringLiteral("B1"), 0, false, QString());
        EXPECT_TRUE(declared);
        // Rows joins the columns of a row with a bar, so B1|#C1003 is one driver row of booking
        // B1.
        EXPECT_EQ(Rows(drivers), answer == mrOk ? QStringLiteral("B1|#C1003") : QString());
        EXPECT_EQ(Rows(phone), answer == mrOk ? QStringLiteral("01234 555666") : before);
    }
}

// Both tests run once for each backend, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, ClientSaveTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
