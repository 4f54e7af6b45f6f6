#include "ClientTestSupport.h"
#include "StorageDouble.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "AppServer/ServerHttp.h"
#include "AppServer/StorageService.h"
#include "TestDatabases.h"
#include "ClientCommon/uSecureHTTP.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/uAttributeNodeList.h"
#include "Source/clients/UfrmClientAttachmentType.h"
#include "Source/clients/UfrmClientAttachmentUpload.h"
#include "Source/clients/UfrmNewAttachment.h"
#include "Source/clients/fraClientAttachmentTypes.h"
#include "Source/clients/fraFileAttachments.h"
#include "Source/clients/fraFileAttachmentsEnhanced.h"
#include "AppServer/AppServer.h"
#include "AppServer/ServerDatabase.h"
#include "Source/clients/uClientWindowFactory.h"
#include "ui/DataGrid.h"
#include "ui/StdCtrls.h"
#include "Source/clients/uAttachmentMetaList.h"
#include "Source/clients/uClientAttachment.h"
#include "Source/clients/uFileAttachment.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QFileInfo>
#include <QUrl>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

const QString LicenceType = QStringLiteral("6f0c1d2e-3a4b-4c5d-8e9f-000000000511");

// The program's storage helper on a local storage double, company "comp-1".
class ClientAttachmentTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        m_saved = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
        TRackspaceFileStorageHelper* storage = TRackspaceFileStorageHelper::GetInstance();
        storage->Account = [this] {
            return TRackspaceAccount{QStringLiteral("quorvel"), QStringLiteral("k"),
                                     m_storage.Url(QStringLiteral("tokens"))};
        };
        storage->Clock = [this] { return m_now; };
    }
    void TearDown() override
    {
        TFileStorageHelper::ReleaseInstance();
        OnlineServiceSettings() = m_saved;
        ClientFixture::TearDown();
    }
    QString File(const QString& AName, qint64 ASize = 11)
    {
        const QString path = m_dir.filePath(AName);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(ASize, 'x'));
        return path;
    }
    // A statement of the server's own (a trigger no client statement may make).
    void Native(const QString& ASql)
    {
        const QString name = QStringLiteral("attachment-test-native");
        {
            QSqlDatabase db = m_app->Server().Database().Open(name);
            m_app->Server().Database().RunNative(db, ASql, {});
        }
        TServerDatabase::Close(name);
    }
    void EnableDocuments(bool AOn)
    {
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAttachmentsEnabled(AOn);
    }

    TStorageDouble m_storage;
    TOnlineServiceSettings m_saved;
};

TEST_F(ClientAttachmentTest, MetadataRoundTripsThroughItsXml)
{
    EXPECT_EQ(TXMLAttachmentMetaList::FromPairs({}), QString());
    const QString xml =
        TXMLAttachmentMetaList::FromPairs({QStringLiteral("Colour=Red"), QStringLiteral("Note=a<b & c=d")});
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<AttachmentMetaList><AttachmentMeta><Name>Colour</Name><Type></Type>")));
    TXMLAttachmentMetaList list = TXMLAttachmentMetaList::Parse(xml);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(0).GetName(), QStringLiteral("Colour"));
    EXPECT_EQ(list.Item(0).GetValue(), QStringLiteral("Red"));
    EXPECT_EQ(list.Item(1).GetName(), QStringLiteral("Note"));
    EXPECT_EQ(list.Item(1).GetValue(), QStringLiteral("a<b & c=d"));
    EXPECT_EQ(list.Item(1).GetType(), QString());
    list.Insert(0).SetName(QStringLiteral("First"));
    EXPECT_EQ(TXMLAttachmentMetaList::Parse(list.XML()).Item(0).GetName(), QStringLiteral("First"));
    EXPECT_THROW(TXMLAttachmentMetaList::Parse(QStringLiteral("<Other/>")), Exception);
}

TEST_F(ClientAttachmentTest, AnAddedFileIsUploadedAndAFailedUploadIsReportedWithoutARow)
{
    std::unique_ptr<TOnlineStorageFileAttachment> attachments(FileAttachmentManager()->NewFileAttachment());
    attachments->LoadEmptyFileAttachment();
    EXPECT_EQ(qobject_cast<TMWClientQuery*>(attachments->GetDataset())->QueryService(), QStringLiteral("AUDIT"));
    EXPECT_THROW(attachments->AddFileAttachment(m_dir.filePath(QStringLiteral("missing.pdf")), QStringLiteral("N1"), {},
                                                QString(), QStringLiteral("k-0"), QStringLiteral("NOTE")),
                 Exception);
    EXPECT_EQ(attachments->GetDataset()->RecordCount(), 0);

    attachments->AddFileAttachment(File(QStringLiteral("terms.pdf")), QStringLiteral("N1"), {QStringLiteral("Page=2")},
                                   QString(), QStringLiteral("k-1"), QStringLiteral("NOTE"));
    attachments->Save();
    EXPECT_EQ(
        Rows(QStringLiteral("select FILE_ATTACHMENT_ID, FILE_ATTACHMENT_NAME, RELATED_ITEM_TYPE, FILE_ATTACHMENT_URL, "
                            "FILE_ATTACHMENT_THUMB_URL from FILE_ATTACHMENT")),
        QStringLiteral("k-1|terms.pdf|NOTE|http://cdn.example/c1/") + m_storage.ObjectCalls().first().section(u'/', -1)
            + u'|');
    EXPECT_TRUE(FileAttachmentManager()->ItemHasAttachments(QStringLiteral("N1"), QStringLiteral("NOTE")));
    EXPECT_FALSE(FileAttachmentManager()->ItemHasAttachments(QStringLiteral("N1"), QStringLiteral("VEHICLE")));

    m_storage.DropObjectUpload = true;
    try {
        attachments->AddFileAttachment(File(QStringLiteral("second.pdf")), QStringLiteral("N1"), {}, QString(),
                                       QStringLiteral("k-2"), QStringLiteral("NOTE"));
        ADD_FAILURE() << "an interrupted upload passed";
    } catch (const EFileAttachment& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot upload file : "))) << e.Message().toStdString();
    }
    attachments->Save();
    EXPECT_EQ(Rows(QStringLiteral("select FILE_ATTACHMENT_ID from FILE_ATTACHMENT")), QStringLiteral("k-1"));
}

