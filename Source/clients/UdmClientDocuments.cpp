// The client data module's documents, contacts, special notes, client queries, booking
// history and tariff rates.
#include "UdmClient.h"
#include "UfrmGrabber.h"
#include "UfrmGrabberNew.h"
#include "UfrmScanner.h"
#include "uCapturePhoto.h"

#include "IClientNeighbours.h"
#include "uClientAttachment.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/controls/uQuorvelMessage.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>

namespace {

// The hourglass while a document travels.
struct TBusyCursor
{
    // Qt keeps override cursors on a stack. UploadAttachment and the UploadFileToCloud it calls
    // each hold one, so each push needs its own pop or the hourglass would stay.
    TBusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString NewGuid()
{
    QString key;
    TQuorvelDataLayer::NewGuidKey(key);
    return key;
}

} // namespace

// The attachment object is made on the first call and kept for later ones. Its Clock runs this
// module's Clock, so both go by the same time.
TClientAttachment* TdmClient::GetClientAttachment()
{
    if (!m_clientAttachment) {
        m_clientAttachment = ClientAttachmentManager()->NewClientAttachment();
        m_clientAttachment->Clock = [this] { return Clock(); };
    }
    return m_clientAttachment;
}

// Hands back an empty name unless the chosen file ends in jpg, jpeg or pdf. The suffix is
// lower-cased first, so "Licence.PDF" passes. An empty choice has no suffix and comes back empty
// too.
void TdmClient::PickAttachmentFile(QString& AFileName)
{
    TFileDialogRequest request;
    // No default extension: a name without one is no picture or PDF and is refused below.
    request.Filter = QStringLiteral("JPG|*.jpg|Jpeg|*.jpeg|PDF|*.pdf");
    const QString chosen = PromptForFileName(request);
    const QString extension = QFileInfo(chosen).suffix().toLower();
    AFileName =
        extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("pdf")
            ? chosen
            : QString();
}

void TdmClient::AddAttachment(TClientAttachmentType* AType, bool AFromScanner)
{
    QString fileName;
    if (AFromScanner)
        ShowScanner(fileName);
    else
        PickAttachmentFile(fileName);
    // No file was chosen or scanned, so the method leaves before the guard below exists and
    // nothing is removed.
    if (fileName.isEmpty())
        return;
    // A scan is the program's own copy: it goes once stored or given up.
    const auto dropScan = qScopeGuard([&fileName, AFromScanner] {
        if (AFromScanner)
            QFile::remove(fileName);
    });
    // A null type is allowed: ExpiryFor then gets false and an empty text, and the type itself is
    // not touched.
    const TDateTime expiry =
        TClientAttachmentType::ExpiryFor(AType != nullptr, AType ? AType->GetExpiresAfter() : QString(), Clock());
    if (AType && AType->GetAllowOverride()) {
        ShowWindow(QStringLiteral("TfrmClientAttachmentUpload"),
                   {{QStringLiteral("FileName"), fileName}, {QStringLiteral("Expiry"), QVariant::fromValue(expiry)}});
        return;
    }
    TFileStorageResponse response;
    UploadAttachment(fileName, response, expiry);
    // UploadAttachment shows its own errors and marks the response as failed, so only a stored
    // object is announced here.
    if (!response.Failed && !response.ObjectName.isEmpty())
        ShowMessage(QStringLiteral("Uploaded File"));
}

void TdmClient::UploadFileToCloud(const QString& AFileName, bool ADeleteSource, TFileStorageResponse& AResponse)
{
    TBusyCursor busy;
    TFileStorageHelper::GetInstance()->UploadFile(OnlineServiceSettings().GetCompanyDetailsPkey(), AFileName, QString(),
                                                  1024, 0, AResponse);
    if (ADeleteSource)
        QFile::remove(AFileName);
}

// The old object is deleted last, once the row that names the new one is stored. Standard
// exceptions do not leave this method: their message is shown and the caller learns of them
// through AResponse.Failed.
void TdmClient::UploadAttachment(const QString& AFileName, TFileStorageResponse& AResponse, TDateTime AExpiry)
{
    TBusyCursor busy;
    TClientAttachment* documents = GetClientAttachment();
    try {
        const QString oldObject = documents->GetNotes();
        const QString oldUrl = documents->GetAttachmentURL();
        UploadFileToCloud(AFileName,
                          QuorvelAppClientConfigManager()
                              ->ClientDetailsSettingsConfigGroup()
                              ->GetClientAttachmentsDeleteOriginalFile(),
                          AResponse);
        // This throws before the dropNew guard exists, so a refused upload deletes nothing from
        // storage. The response body becomes the message shown below.
        if (AResponse.Failed)
            throw Exception(AResponse.Body);
        // Until the row is stored the new object is the one to drop, the old one stays.
        auto dropNew = qScopeGuard([&] { TClientAttachment::DeleteStoredObject(AResponse.ObjectName); });
        // Both values are kept as variants rather than as a date and a flag, so the restore below
        // can put them back as they were, even when unset.
        const QVariant oldExpiry = documents->GetFieldValue(QStringLiteral("EXPIRES_ON"));
        const QVariant oldForce = documents->GetFieldValue(QStringLiteral("FORCE_EXPIRY"));
        documents->Edit();
        documents->SetAttachmentURL(AResponse.URL);
        documents->SetExpiresOn(AExpiry);
        documents->SetForceExpiry(true);
        documents->SetNotes(AResponse.ObjectName);
        documents->Post();
        {
            // If the save throws, this inner guard runs before dropNew: the row names the old
            // object again before the new one is deleted. The other way round, the row would for a
            // while name an object that is gone.
            auto restore = qScopeGuard([&] {
                documents->Edit();
                documents->SetAttachmentURL(oldUrl);
                documents->SetFieldValue(QStringLiteral("EXPIRES_ON"), oldExpiry);
                documents->SetFieldValue(QStringLiteral("FORCE_EXPIRY"), oldForce);
                documents->SetNotes(oldObject);
                documents->Post();
            });
            documents->SaveNowOrWithClient();
            restore.dismiss();
        }
        // From here the stored row names the new object, so it must no longer be dropped.
        dropNew.dismiss();
        // If storage gives the new file the name already in the row, deleting the old object would
        // delete the new one. An empty old name means there is no earlier object to delete.
        if (!oldObject.isEmpty() && oldObject != AResponse.ObjectName)
            TClientAttachment::DeleteStoredObject(oldObject);
    } catch (const std::exception& e) {
        AResponse.Failed = true;
        ShowMessage(ExceptionMessage(e));
    }
}

void TdmClient::OpenClientContacts()
{
    if (m_clientContacts->Active())
        return;
    QuorvelDataLayer()->OpenQuery(m_clientContacts, {GetCurrentClientNo()}, true, 0);
    // The handler runs at each insert and reads the client number at that moment, not when the
    // query was opened. NullToZeroInts comes last, after the key and client number are set.
    m_clientContacts->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->SetAsString(NewGuid());
        ADataSet->FieldByName(QStringLiteral("CLIENT_NO"))->SetAsString(GetCurrentClientNo());
        NullToZeroInts(ADataSet);
    };
}

