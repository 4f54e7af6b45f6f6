/*
 * Drives the client, driver, document, invoice and insurance windows through their widgets and
 * checks what reaches the dataset, the database, the scripted presenter and the neighbouring
 * screens. Those screens are interfaces, doubled here by small recorders that are registered in
 * TUIManagerRegistry for as long as a TRegistration lives. Settings and registrations are put in
 * place before the window that depends on them is built; a window built without the neighbour is
 * expected to have the matching button off. A module from ClientFixture is declared before its
 * window, so it outlives it.
 */
#include "ClientTestSupport.h"

#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/clients/IClientNeighbours.h"
#include "Source/clients/UfrmClientAddDriver.h"
#include "Source/clients/UfrmClientPersonal.h"
#include "Source/clients/UfrmCompanyClient.h"
#include "Source/clients/fraClientConsolidatedInvoices.h"
#include "Source/clients/fraClientDocuments.h"
#include "Source/clients/uClientAttachment.h"
#include "Source/clients/uClientRiskButton.h"
#include "Source/insurance/UfrmBookInsurance.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include <QDoubleSpinBox>

#include <QFile>
#include <QTimeEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QToolButton>

namespace {

// Stands in for the query screens with an in-memory list. ExecuteAndShow runs no SQL but records
// the text, so a test can compare the final statement after the client number has been put in.
class TStoredQueries : public IUserDefinedQueries
{
public:
    QList<QPair<QString, QString>> Stored;
    QStringList Run;
    bool FindQueryText(const QString& AQueryName, QString& AText) override
    {
        // The name must match exactly, including case, and the first match wins. On a miss AText
        // is left as it was.
        for (const auto& [name, text] : Stored)
            if (name == AQueryName) {
                AText = text;
                return true;
            }
        return false;
    }
    void ExecuteAndShow(const QString& AText) override { Run.append(AText); }
    QList<QPair<QString, QString>> GetQueries() override { return Stored; }
};

// Turns calls into lines of text in one list, so a single comparison checks screen, arguments and
// order: AddNote("HQ", "#C1001") becomes "task HQ #C1001".
class TNoteWindows : public IClientNoteWindows
{
public:
    QStringList Calls;
    void ShowEntityNotes(const QString& AClientNo) override { Calls.append(QStringLiteral("notes ") + AClientNo); }
    void AddNote(const QString& ASiteID, const QString& AClientNo) override
    {
        Calls.append(QStringLiteral("task ") + ASiteID + u' ' + AClientNo);
    }
    void ShowEntityAlertNotes(const QString& AClientNo) override
    {
        Calls.append(QStringLiteral("alerts ") + AClientNo);
    }
};

// The private, company and driver windows over the demonstration clients: #C1001 a private
// client, #C1002 a company, #C1003 a driver.
class ClientWindowActionsTest : public ClientFixture
{
protected:
    std::unique_ptr<TdmClient> Driver()
    {
        // The driver is loaded by opening qAddDriver with the client number as its parameter,
        // whereas Private goes through OpenClient.
        auto dm = NewModule();
        QuorvelDataLayer()->OpenQuery(dm->qAddDriver(), {QStringLiteral("#C1003")}, true, 0);
        return dm;
    }
    std::unique_ptr<TdmClient> Private()
    {
        auto dm = NewModule();
        dm->OpenClient(QStringLiteral("#C1001"));
        return dm;
    }
    static bool Hidden(QWidget* AForm, const char* AName)
    {
        // isHidden reports whether the widget itself was hidden. isVisible would not do, since
        // these windows are never shown and their children would all count as invisible. A name
        // that is not found fails the test and returns false instead of dereferencing null.
        auto* w = AForm->findChild<QWidget*>(QString::fromLatin1(AName));
        EXPECT_NE(w, nullptr) << AName;
        return w && w->isHidden();
    }
};

TEST_F(ClientWindowActionsTest, TheCourtesySystemHidesTheLicenceDetailsAndKeepsAMandatoryOccupation)
{
    struct Case
    {
        bool Courtesy;
        bool OccupationMandatory;
        bool LicenceHidden;
        bool PrivateOccupationHidden;
    };
    // The private occupation is hidden when the courtesy system is on and the occupation is not
    // mandatory. The last two rows differ in the mandatory setting alone: the licence details are
    // hidden in both, but the occupation comes back in the last.
    const Case cases[] = {{false, false, false, false},
                          {false, true, false, false},
                          {true, false, true, true},
                          {true, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Courtesy << c.OccupationMandatory);
        QuorvelConfigManager()->GeneralSettingsConfigGroup()->WriteBool(QStringLiteral("GENERAL_COURTESY_SYSTEM"),
                                                                        c.Courtesy);
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientDetailsOccupationMandatory(
            c.OccupationMandatory);
        // Both windows are built anew in each round, after the two settings have been written, so
        // no widget state carries over from the round before.
        auto clients = Private();
        TfrmClientPersonal client(clients.get());
        for (const char* name : {"gbLicenceAddress", "cbSex", "lcbEmploymentStatus", "btnCopyContact"})
            EXPECT_EQ(Hidden(&client, name), c.LicenceHidden) << name;
        EXPECT_EQ(Hidden(&client, "edtOccupation"), c.PrivateOccupationHidden);
        EXPECT_EQ(Hidden(&client, "btnPickOccupation"), c.PrivateOccupationHidden);

        // The driver window hides the occupation whatever the setting.
        auto drivers = Driver();
        // In the last round, with both settings true, edtOccupation is hidden here while the
        // private window above still shows it.
        TfrmAddDriver driver(drivers.get(), false, QStringLiteral("B1"));
        for (const char* name : {"gbLicenceAddress", "gbLicenceDetails", "cbSex", "edtOccupation", "btnPickOccupation"})
            EXPECT_EQ(Hidden(&driver, name), c.LicenceHidden) << name;
        // The employment status stays in the driver window even with the courtesy system on,
        // unlike in the private window, where it goes with the licence details.
        EXPECT_FALSE(Hidden(&driver, "lcbEmploymentStatus"));
    }
}

TEST_F(ClientWindowActionsTest, TheReportsDropDownOffersTheStoredClientQueriesAndRunsThemForTheClient)
{
    auto clients = Private();
    {
        TfrmClientPersonal form(clients.get());
        EXPECT_FALSE(form.btnReports->isEnabled()) << "no stored queries without the query screens";
    }
    TStoredQueries queries;
    // The factory returns a local object, so queries is declared first and is still alive when the
    // registration ends.
    const TRegistration userDefinedQueriesRegistration =
        TUIManagerRegistry::Register<IUserDefinedQueries>([&] { return &queries; });
    // The menu takes queries whose text begins with the marker "@:client_id". "Fleet list" has no
    // marker, and the leading blank in "Indented" is enough to keep it out, which leaves "Client
    // spend".
    queries.Stored = {
        {QStringLiteral("Fleet list"), QStringLiteral("select * from Vehicle")},
        {QStringLiteral("Client spend"), QStringLiteral("@:client_id select sum(x) from t where c = :client_id")},
        {QStringLiteral("Indented"), QStringLiteral(" @:client_id select 1")}};
    {
        TfrmClientPersonal form(clients.get());
        ASSERT_TRUE(form.btnReports->isEnabled());
        QStringList items;
        for (QAction* a : form.btnReports->menu()->actions())
            items.append(a->text());
        EXPECT_EQ(items, QStringList{QStringLiteral("Client spend")});
        // Triggering the item must strip the marker and replace the parameter with the quoted
        // number of the open client, so "c = :client_id" arrives as "c = '#C1001'".
        form.btnReports->menu()->actions().first()->trigger();
        EXPECT_EQ(queries.Run, QStringList{QStringLiteral("select sum(x) from t where c = '#C1001'")});
    }
    // Index 1 is "Client spend". Two queries remain stored, so the button goes off because none of
    // them suits a client, not because the list is empty.
    queries.Stored.removeAt(1);
    TfrmClientPersonal form(clients.get());
    EXPECT_FALSE(form.btnReports->isEnabled()) << "a drop-down without items stays off";
}

TEST_F(ClientWindowActionsTest, NewTaskAndTheNotesListGoToTheNoteScreensForTheClientOrDriver)
{
    TNoteWindows notes;
    auto clients = Private();
    {
        // Without registered note screens both buttons are off. The window is left in its own
        // block because the next one has to be built after the registration.
        TfrmClientPersonal form(clients.get());
        EXPECT_FALSE(form.btnNewTask->isEnabled());
        EXPECT_FALSE(form.btnViewNotes->isEnabled());
    }
    const TRegistration clientNoteWindowsRegistration =
        TUIManagerRegistry::Register<IClientNoteWindows>([&] { return &notes; });
    {
        TfrmClientPersonal form(clients.get());
        form.btnNewTask->click();
        form.btnViewNotes->click();
    }
    auto drivers = Driver();
    TfrmAddDriver driver(drivers.get(), false, QStringLiteral("B1"));
    driver.findChild<QPushButton*>(QStringLiteral("btnNewTask"))->click();
    // HQ is the site given in ClientTestApplication, and the driver's task carries the driver's
    // own number. The list holds no "alerts" line although two windows were built since the
    // registration: neither was shown, and the alerts come with showing.
    EXPECT_EQ(notes.Calls, (QStringList{QStringLiteral("task HQ #C1001"), QStringLiteral("notes #C1001"),
                                        QStringLiteral("task HQ #C1003")}));

    // Opening a stored client's window raises its alerts, once however often it is shown.
    notes.Calls.clear();
    {
        TfrmClientPersonal form(clients.get());
        form.show();
        form.hide();
        form.show();
    }
    EXPECT_EQ(notes.Calls, QStringList{QStringLiteral("alerts #C1001")});
}

TEST_F(ClientWindowActionsTest, DocumentRowsArePaintedOnlyWhileValidatingAndByTheRolesEnforcement)
{
    // Switched on before the frames are built, as the test needs document rows to look at.
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    struct Case
    {
        const char* Title;
        int Role;
        bool Validating;
        bool KnownType;
        bool ForceExpiry;
        int EnforceForDriver;
        bool Marked;
    };
    // For a hirer the row's own ForceExpiry decides; for an additional driver it is
    // ENFORCE_FOR_ADD_DRIVER of the type. The driver cases set the two against each other: false
    // with -1 is marked, true with 0 is not. A row whose type is missing stays unmarked for both
    // roles, whatever the flags say.
    const Case cases[] = {
        {"hirer, not validating", TClientAttachment::roleHirer, false, true, true, -1, false},
        {"hirer, enforced row", TClientAttachment::roleHirer, true, true, true, 0, true},
        {"hirer, row not enforced", TClientAttachment::roleHirer, true, true, false, -1, false},
        {"hirer, type no longer there", TClientAttachment::roleHirer, true, false, true, -1, false},
        {"driver, type enforced for drivers", TClientAttachment::roleAdditionalDriver, true, true, false, -1, true},
        {"driver, type not enforced for drivers", TClientAttachment::roleAdditionalDriver, true, true, true, 0, false},
        {"driver, type no longer there", TClientAttachment::roleAdditionalDriver, true, false, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // Clears the rows left by the round before. The assertion below that the documents are not
        // empty relies on LoadForClient supplying rows by itself.
        Exec(QStringLiteral("delete from CLIENT_ATTACHMENT"));
        // There is no where clause, so whichever type the first row turns out to have carries the
        // value of this case. It is written before the frame loads.
        Exec(QStringLiteral("update CLIENT_ATTACHMENT_TYPE set ENFORCE_FOR_ADD_DRIVER = %1").arg(c.EnforceForDriver));
        auto clients = Private();
        TframeClientDocuments frame(clients.get(), c.Role);
        frame.LoadForClient(QStringLiteral("#C1001"), true);
        TClientAttachment* documents = clients->GetClientAttachment();
        ASSERT_FALSE(documents->IsEmpty());
        documents->Edit();
        documents->SetForceExpiry(c.ForceExpiry);
        // An ID that matches no type stands for a type that has been removed since the row was
        // stored.
        if (!c.KnownType)
            documents->SetAttachmentTypeID(QStringLiteral("gone"));
        documents->Post();
        // Set after the post, so that RowMarked judges the finished row. In the first case the row
        // is enforced, and this flag alone keeps it unmarked.
        frame.SetValidationMode(c.Validating);
        EXPECT_EQ(frame.RowMarked(0), c.Marked);
    }
}

TEST_F(ClientWindowActionsTest, TheDriversDocumentCanBeViewedOnlyOnceItHasAFile)
{
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(true);
    auto drivers = Driver();
    TfrmAddDriver driver(drivers.get(), false, QStringLiteral("B1"));
    EXPECT_FALSE(driver.frameDocuments->btnViewAttachment->isEnabled());

    // The module and the window's document frame work on the same attachments, so the file address
    // can be given here without going through the scan or browse steps.
    TClientAttachment* documents = drivers->GetClientAttachment();
    documents->Edit();
    documents->SetAttachmentURL(QStringLiteral("http://cdn.example/c3/licence.pdf"));
    documents->Post();
    driver.frameDocuments->grdAttachments->SetFocusedRecord(0);
    // Emitted by hand so that the frame looks at the row again now that it has a file, even if
    // record 0 was already the focused one.
    emit driver.frameDocuments->grdAttachments->FocusedRecordChanged(0, 0);
    EXPECT_TRUE(driver.frameDocuments->btnViewAttachment->isEnabled());
    QStringList opened;
    // Replaces the real opening of the address, so the click starts no outside program and the
    // address can be checked.
    driver.frameDocuments->Opener = [&](const QString& AUrl) {
        opened.append(AUrl);
        return true;
    };
    driver.frameDocuments->btnViewAttachment->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://cdn.example/c3/licence.pdf")});

    // The private window keeps View on: a row without a file asks to scan or browse.
    auto clients = Private();
    TfrmClientPersonal client(clients.get());
    EXPECT_TRUE(client.frameDocuments->btnViewAttachment->isEnabled());
}

TEST_F(ClientWindowActionsTest, AClientQueryRunsWithoutItsTitleAndMarkerAndWithTheClientNumber)
{
    TStoredQueries queries;
    const TRegistration userDefinedQueriesRegistration =
        TUIManagerRegistry::Register<IUserDefinedQueries>([&] { return &queries; });
    // The second case drops a quoted title together with the marker. The third begins with
    // neither, so nothing is cut, and the "@:client_id" further on is treated as a parameter. The
    // last shows that the whole name has to match: ":client_idx" stays although it begins with
    // ":client_id".
    const struct
    {
        const char* Stored;
        const char* Run;
    } cases[] = {
        {"@:client_id select * from t where c = :client_id", "select * from t where c = '#C1001'"},
        {"\"Spend\" @:client_id select 1 from t where c = @:client_id", "select 1 from t where c = '#C1001'"},
        {"select * from t where c = @:client_id and d = :client_id",
         "select * from t where c = '#C1001' and d = '#C1001'"},
        {"select * from t where c = :client_id or d = :client_id or e = :client_idx",
         "select * from t where c = '#C1001' or d = '#C1001' or e = :client_idx"},
    };
    auto clients = Private();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        queries.Stored = {{QStringLiteral("Q"), QString::fromUtf8(c.Stored)}};
        queries.Run.clear();
        // The query is stored as "Q", and FindQueryText compares exactly, so the ampersand, the
        // mnemonic sign of a menu text, has to be removed before the lookup.
        clients->RunClientQuery(QStringLiteral("&Q"));
        EXPECT_EQ(queries.Run, QStringList{QString::fromUtf8(c.Run)});
    }
    queries.Run.clear();
    // A name that is no longer stored runs nothing.
    clients->RunClientQuery(QStringLiteral("Gone"));
    EXPECT_TRUE(queries.Run.isEmpty());

    // A client number holding a quote stays one value: its quote is doubled.
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\") values ('#C1''9', 'P', 'O''HARA')"));
    auto quoted = NewModule();
    // The insert above doubles the quote for SQL, so the stored number is #C1'9. It is passed here
    // with its single quote and must come out doubled once in the statement.
    quoted->OpenClient(QStringLiteral("#C1'9"));
    queries.Stored = {{QStringLiteral("Q"), QStringLiteral("@:client_id select * from t where c = :client_id")}};
    queries.Run.clear();
    quoted->RunClientQuery(QStringLiteral("Q"));
    EXPECT_EQ(queries.Run, QStringList{QStringLiteral("select * from t where c = '#C1''9'")});
}