TEST_F(ClientAttachmentTest, TheDisplayTableShowsTheAttributeValuesThatHaveAColumn)
{
    const QString type = QStringLiteral("6f0c1d2e-3a4b-4c5d-8e9f-000000000501");
    Exec(QStringLiteral(
             "insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, ATTRIBUTE_DATA_TYPE, "
             "ATTRIBUTE_GROUP, "
             "ENTITY_TYPE) values ('ad-policy', 'Policy No', 1, 0, '%1'), ('ad-insurer', 'Insurer', 1, 0, '%1')")
             .arg(type));
    Exec(QStringLiteral("insert into FILE_ATTACHMENT (FILE_ATTACHMENT_ID, FILE_ATTACHMENT_NAME, RELATED_ITEM_ID, "
                        "RELATED_ITEM_TYPE, "
                        "FILE_ATTACHMENT_TYPE_HDR_ID, FILE_ATTACHMENT_URL) values ('fa-1', 'cert.pdf', 'REG1', "
                        "'VEHICLE', '%1', 'http://x/1'), "
                        "('fa-2', 'plain.pdf', 'REG1', 'VEHICLE', '', 'http://x/2')")
             .arg(type));
    Exec(QStringLiteral(
             "insert into ATTRIBUTE_VALUES (ATTRIBUTE_VALUE_ID, ATTRIBUTE_DEFINITION_ID, ENTITY_ID, ENTITY_TYPE, "
             "ATTRIBUTE_VALUE) "
             "values ('av-1', 'ad-policy', 'fa-1', '%1', 'P-77'), ('av-2', 'ad-gone', 'fa-1', '%1', 'ignored')")
             .arg(type));
    std::unique_ptr<TOnlineStorageFileAttachment> attachments(FileAttachmentManager()->NewFileAttachment());
    attachments->LoadFileAttachmentsByRelatedItem(QStringLiteral("REG1"), QStringLiteral("VEHICLE"), true);
    attachments->InitialiseDisplayDataSet(QStringLiteral("REG1"));
    attachments->PopulateDisplayDataSet();
    TkbmMemTable* display = attachments->GetDisplayDataSet();
    QStringList names;
    for (int i = 0; i < display->Fields().Count(); ++i)
        names.append(display->Fields()[i]->FieldName().toLower());
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("f_ad-insurer"), QStringLiteral("f_ad-policy"),
                                  QStringLiteral("file_attachment_id"), QStringLiteral("file_attachment_name"),
                                  QStringLiteral("file_attachment_url")}));
    EXPECT_FALSE(display->FieldByName(QStringLiteral("FILE_ATTACHMENT_URL"))->Visible());
    ASSERT_EQ(display->RecordCount(), 2);
    ASSERT_TRUE(display->Locate(QStringLiteral("FILE_ATTACHMENT_ID"), QStringLiteral("fa-1")));
    EXPECT_EQ(display->FieldByName(QStringLiteral("F_ad-policy"))->AsString(), QStringLiteral("P-77"));
    EXPECT_EQ(display->FieldByName(QStringLiteral("F_ad-insurer"))->AsString(), QString());
}