void TdmClient::AddClientContact()
{
    // Besides opening the query, this installs the AfterInsert handler that gives the appended row
    // its key and client number, so it has to come before Append.
    OpenClientContacts();
    m_clientContacts->Append();
}

void TdmClient::DeleteClientContact()
{
    // Delete needs an open data set with a row in it; otherwise the call does nothing.
    if (m_clientContacts->Active() && !m_clientContacts->IsEmpty())
        m_clientContacts->Delete();
}

void TdmClient::ShowClientNotes(int AClientKind)
{
    if (AClientKind != ckPrivate && AClientKind != ckCompany)
        throw EQVException(QStringLiteral("Error client type not recognised"));
    TDataSet* ds = DatasetOfKind(AClientKind);
    // A closed data set or a missing field gives an empty text, so ShowSpecialNotes may get three
    // empty notes and show nothing.
    auto text = [ds](int AIndex) {
        TField* field = ds->Active() ? ds->FindField(QStringLiteral("DefField_Text_%1").arg(AIndex)) : nullptr;
        return field ? field->AsString() : QString();
    };
    ShowSpecialNotes(text(13), text(14), text(15));
}

void TdmClient::ShowSpecialNotes(const QString& ANote13, const QString& ANote14, const QString& ANote15)
{
    // Notes made only of spaces count as empty. One filled note is enough to show the window,
    // which then gets all three with their captions.
    if (ANote13.trimmed().isEmpty() && ANote14.trimmed().isEmpty() && ANote15.trimmed().isEmpty())
        return;
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    auto caption = [setup](int AIndex) {
        return setup->ReadString(QStringLiteral("Cli_DefField_Title_%1").arg(AIndex)).trimmed();
    };
    TUIManagerRegistry::Require<ISpecialNotesWindow>()->ShowNotes(caption(13), ANote13.trimmed(), caption(14),
                                                                  ANote14.trimmed(), caption(15), ANote15.trimmed());
}