// Records the type and the ID of an invoice as one text, such as "14 #DEMO-CINV1".
class TInvoiceScreens : public IClientInvoices
{
public:
    QStringList Shown;
    void ShowInvoice(int AInvoiceType, const QString& AInvoiceID) override
    {
        Shown.append(QString::number(AInvoiceType) + u' ' + AInvoiceID);
    }
};

TEST_F(ClientWindowActionsTest, TheConsolidatedInvoicesOpenInTheInvoiceScreensAndExportTheirComponents)
{
    // Adds a second consolidated invoice for the company beside the seeded 2001, so that the order
    // of the list can be checked.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                       "\"Site_ID\", \"InvoiceDate\", \"GrossTotal\") "
                       "values ('#OLD-CINV', '1990', 14, '#C1002', 'HQ', 45600, 10)"));
    {
        TframeClientConsolidatedInvoices frame;
        EXPECT_FALSE(frame.btnViewInvoice->isEnabled()) << "no invoice screens to open it in";
    }
    TInvoiceScreens screens;
    const TRegistration clientInvoicesRegistration =
        TUIManagerRegistry::Register<IClientInvoices>([&] { return &screens; });
    TframeClientConsolidatedInvoices frame;
    // The registration already exists when this second frame is built, unlike for the one in the
    // block above.
    frame.LoadForClient(QStringLiteral("#C1002"));
    TDataSet* rows = frame.grdInvoices->DataSet();
    QStringList listed;
    for (rows->First(); !rows->Eof(); rows->Next())
        listed.append(rows->FieldByName(QStringLiteral("InvoiceNo"))->AsString());
    EXPECT_EQ(listed, (QStringList{QStringLiteral("2001"), QStringLiteral("1990")}))
        << "only consolidated invoices, newest first";

    // The loop left the cursor behind the last row. ViewInvoice works on the current row, so the
    // cursor goes back to invoice 2001, whose ID is #DEMO-CINV1.
    rows->First();
    frame.ViewInvoice();
    // A row whose type was never stored is a consolidated invoice.
    rows->Edit();
    rows->FieldByName(QStringLiteral("Type"))->Clear();
    rows->Post();
    frame.ViewInvoice();
    EXPECT_EQ(screens.Shown, (QStringList{QStringLiteral("14 #DEMO-CINV1"), QStringLiteral("14 #DEMO-CINV1")}));

    const QString file = m_dir.filePath(QStringLiteral("summary"));
    QStringList asked;
    // The first call returns an empty name, as a cancelled dialog does, and later calls return the
    // file. The name is recorded before the size is tested, so size 1 means the first call.
    frame.AskFileName = [&] {
        asked.append(file);
        return asked.size() == 1 ? QString() : file;
    };
    frame.ExportComponentSummary();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".csv"))) << "a cancelled dialog writes nothing";
    // The chosen name has no extension; the export is expected to add ".csv" itself.
    frame.ExportComponentSummary();
    QFile written(file + QStringLiteral(".csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray bytes = written.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark";
    // mid(3) drops the three bytes of the mark, which would otherwise stand before the first
    // quote. Skipping empty parts removes the piece after a final line break.
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // One heading and the two components of the current invoice, 2001. Invoice 1990 is in the list
    // too but adds no line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"InvoiceNo\""))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"2001/1\""))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"2001/2\""))) << lines[2].toStdString();
    // Two exports were asked for but there is one message, so the cancelled one says nothing.
    EXPECT_EQ(Messages(), QStringLiteral("File saved in ") + file + QStringLiteral(".csv"));

    // Where a customer's import needs the old code page, the setting asks for it.
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('GENERAL_CSV_EXPORT_ENCODING', 'WINDOWS-1252')"));
    // Dropping the manager makes the next use build a new one, which reads the row just inserted.
    // The one in use until now was made before that row existed.
    FreeQuorvelConfigManager();
    // The file has to be closed before the export writes it again, and a QFile that is still open
    // could not be opened a second time below.
    written.close();
    frame.ExportComponentSummary();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    bytes = written.readAll();
    // The text begins directly with the quote of the heading, so no byte-order mark is written in
    // this encoding.
    EXPECT_TRUE(bytes.startsWith("\"InvoiceNo\"")) << bytes.left(20).toHex().constData();
}

TEST_F(ClientWindowActionsTest, TheMailButtonFollowsTheAddressAndWritesFromTheHireCompany)
{
    // The company name appears in the subject and again in the body after three line breaks, each
    // written as %0D%0A. Blanks become %20 and an ampersand becomes %26.
    const struct
    {
        const char* Company;
        const char* Url;
    } urls[] = {
        {"NORTHAM HIRE",
         "mailto:ann@example.org?subject=Email%20from%20NORTHAM%20HIRE&body=%0D%0A%0D%0A%0D%0ANORTHAM%20HIRE"},
        // An ampersand in the name stays in the subject instead of starting another field.
        {"A&B VANS", "mailto:ann@example.org?subject=Email%20from%20A%26B%20VANS&body=%0D%0A%0D%0A%0D%0AA%26B%20VANS"},
    };
    for (const auto& u : urls)
        EXPECT_EQ(TfrmClient::MailToUrl(QStringLiteral("ann@example.org"), QString::fromUtf8(u.Company)),
                  QString::fromUtf8(u.Url));

    auto clients = Private();
    TfrmClientPersonal form(clients.get());
    auto* mail = form.findChild<QToolButton*>(QStringLiteral("btnMail"));
    ASSERT_NE(mail, nullptr);
    // One window goes through all three texts, so the button must also turn off again after a
    // valid address. Text without an address form counts the same as an empty box.
    const std::pair<const char*, bool> texts[] = {
        {"anna.parker@example.org", true}, {"", false}, {"anna at example", false}};
    for (const auto& [text, enabled] : texts) {
        form.edtEmail->setText(QString::fromUtf8(text));
        EXPECT_EQ(mail->isEnabled(), enabled) << text;
    }
}

TEST_F(ClientWindowActionsTest, MakeRiskReportOnlyReadsWhateverTheWindowHolds)
{
    // With a birth date of 1 March 2000, a test on 1 March 2016 falls on the 16th birthday, while
    // 1 March 2015 gives an age of 15. The report must open in all three cases, so neither the age
    // nor the address is allowed to stop it.
    const struct
    {
        const char* Title;
        const char* Email;
        int TestYear; // Date of Test for a client born 1 March 2000, issued by "DVLA"
    } cases[] = {
        {"checks would pass", "anna.parker@example.org", 2016},
        {"under 16 at the test", "anna.parker@example.org", 2015},
        {"an invalid address", "anna at example", 2016},
    };
    const QString stored =
        QStringLiteral("select \"EMail\", CLIENT_DISCOUNT_PERCENT from \"Client\" where \"Client No\" = '#C1001'");
    // Read once before the first round. Comparing with it after each click shows that neither the
    // address nor the discount was saved.
    const QString before = Rows(stored);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        m_presenter.Messages.clear();
        // A new module in each round starts again from the stored client. The values set below are
        // left unposted, so they end with the module.
        auto clients = Private();
        TDataSet* client = clients->qPersonalClient();
        Set(client, "EMail", QString::fromUtf8(c.Email));
        Set(client, "DOB", QVariant::fromValue(EncodeDate(2000, 3, 1)));
        Set(client, "Date of Test", QVariant::fromValue(EncodeDate(c.TestYear, 3, 1)));
        Set(client, "Issued By", QStringLiteral("DVLA"));
        TfrmClientPersonal form(clients.get());
        QStringList opened;
        // Takes the place of the real report, so the click opens nothing outside the test and the
        // client and site passed on can be compared.
        form.RiskButton()->OpenReport = [&](const QString& AClientNo, const QString& ASite) {
            opened.append(AClientNo + u' ' + ASite);
        };
        // Typed into the box but not yet in the dataset. The check after the click makes sure that
        // making the report does not carry it over into the field either.
        form.seDiscount->setValue(12.5);
        form.btnMakeRiskReport->click();
        EXPECT_TRUE(client->FieldByName(QStringLiteral("CLIENT_DISCOUNT_PERCENT"))->AsFloat() != 12.5);
        EXPECT_EQ(opened, QStringList{QStringLiteral("#C1001 HQ")});
        // No message may appear, not even for the invalid address, because the report must not set
        // off the checks made on saving.
        EXPECT_EQ(Messages(), QString());
        EXPECT_EQ(Rows(stored), before);
    }
}