TEST_F(ClientAttachmentTest, TheExpiryFollowsTheTypesNumberAndUnit)
{
    const TDateTime now = EncodeDateTime(2025, 6, 1, 10, 30, 0, 0);
    const TDateTime today = EncodeDate(2025, 6, 1);
    struct Case
    {
        bool HasType;
        const char* ExpiresAfter;
        TDateTime Expected;
    };
    const Case cases[] = {
        {true, "2 Weeks", EncodeDate(2025, 6, 15)},
        {true, "2 weeks", EncodeDate(2025, 6, 15)},
        {true, "10 DAYS", EncodeDate(2025, 6, 11)},
        {true, "3 Months", EncodeDate(2025, 9, 1)},
        {true, "1 Years", EncodeDate(2026, 6, 1)},
        {true, "x Days", today},
        {true, "2 Fortnights", now},
        {true, "2", now},
        {true, "", now},
        {false, "2 Weeks", EncodeDate(2025, 9, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ExpiresAfter);
        EXPECT_EQ(double(TClientAttachmentType::ExpiryFor(c.HasType, QString::fromLatin1(c.ExpiresAfter), now)),
                  double(c.Expected));
    }
}

TEST_F(ClientAttachmentTest, LoadingAddsAStoredPlaceholderPerType)
{
    std::unique_ptr<TClientAttachment> documents(ClientAttachmentManager()->NewClientAttachment());
    documents->LoadAttachments(QStringLiteral("#C1001"));
    EXPECT_EQ(documents->GetDataset()->RecordCount(), 1);
    EXPECT_EQ(Rows(QStringLiteral(
                  "select CLIENT_NO, ATTACHMENT_TYPE_ID, FORCE_EXPIRY, ATTACHMENT_URL from CLIENT_ATTACHMENT")),
              QStringLiteral("#C1001|") + LicenceType + QStringLiteral("|-1|"));
    // Loading again adds nothing.
    documents->LoadAttachments(QStringLiteral("#C1001"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from CLIENT_ATTACHMENT")), QStringLiteral("1"));
}

TEST_F(ClientAttachmentTest, EnforcedDocumentsMustBeStoredAndOnlyForcedOnesExpire)
{
    struct Case
    {
        const char* Title;
        bool Enabled;
        int EnforceClient;
        int EnforceDriver;
        bool Stored;
        int ForceExpiry;
        int DaysLeft;
        bool Hirer;  // role 0
        bool Driver; // role 3
    };
    const Case cases[] = {
        {"documents switched off", false, -1, -1, false, -1, 0, true, true},
        {"nothing stored for an enforced type", true, -1, -1, false, -1, 0, false, false},
        {"no file stored and FORCE_EXPIRY off", true, -1, -1, false, 0, 10, false, false},
        {"stored and valid", true, -1, -1, true, -1, 10, true, true},
        {"stored and expired", true, -1, -1, true, -1, -1, false, false},
        {"expired without FORCE_EXPIRY", true, -1, -1, true, 0, -1, true, true},
        {"enforced for drivers only", true, 0, -1, false, -1, 0, true, false},
        {"enforced for the hirer only", true, -1, 0, false, -1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EnableDocuments(c.Enabled);
        Exec(QStringLiteral("update CLIENT_ATTACHMENT_TYPE set ENFORCE_FOR_CLIENT = %1, ENFORCE_FOR_ADD_DRIVER = %2")
                 .arg(c.EnforceClient)
                 .arg(c.EnforceDriver));
        Exec(QStringLiteral("delete from CLIENT_ATTACHMENT"));
        std::unique_ptr<TClientAttachment> documents(ClientAttachmentManager()->NewClientAttachment());
        documents->Clock = [this] { return m_now; };
        documents->LoadAttachments(QStringLiteral("#C1001"));
        documents->Edit();
        if (c.Stored) {
            documents->SetAttachmentURL(QStringLiteral("http://cdn.example/c1/doc.pdf"));
            documents->SetNotes(QStringLiteral("doc.pdf"));
        }
        documents->SetForceExpiry(c.ForceExpiry != 0);
        documents->SetExpiresOn(IncDay(m_now, c.DaysLeft));
        documents->Post();
        EXPECT_EQ(documents->HasRequiredAttachments(0), c.Hirer);
        EXPECT_EQ(documents->HasRequiredAttachments(3), c.Driver);
        EXPECT_TRUE(documents->HasRequiredAttachments(1));
    }
}

TEST_F(ClientAttachmentTest, DeletingADocumentDeletesItsStoredObject)
{
    std::unique_ptr<TClientAttachment> documents(ClientAttachmentManager()->NewClientAttachment());
    documents->LoadAttachments(QStringLiteral("#C1001"));
    documents->Edit();
    documents->SetNotes(QStringLiteral("obj-1.pdf"));
    documents->Post();
    documents->Delete();
    documents->Save();
    EXPECT_EQ(m_storage.ObjectCalls(), QStringList{QStringLiteral("DELETE /v1/acct/comp-1/obj-1.pdf")});
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from CLIENT_ATTACHMENT")), QStringLiteral("0"));
}

TEST_F(ClientAttachmentTest, ARefusedDeleteKeepsTheStoredObjectOfItsRow)
{
    std::unique_ptr<TClientAttachment> documents(ClientAttachmentManager()->NewClientAttachment());
    documents->LoadAttachments(QStringLiteral("#C1001"));
    documents->Edit();
    documents->SetNotes(QStringLiteral("obj-2.pdf"));
    documents->Post();
    documents->Save();
    Native(QStringLiteral(
        "create trigger keep_documents before delete on CLIENT_ATTACHMENT begin select raise(abort, 'refused'); end"));
    documents->Delete();
    EXPECT_THROW(documents->Save(), Exception);
    EXPECT_FALSE(m_storage.ObjectCalls().join(u' ').contains(QStringLiteral("DELETE")))
        << "the row still names its object";
    EXPECT_EQ(Rows(QStringLiteral("select NOTES from CLIENT_ATTACHMENT")), QStringLiteral("obj-2.pdf"));

    // Allowed again, the same pending delete goes through and takes the object with it.
    Native(QStringLiteral("drop trigger keep_documents"));
    documents->Save();
    EXPECT_EQ(m_storage.ObjectCalls().last(), QStringLiteral("DELETE /v1/acct/comp-1/obj-2.pdf"));
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from CLIENT_ATTACHMENT")), QStringLiteral("0"));
}

TEST_F(ClientAttachmentTest, TheFrameKeepsAnObjectWhoseRowWasNotDeletedAndRemovesAnUploadThatWasNotStored)
{
    TframeFileAttachments frame;
    frame.SetItem(QStringLiteral("N8"), QStringLiteral("NOTE"));
    frame.AttachFile(File(QStringLiteral("kept.pdf"), 10));
    const QString object = QUrl(frame.ListObject()->GetFileAttachmentURL()).fileName();
    ASSERT_FALSE(object.isEmpty());

    Native(QStringLiteral(
        "create trigger keep_files before delete on FILE_ATTACHMENT begin select raise(abort, 'refused'); end"));
    MessageAnswers = {mrYes};
    EXPECT_THROW(frame.RemoveAttachment(), Exception);
    EXPECT_FALSE(m_storage.ObjectCalls().join(u' ').contains(QStringLiteral("DELETE")))
        << m_storage.ObjectCalls().join(u' ').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from FILE_ATTACHMENT where RELATED_ITEM_ID = 'N8'")),
              QStringLiteral("1"));
    Native(QStringLiteral("drop trigger keep_files"));

    // A save the database refuses leaves neither a row nor the uploaded copy.
    Native(QStringLiteral(
        "create trigger no_new_files before insert on FILE_ATTACHMENT begin select raise(abort, 'refused'); end"));
    m_presenter.Messages.clear();
    frame.AttachFile(File(QStringLiteral("refused.pdf"), 10));
    EXPECT_TRUE(Messages().startsWith(QStringLiteral("Unable to attach \"refused.pdf\": ")))
        << Messages().toStdString();
    EXPECT_TRUE(Messages().endsWith(QStringLiteral("The uploaded copy was removed."))) << Messages().toStdString();
    const QStringList calls = m_storage.ObjectCalls();
    ASSERT_GE(calls.size(), 2);
    EXPECT_TRUE(calls.last().startsWith(QStringLiteral("DELETE /v1/acct/comp-1/"))) << calls.join(u' ').toStdString();
    EXPECT_NE(calls.last(), QStringLiteral("DELETE /v1/acct/comp-1/") + object);
    Native(QStringLiteral("drop trigger no_new_files"));
    EXPECT_EQ(Rows(QStringLiteral("select FILE_ATTACHMENT_NAME from FILE_ATTACHMENT where RELATED_ITEM_ID = 'N8'")),
              QStringLiteral("kept.pdf"));

    // The next file goes in alone: the refused row is not sent again.
    frame.AttachFile(File(QStringLiteral("next.pdf"), 10));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select FILE_ATTACHMENT_NAME from FILE_ATTACHMENT where RELATED_ITEM_ID = 'N8' order by 1")),
              QStringLiteral("kept.pdf;next.pdf"));
}

TEST_F(ClientAttachmentTest, AReplacedDocumentDropsTheOldObjectOnlyOnceTheNewOneIsStored)
{
    auto dm = NewModule();
    TClientAttachment* documents = dm->GetClientAttachment();
    documents->LoadAttachments(QStringLiteral("#C1001"));
    documents->Edit();
    documents->SetAttachmentURL(QStringLiteral("http://cdn.example/c1/old.pdf"));
    documents->SetNotes(QStringLiteral("old.pdf"));
    documents->Post();
    documents->Save();
    const QString file = File(QStringLiteral("licence.pdf"));

    // An interrupted upload is shown and keeps the old document and its object.
    m_storage.DropObjectUpload = true;
    TFileStorageResponse failed;
    dm->UploadAttachment(file, failed, EncodeDate(2026, 1, 1));
    EXPECT_TRUE(failed.Failed);
    EXPECT_FALSE(Messages().isEmpty());
    EXPECT_EQ(documents->GetNotes(), QStringLiteral("old.pdf"));
    EXPECT_EQ(Rows(QStringLiteral("select NOTES from CLIENT_ATTACHMENT")), QStringLiteral("old.pdf"));
    EXPECT_FALSE(m_storage.ObjectCalls().join(u' ').contains(QStringLiteral("DELETE")));

    m_storage.DropObjectUpload = false;
    TFileStorageResponse stored;
    dm->UploadAttachment(file, stored, EncodeDate(2026, 1, 1));
    ASSERT_FALSE(stored.Failed);
    EXPECT_EQ(Rows(QStringLiteral("select NOTES, FORCE_EXPIRY from CLIENT_ATTACHMENT")),
              stored.ObjectName + QStringLiteral("|-1"));
    const QStringList calls = m_storage.ObjectCalls();
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.last(), QStringLiteral("DELETE /v1/acct/comp-1/old.pdf"));
    EXPECT_TRUE(calls[calls.size() - 2].startsWith(QStringLiteral("PUT /v1/acct/comp-1/")));
}

TEST_F(ClientAttachmentTest, TheFrameTakesFilesUpToTheLimitAndReportsAFailedUpload)
{
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetMaximumAttachmentFileKBSize(1);
    TframeFileAttachments frame;
    frame.SetItem(QStringLiteral("N7"), QStringLiteral("NOTE"));
    QStringList added;
    frame.OnAttachmentAdded = [&](const QString& AText) { added.append(AText); };
    frame.AttachFile(File(QStringLiteral("exact.pdf"), 1024));
    EXPECT_EQ(added, QStringList{QStringLiteral("Added this attachment : exact.pdf")});
    try {
        frame.AttachFile(File(QStringLiteral("over.pdf"), 1025));
        ADD_FAILURE() << "a file over the limit was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File attachment \"%1\" exceeds maximum size of 1KB")
                                   .arg(m_dir.filePath(QStringLiteral("over.pdf"))));
    }
    m_storage.DropObjectUpload = true;
    frame.AttachFile(File(QStringLiteral("lost.pdf"), 10));
    EXPECT_TRUE(Messages().startsWith(QStringLiteral("Unable to attach \"lost.pdf\": Cannot upload file : ")))
        << Messages().toStdString();
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("select FILE_ATTACHMENT_NAME from FILE_ATTACHMENT where RELATED_ITEM_ID = 'N7'")),
              QStringLiteral("exact.pdf"));
    EXPECT_EQ(frame.ListObject()->GetDataset()->RecordCount(), 1);

    // Removing drops the stored object too.
    const QString object = QUrl(frame.ListObject()->GetFileAttachmentURL()).fileName();
    MessageAnswers = {mrYes};
    frame.RemoveAttachment();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from FILE_ATTACHMENT")), QStringLiteral("0"));
    EXPECT_EQ(m_storage.ObjectCalls().last(), QStringLiteral("DELETE /v1/acct/comp-1/") + object);
    EXPECT_FALSE(frame.actRemove->isEnabled());
}