void TdmClient::RunClientQuery(const QString& AButtonCaption)
{
    IUserDefinedQueries* queries = TUIManagerRegistry::Require<IUserDefinedQueries>();
    QString name = AButtonCaption;
    // An ampersand in a caption marks the shortcut letter. The query is looked up without it, so
    // "&Late" is sought as "Late".
    name.remove(u'&');
    QString text;
    if (!queries->FindQueryText(name, text))
        return;
    // The stored text opens with its title in double quotes and one character after it.
    if (text.startsWith(u'"')) {
        // For the text "Late" select 1, quotes included, the closing quote is at index 5, so the
        // statement is taken from index 7. Without a closing quote the text stays whole.
        const qsizetype close = text.indexOf(u'"', 1);
        if (close >= 0)
            text = text.mid(close + 2);
    }
    // A leading "@:client_id" marks the query as one of a client (the Reports drop-down lists
    // those); it is no part of the statement.
    const QString marker = QStringLiteral("@:client_id");
    if (text.startsWith(marker))
        text = text.mid(marker.size()).trimmed();
    // Inside the statement the marker is a use of the parameter, so only its "@" goes: "=
    // @:client_id" becomes "= :client_id", ready for the replacement below.
    const qsizetype at = text.indexOf(marker);
    if (at >= 0)
        text.remove(at, 1);
    // Every use of the parameter is the client, not only the first.
    static const QRegularExpression param(QStringLiteral(":client_id\\b"));
    // The word boundary keeps longer names such as ":client_id2" untouched. The client number goes
    // in quoted, since it becomes part of the statement text.
    text.replace(param, TQuorvelDataLayer::SQLQuotedValue(GetCurrentClientNo()));
    queries->ExecuteAndShow(text);
}

void TdmClient::ShowBookingHistory(const QString& AClientNo)
{
    TUIManagerRegistry::Require<IClientBookingHistory>()->ShowBookingHistory(AClientNo);
}

TMWClientQuery* TdmClient::GetTariffRates()
{
    // The rates are read on the first call. Later calls return the same query without reading them
    // again.
    if (!m_tariffRates) {
        m_tariffRates = QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TTariff.LoadTariffRates"));
        QuorvelDataLayer()->OpenQuery(m_tariffRates, {}, true, 0);
    }
    return m_tariffRates;
}

// True means the picture is in the field, not that the row is posted: the row stays in edit or
// insert state for the caller to finish.
bool TdmClient::TakePhoto(int AClientKind)
{
    if (ShowGrabber() != mrOk)
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // JPEG data is taken as it is, which spares it a second lossy compression. Only when there is
    // none is another clipboard image encoded.
    QByteArray photo = data->data(QStringLiteral("image/jpeg"));
    if (photo.isEmpty() && data->hasImage())
        photo = JpegBytes(qvariant_cast<QImage>(data->imageData()), 90);
    TDataSet* ds = DatasetOfKind(AClientKind);
    if (photo.isEmpty() || !ds || !ds->Active())
        return false;
    // A row already being edited or inserted keeps its state and its pending changes.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    ds->FieldByName(QStringLiteral("Mug Shot"))->SetAsBytes(photo);
    return true;
}