TEST_F(ClientWindowActionsTest, PenaltyPointsAreAddedForTheClientAndDeletedOnlyAfterTheConfirmation)
{
    auto clients = Private();
    TfrmClientPersonal form(clients.get());
    TDataSet* points = clients->qConvictions();
    const int before = points->RecordCount();
    form.findChild<QPushButton*>(QStringLiteral("btnNewPoints"))->click();
    // The button leaves a new row with the client number already filled in. The test posts it
    // itself, and the count is compared after that.
    EXPECT_EQ(points->FieldByName(QStringLiteral("Client No"))->AsString(), QStringLiteral("#C1001"));
    points->Post();
    EXPECT_EQ(points->RecordCount(), before + 1);
    QPushButton* remove = form.findChild<QPushButton*>(QStringLiteral("btnDeletePoints"));
    // The order matters: mrNo must leave the new row in place so that mrYes still has it to
    // delete, which brings the count back to where it began.
    const std::pair<TModalResult, int> answers[] = {{mrNo, before + 1}, {mrYes, before}};
    for (const auto& [answer, left] : answers) {
        m_presenter.Messages.clear();
        // The list holds one answer and the presenter takes it with the first message, so a second
        // question in the same click would be answered mrOk.
        MessageAnswers = {answer};
        remove->click();
        EXPECT_EQ(Messages(), QStringLiteral("Delete record?"));
        EXPECT_EQ(points->RecordCount(), left);
    }
}