TEST_F(ClientAttachmentTest, OpeningAStoredBlobWritesOnlyItsNameIntoTheProgramsFolder)
{
    Exec(QStringLiteral("insert into FILE_ATTACHMENT (FILE_ATTACHMENT_ID, FILE_ATTACHMENT_NAME, RELATED_ITEM_ID, "
                        "RELATED_ITEM_TYPE, "
                        "FILE_ATTACHMENT_BLOB) values ('fa-9', '../../etc/evil.txt', 'N8', 'NOTE', :blob)"),
         {QByteArray("stored bytes")});
    TframeFileAttachments frame;
    QStringList opened;
    frame.Opener = [&](const QString& ATarget) {
        opened.append(ATarget);
        return true;
    };
    frame.SetItem(QStringLiteral("N8"), QStringLiteral("NOTE"));
    frame.OpenAttachment();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QDir(TframeFileAttachments::OpenFolder()).filePath(QStringLiteral("evil.txt")));
    QFile written(opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("stored bytes"));
    written.close();
    // A second open replaces the first copy.
    frame.OpenAttachment();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(opened[1]));
    QFile::remove(opened[1]);
}

TEST_F(ClientAttachmentTest, OnlyPicturesAndPdfsArePickedAsDocuments)
{
    auto dm = NewModule();
    const std::pair<const char*, bool> cases[] = {
        {"scan.JPG", true}, {"scan.jpeg", true}, {"licence.pdf", true}, {"notes.txt", false}, {"noextension", false}};
    for (const auto& [name, accepted] : cases) {
        SCOPED_TRACE(name);
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        m_presenter.OnFile = [&](const TFileDialogRequest&) { return path; };
        QString picked = QStringLiteral("left over");
        dm->PickAttachmentFile(picked);
        EXPECT_EQ(picked, accepted ? path : QString());
    }
}

// The server's own storage stand-in on a loopback port of its HTTP thread.
class TStandInStorage
{
public:
    explicit TStandInStorage(TAppServer& AServer)
    {
        m_thread.start();
        auto* holder = new QObject;
        holder->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            holder,
            [&] {
                m_http = new TServerHttp;
                RegisterStorageService(*m_http, AServer);
                m_http->listen(QHostAddress::LocalHost, 0);
                m_port = m_http->serverPort();
            },
            Qt::BlockingQueuedConnection);
        delete holder;
    }
    ~TStandInStorage()
    {
        auto* holder = new QObject;
        holder->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            holder, [this] { delete m_http; }, Qt::BlockingQueuedConnection);
        delete holder;
        m_thread.quit();
        m_thread.wait();
    }
    quint16 Port() const { return m_port; }

private:
    QThread m_thread;
    TServerHttp* m_http = nullptr;
    quint16 m_port = 0;
};

// Status and body of a plain GET.
QPair<int, QByteArray> Fetch(const QString& AUrl)
{
    TSecureHTTP client;
    QBuffer body;
    body.open(QIODevice::WriteOnly);
    try {
        client.SendRequest(QStringLiteral("GET"), AUrl, &body, nullptr, nullptr);
    } catch (const Exception&) {}
    return {client.GetStatusCode(), body.data()};
}

TEST_F(ClientAttachmentTest, TheServersStorageStandInStoresServesAndDeletesAnAttachedFile)
{
    TStandInStorage standIn(m_app->Server());
    // The storage account's key is the server's secret; the stand-in checks the one it holds.
    RunOnServer(m_app->Server(),
                QStringLiteral("INSERT INTO secret_setting (configuration_name, configuration_value) VALUES "
                               "('RACKSPACE_API_PKEY', 'key-1') ON CONFLICT (configuration_name) DO UPDATE "
                               "SET configuration_value = excluded.configuration_value"));
    TRackspaceFileStorageHelper::GetInstance()->Account = [&] {
        return TRackspaceAccount{QStringLiteral("quorvel"), QStringLiteral("key-1"),
                                 StorageServiceAuthURL(QStringLiteral("127.0.0.1"), standIn.Port())};
    };
    TframeFileAttachments frame;
    frame.SetItem(QStringLiteral("N9"), QStringLiteral("NOTE"));
    const QString file = File(QStringLiteral("terms.pdf"), 5000);
    frame.AttachFile(file);
    ASSERT_EQ(Messages(), QString());
    const QString url = frame.ListObject()->GetFileAttachmentURL();
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:%1/storage/public/comp-1/").arg(standIn.Port())))
        << url.toStdString();
    EXPECT_EQ(Fetch(url), (QPair<int, QByteArray>{200, QByteArray(5000, 'x')}));

    MessageAnswers = {mrYes};
    frame.RemoveAttachment();
    EXPECT_EQ(Fetch(url).first, 404);
}