TEST_F(ClientWindowActionsTest, TheBookingsOwnInsuranceNeedsItsPolicyAndTheCoverNoteOnlyWhenAskedFor)
{
    // One stored time and one empty time, so that the form can be checked for both when it opens.
    Exec(
        QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"Starting Time\", "
                       "\"CoverNoteStartingTime\") values ('B77', '09:30', '')"));
    const struct
    {
        bool CoverNoteRequired;
        bool CoverNoteGiven;
        bool Accepted;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.CoverNoteRequired << c.CoverNoteGiven);
        m_presenter.Messages.clear();
        // The query is owned here and declared before the form that works on it, so it is
        // destroyed after the form.
        std::unique_ptr<TMWClientQuery> row(QuorvelDataLayer()->CreateRawQuery(true));
        QuorvelDataLayer()->SetSQL(row.get(),
                                   QStringLiteral("select * from \"Booking Insurance\" where \"Booking No\" = 'B77'"));
        QuorvelDataLayer()->OpenQuery(row.get(), {}, true, 0);
        TfrmBookInsurance form(row.get(), c.CoverNoteRequired);
        form.show();
        EXPECT_EQ(form.edtStartTime->time(), QTime(9, 30)) << "a stored time shows";
        EXPECT_EQ(form.edtCoverNoteStartTime->time(), QTime(0, 0)) << "an empty one leaves its box alone";
        // First attempt with the policy still empty. The same message is expected in all rounds,
        // also after the accepted first one, so what the form accepts must stay in this row and
        // not reach the stored record.
        form.Ok();
        // Every empty mandatory field is named, the cover note's too when it is asked for.
        const std::string policyFields =
            "Check Mandatory Fields\r\n\r\nCompany\r\nContact\r\nTel. No.\r\nPolicy No\r\nStarting Date\r\nEnding Date";
        EXPECT_EQ(Messages().toStdString(),
                  policyFields
                      + (c.CoverNoteRequired ? "\r\nCover Note No\r\nCover Note Starting Date\r\nCover Note Ending Date"
                                             : ""))
            << "no policy yet";
        const std::pair<const char*, QVariant> policy[] = {
            {"Insurance Company", QStringLiteral("ACME MUTUAL")},
            {"Contact Name", QStringLiteral("PAT")},
            {"Contact Telephone No", QStringLiteral("0123")},
            {"Policy No", QStringLiteral("P-1")},
            {"Starting Date", QVariant::fromValue(EncodeDate(2026, 1, 1))},
            {"Ending Date", QVariant::fromValue(EncodeDate(2026, 12, 31))}};
        // Set writes to the row the form was built on, without posting, and the second Ok has to
        // see these values.
        for (const auto& [field, value] : policy)
            Set(row.get(), field, value);
        if (c.CoverNoteGiven) {
            Set(row.get(), "CoverNoteNo", QStringLiteral("CN-9"));
            Set(row.get(), "CoverNoteStartingDate", QVariant::fromValue(EncodeDate(2026, 2, 1)));
            Set(row.get(), "CoverNoteEndingDate", QVariant::fromValue(EncodeDate(2026, 2, 8)));
        }
        // Entered in the box rather than in the row, so the check below on "Ending Time" proves
        // that Ok copies it over.
        form.edtEndTime->setTime(QTime(17, 45));
        // Without this the texts of the first attempt would be joined to those of the second.
        m_presenter.Messages.clear();
        form.Ok();
        EXPECT_EQ(form.ModalResult() == mrOk, c.Accepted);
        if (c.Accepted) {
            // The times go back as the five characters their columns hold.
            EXPECT_EQ(row->FieldByName(QStringLiteral("Starting Time"))->AsString(), QStringLiteral("09:30"));
            EXPECT_EQ(row->FieldByName(QStringLiteral("Ending Time"))->AsString(), QStringLiteral("17:45"));
        } else {
            // The policy is complete by now, so the message names the three cover note fields and
            // nothing else. This is the round where the cover note is required but not given.
            EXPECT_EQ(
                Messages().toStdString(),
                "Check Mandatory Fields\r\n\r\nCover Note No\r\nCover Note Starting Date\r\nCover Note Ending Date");
        }
    }
}

} // namespace