TEST_F(ClientAttachmentTest, TheUploadWindowChecksTheFileAndAsksAboutAPastExpiry)
{
    auto dm = NewModule();
    dm->GetClientAttachment()->LoadAttachments(QStringLiteral("#C1001"));
    const QString file = File(QStringLiteral("licence.pdf"));

    std::unique_ptr<TForm> made(TClientWindowFactory::GetInstance()->CreateClientWindow(
        QStringLiteral("TfrmClientAttachmentUpload"), dm.get(),
        {{QStringLiteral("FileName"), m_dir.filePath(QStringLiteral("gone.pdf"))},
         {QStringLiteral("Expiry"), QVariant::fromValue(EncodeDate(2025, 5, 1))}}));
    auto* form = qobject_cast<TfrmClientAttachmentUpload*>(made.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TDateTime(form->dtExpiry->DateValue()), EncodeDate(2025, 5, 1));
    try {
        form->Save();
        ADD_FAILURE() << "a missing file was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please ensure a valid file is selected"));
    }

    m_presenter.OnFile = [&](const TFileDialogRequest&) { return file; };
    form->PickFile();
    EXPECT_EQ(form->edtFileName->text(), file);
    // A past expiry asks; No keeps the window open and stores nothing.
    MessageAnswers = {mrNo};
    form->Save();
    EXPECT_EQ(Messages(), QStringLiteral("The Expiry date is in the past - are you sure you wish to continue"));
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_TRUE(m_storage.ObjectCalls().isEmpty());

    MessageAnswers = {mrYes};
    form->Save();
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(dm->GetClientAttachment()->GetExpiresOn(), EncodeDate(2025, 5, 1));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select FORCE_EXPIRY, count(*) from CLIENT_ATTACHMENT where NOTES <> '' group by FORCE_EXPIRY")),
              QStringLiteral("-1|1"));

    // A future expiry is stored without a question.
    m_presenter.Messages.clear();
    form->dtExpiry->SetDateValue(EncodeDate(2026, 1, 1));
    form->Save();
    EXPECT_EQ(Messages(), QString());
}

TEST_F(ClientAttachmentTest, AnOverridableTypeOpensTheUploadWindowWithTheComputedExpiry)
{
    auto dm = NewModule();
    dm->GetClientAttachment()->LoadAttachments(QStringLiteral("#C1001"));
    std::unique_ptr<TClientAttachmentType> types(ClientAttachmentManager()->NewClientAttachmentType());
    types->Load();
    const QString file = File(QStringLiteral("licence.pdf"));
    m_presenter.OnFile = [&](const TFileDialogRequest&) { return file; };
    dm->AddAttachment(types.get(), false);
    EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("TfrmClientAttachmentUpload")});
    EXPECT_EQ(m_windows.LastArgs.value(QStringLiteral("FileName")).toString(), file);
    EXPECT_EQ(m_windows.LastArgs.value(QStringLiteral("Expiry")).value<TDateTime>(), EncodeDate(2026, 6, 1));
}

// A scanned page is the program's own copy and goes once the window is done with it; a file
// the user browsed to stays where it is.
TEST_F(ClientAttachmentTest, AScanIsDeletedOnceDoneWithAndABrowsedFileIsKept)
{
    auto dm = NewModule();
    dm->GetClientAttachment()->LoadAttachments(QStringLiteral("#C1001"));
    std::unique_ptr<TClientAttachmentType> types(ClientAttachmentManager()->NewClientAttachmentType());
    types->Load();
    const QString scan = File(QStringLiteral("scan-1.jpg"));
    dm->ShowScanner = [&](QString& AFileName) {
        AFileName = scan;
        return mrOk;
    };
    dm->AddAttachment(types.get(), true);
    EXPECT_EQ(m_windows.LastArgs.value(QStringLiteral("FileName")).toString(), scan);
    EXPECT_FALSE(QFile::exists(scan));
    const QString browsed = File(QStringLiteral("licence.pdf"));
    m_presenter.OnFile = [&](const TFileDialogRequest&) { return browsed; };
    dm->AddAttachment(types.get(), false);
    EXPECT_TRUE(QFile::exists(browsed));
}

TEST_F(ClientAttachmentTest, TheTypeWindowShowsAndStoresTheValidity)
{
    struct Case
    {
        const char* Stored;
        int Number;
        const char* Unit;
    };
    const Case cases[] = {{"2 Weeks", 2, "Weeks"}, {"10 days", 10, "Days"}, {"x Years", 3, "Years"},
                          {"Weeks", 3, "Months"},  {"", 3, "Months"},       {"1 2 Days", 3, "Months"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        Exec(QStringLiteral("update CLIENT_ATTACHMENT_TYPE set EXPIRES_AFTER = :v"), {QString::fromLatin1(c.Stored)});
        std::unique_ptr<TClientAttachmentType> types(ClientAttachmentManager()->NewClientAttachmentType());
        types->Load();
        TfrmClientAttachmentType form(types.get());
        EXPECT_EQ(form.seExpiresAfter->value(), c.Number);
        EXPECT_EQ(form.cbExpiresUnit->currentText(), QString::fromLatin1(c.Unit));
    }

    std::unique_ptr<TClientAttachmentType> types(ClientAttachmentManager()->NewClientAttachmentType());
    types->Load();
    TfrmClientAttachmentType form(types.get());
    Set(types->GetDataset(), "CLIENT_ATTACHMENT_TYPE_NAME", QString());
    EXPECT_THROW(form.Save(), EfrmClientAttachmentType);
    form.CancelChanges();
    EXPECT_EQ(Rows(QStringLiteral("select CLIENT_ATTACHMENT_TYPE_NAME from CLIENT_ATTACHMENT_TYPE")),
              QStringLiteral("Driving Licence"));

    form.seExpiresAfter->setValue(5);
    form.cbExpiresUnit->setCurrentIndex(form.cbExpiresUnit->findText(QStringLiteral("Years")));
    form.chkAllowOverride->click();
    form.Save();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(
        Rows(QStringLiteral("select EXPIRES_AFTER, ENFORCE_FOR_CLIENT, ALLOW_OVERRIDE from CLIENT_ATTACHMENT_TYPE")),
        QStringLiteral("5 Years|-1|0"));
}

TEST_F(ClientAttachmentTest, ANewAttachmentStoresItsTypesAttributesAndTheDocumentsFrameShowsThem)
{
    const QString type = QStringLiteral("6f0c1d2e-3a4b-4c5d-8e9f-000000000501");
    Exec(QStringLiteral("insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, "
                        "ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, "
                        "ENTITY_TYPE) values ('ad-policy', 'Policy No', 1, 0, '%1')")
             .arg(type));
    TframeFileAttachmentsEnhanced frame;
    QStringList opened;
    frame.Opener = [&](const QString& ATarget) {
        opened.append(ATarget);
        return true;
    };
    const QString file = File(QStringLiteral("cert.pdf"));
    frame.NewAttachment = [&](const QString& AKind, const QString& AItemId, TFileAttachmentTypeHdr* ATypes,
                              TOnlineStorageFileAttachment* AAttachments) {
        TfrmNewAttachment form(AKind, AItemId, ATypes, AAttachments);
        EXPECT_THROW(form.Upload(), EfrmNewAttachment);
        m_presenter.OnFile = [&](const TFileDialogRequest&) { return file; };
        form.PickFile();
        form.cbAttachmentType->setCurrentIndex(
            form.cbAttachmentType->findText(QStringLiteral("Insurance Certificate")));
        ASSERT_EQ(form.frameAttributes->Nodes().Count(), 1);
        form.frameAttributes->SetRowValue(form.frameAttributes->Nodes().At(0), QStringLiteral("P-9"));
        // An interrupted upload adds no row and keeps the window open.
        m_storage.DropObjectUpload = true;
        EXPECT_THROW(form.Upload(), EFileAttachment);
        EXPECT_EQ(form.ModalResult(), mrNone);
        m_storage.DropObjectUpload = false;
        form.Upload();
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_EQ(
            Rows(QStringLiteral(
                "select FILE_ATTACHMENT_ID, FILE_ATTACHMENT_TYPE_HDR_ID, RELATED_ITEM_TYPE from FILE_ATTACHMENT")),
            form.NewKey() + u'|' + type + QStringLiteral("|VEHICLE"));
        EXPECT_EQ(
            Rows(QStringLiteral(
                     "select ENTITY_ID, ENTITY_TYPE, ATTRIBUTE_VALUE from ATTRIBUTE_VALUES where ENTITY_ID = '%1'")
                     .arg(form.NewKey())),
            form.NewKey() + u'|' + type + QStringLiteral("|P-9"));
    };
    frame.SetItem(QStringLiteral("REG9"), QStringLiteral("VEHICLE"));
    EXPECT_FALSE(frame.btnDeleteDocument->isEnabled());
    frame.AddDocument();

    TDataGrid* grid = frame.grdDocuments;
    ASSERT_EQ(grid->DataSet()->RecordCount(), 1);
    QStringList captions;
    for (TGridColumn* c : grid->VisibleColumns())
        captions.append(c->Caption());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Attachment Name"), QStringLiteral("Policy No")}));
    EXPECT_EQ(grid->CellText(0, grid->VisibleColumns()[1]), QStringLiteral("P-9"));
    frame.OpenDocument();
    EXPECT_EQ(opened, QStringList{frame.ListObject()->GetFileAttachmentURL()});
    EXPECT_TRUE(frame.btnDeleteDocument->isEnabled());

    // The same item again keeps the list.
    TOnlineStorageFileAttachment* list = frame.ListObject();
    frame.SetItem(QStringLiteral("REG9"), QStringLiteral("VEHICLE"));
    EXPECT_EQ(frame.ListObject(), list);

    MessageAnswers = {mrNo};
    frame.DeleteDocument();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from FILE_ATTACHMENT")), QStringLiteral("1"));
    MessageAnswers = {mrYes};
    frame.DeleteDocument();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from FILE_ATTACHMENT")), QStringLiteral("0"));
    EXPECT_TRUE(m_storage.ObjectCalls().last().startsWith(QStringLiteral("DELETE /v1/acct/comp-1/")));
    EXPECT_EQ(grid->DataSet()->RecordCount(), 0);
    EXPECT_FALSE(frame.btnDeleteDocument->isEnabled());
}

TEST_F(ClientAttachmentTest, UploadingWithoutATypeStoresAnEmptyType)
{
    std::unique_ptr<TOnlineStorageFileAttachment> attachments(FileAttachmentManager()->NewFileAttachment());
    std::unique_ptr<TFileAttachmentTypeHdr> types(FileAttachmentManager()->NewFileAttachmentTypeHdr());
    types->LoadAll();
    const QString file = File(QStringLiteral("plain.pdf"));
    m_presenter.OnFile = [&](const TFileDialogRequest&) { return file; };
    TfrmNewAttachment form(QStringLiteral("VEHICLE"), QStringLiteral("REG3"), types.get(), attachments.get());
    EXPECT_EQ(form.cbAttachmentType->count(), 2);
    form.PickFile();
    form.Upload();
    EXPECT_EQ(Rows(QStringLiteral(
                  "select FILE_ATTACHMENT_NAME, coalesce(FILE_ATTACHMENT_TYPE_HDR_ID, 'null') from FILE_ATTACHMENT")),
              QStringLiteral("plain.pdf|"));
}

// The attribute values of a new attachment are stored with its row in one transaction: a
// refusal of either stores neither and removes the uploaded copy; the window stays open.
TEST_F(ClientAttachmentTest, ANewAttachmentsValuesAndRowAreStoredTogetherOrNotAtAll)
{
    const QString type = QStringLiteral("6f0c1d2e-3a4b-4c5d-8e9f-000000000501");
    Exec(QStringLiteral("insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, "
                        "ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, "
                        "ENTITY_TYPE) values ('ad-policy', 'Policy No', 1, 0, '%1')")
             .arg(type));
    std::unique_ptr<TOnlineStorageFileAttachment> attachments(FileAttachmentManager()->NewFileAttachment());
    std::unique_ptr<TFileAttachmentTypeHdr> types(FileAttachmentManager()->NewFileAttachmentTypeHdr());
    types->LoadAll();
    const QString file = File(QStringLiteral("cert.pdf"));
    m_presenter.OnFile = [&](const TFileDialogRequest&) { return file; };
    const QString rows = QStringLiteral(
        "select (select count(*) from FILE_ATTACHMENT) || '/' || "
        "(select count(*) from ATTRIBUTE_VALUES where ATTRIBUTE_VALUE = 'P-4')");
    for (const char* refused : {"ATTRIBUTE_VALUES", "FILE_ATTACHMENT", ""}) {
        SCOPED_TRACE(refused);
        const QString table = QString::fromLatin1(refused);
        if (!table.isEmpty())
            Native(
                QStringLiteral(
                    "create trigger refused_by_the_test before insert on %1 begin select raise(abort, 'refused'); end")
                    .arg(table));
        TfrmNewAttachment form(QStringLiteral("VEHICLE"), QStringLiteral("REG4"), types.get(), attachments.get());
        form.PickFile();
        form.cbAttachmentType->setCurrentIndex(
            form.cbAttachmentType->findText(QStringLiteral("Insurance Certificate")));
        ASSERT_EQ(form.frameAttributes->Nodes().Count(), 1);
        form.frameAttributes->SetRowValue(form.frameAttributes->Nodes().At(0), QStringLiteral("P-4"));
        const int callsBefore = m_storage.ObjectCalls().size();
        if (table.isEmpty()) {
            form.Upload();
            EXPECT_EQ(form.ModalResult(), mrOk);
            EXPECT_EQ(Rows(rows), QStringLiteral("1/1"));
            EXPECT_EQ(Rows(QStringLiteral("select ATTRIBUTE_VALUE from ATTRIBUTE_VALUES where ENTITY_ID = '%1'")
                               .arg(form.NewKey())),
                      QStringLiteral("P-4"));
            EXPECT_FALSE(m_storage.Objects.isEmpty());
            continue;
        }
        EXPECT_ANY_THROW(form.Upload());
        Native(QStringLiteral("drop trigger refused_by_the_test"));
        EXPECT_EQ(form.ModalResult(), mrNone);
        EXPECT_EQ(Rows(rows), QStringLiteral("0/0"));
        const QStringList calls = m_storage.ObjectCalls().mid(callsBefore);
        ASSERT_EQ(calls.size(), 2) << calls.join(u' ').toStdString();
        EXPECT_TRUE(calls[0].startsWith(QStringLiteral("PUT /v1/acct/comp-1/")));
        EXPECT_EQ(calls[1], QStringLiteral("DELETE") + calls[0].mid(3));
        EXPECT_TRUE(m_storage.Objects.isEmpty());
    }
}

// The set-up page lists the types; New opens the window on a new type and View on the focused
// one; a window left without saving leaves nothing pending for the next save.
TEST_F(ClientAttachmentTest, TheSetupPageAddsAndEditsTypesThroughTheTypeWindow)
{
    TframeClientAttachmentTypes page;
    page.Load();
    const QString names = QStringLiteral(
        "select CLIENT_ATTACHMENT_TYPE_NAME || ':' || EXPIRES_AFTER from CLIENT_ATTACHMENT_TYPE "
        "order by CLIENT_ATTACHMENT_TYPE_NAME");
    const QString before = Rows(names);
    ASSERT_EQ(page.grdTypes->DataSet()->RecordCount(), 1);
    QString shown;
    FormAnswers[QStringLiteral("frmClientAttachmentType")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmClientAttachmentType&>(AForm);
        shown = form.edtName->text();
        form.CancelChanges();
        return mrCancel;
    };
    page.NewType();
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(page.grdTypes->DataSet()->RecordCount(), 1) << "a cancelled new type is not listed";
    page.ViewType();
    EXPECT_EQ(shown, QStringLiteral("Driving Licence"));

    FormAnswers[QStringLiteral("frmClientAttachmentType")] = [&](TForm& AForm) {
        auto& form = static_cast<TfrmClientAttachmentType&>(AForm);
        form.edtName->setText(QStringLiteral("Proof of Address"));
        emit form.edtName->textEdited(form.edtName->text());
        form.seExpiresAfter->setValue(6);
        form.Save();
        return mrOk;
    };
    page.NewType();
    EXPECT_EQ(Rows(names), before + QStringLiteral(";Proof of Address:6 Months"));
    EXPECT_EQ(page.grdTypes->DataSet()->RecordCount(), 2);
}

} // namespace
