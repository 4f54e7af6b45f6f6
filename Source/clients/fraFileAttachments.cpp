/*
 * Attaches, removes and opens the files of one record, shown in a grid under a small toolbar.
 * SetItem chooses the record, and Refresh loads its list and binds it to the grid. m_lists hands
 * out two roles, List() for the rows shown and Adding() for new rows and file contents; one object
 * may fill both. New files go in through Adding(), after which Refresh updates the view, while
 * removal works on List() directly. With SaveImmediately off, additions and removals are left
 * unsaved for the caller.
 */
#include "fraFileAttachments.h"

#include "uFileAttachment.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

// Raised when a file is missing or too large, or when an attachment to open can't be found.
VCL_DECLARE_EXCEPTION(EframeFileAttachments, Exception)

TframeFileAttachments::TframeFileAttachments(QWidget* AParent)
    : QFrame(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameFileAttachments"));
    // The target is either a web address or a path written by OpenAttachment. A plain path such as
    // /tmp/a.pdf needs fromLocalFile to become a file URL the desktop can open.
    Opener = [](const QString& ATarget) {
        const QUrl url = ATarget.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? QUrl(ATarget)
                                                                                        : QUrl::fromLocalFile(ATarget);
        return QDesktopServices::openUrl(url);
    };
    actAttach = new QAction(QStringLiteral("Attach File"), this);
    actAttach->setObjectName(QStringLiteral("actAttach"));
    actRemove = new QAction(QStringLiteral("Remove"), this);
    actRemove->setObjectName(QStringLiteral("actRemove"));
    actOpen = new QAction(QStringLiteral("Open"), this);
    actOpen->setObjectName(QStringLiteral("actOpen"));
    tbActions = new TToolBar(this);
    for (QAction* a : {actAttach, actRemove, actOpen})
        tbActions->AddToolButton(a);
    grdAttachments = new TDataGrid(this);
    grdAttachments->setObjectName(QStringLiteral("grdAttachments"));
    grdAttachments->SetEditing(false);
    grdAttachments->SetFilterRowVisible(false);
    grdAttachments->AddColumn(QStringLiteral("FILE_ATTACHMENT_NAME"), QStringLiteral("Attachment"), 250);
    connect(actAttach, &QAction::triggered, this, [this] {
        TFileDialogRequest request;
        request.Title = QStringLiteral("Attach File");
        const QString fileName = PromptForFileName(request);
        // An empty name means no file was chosen.
        if (!fileName.isEmpty())
            AttachFile(fileName);
    });
    connect(actRemove, &QAction::triggered, this, &TframeFileAttachments::RemoveAttachment);
    connect(actOpen, &QAction::triggered, this, &TframeFileAttachments::OpenAttachment);
    connect(grdAttachments, &TDataGrid::RecordDoubleClicked, this, [this](int) { OpenAttachment(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tbActions);
    layout->addWidget(grdAttachments);
    UpdateActions();
}

TframeFileAttachments::~TframeFileAttachments()
{
    // Members are destroyed before the QFrame base deletes its child widgets, so the grid would
    // outlive m_source. It is unbound first.
    grdAttachments->SetDataSource(nullptr);
    FreeOwned();
}

void TframeFileAttachments::FreeOwned()
{
    // The source lets go of the dataset before Release can drop the list behind it.
    m_source->SetDataSet(nullptr);
    m_lists.Release();
}

void TframeFileAttachments::SetItem(const QString& AItemId, const QString& AKind, TOnlineStorageFileAttachment* ALent,
                                    bool ASaveImmediately)
{
    // For an item held already, the ALent and ASaveImmediately of the new call are ignored as
    // well; they count only when Select runs.
    if (m_lists.Holds(AItemId, AKind))
        return;
    // Select may change the list, so the source is detached here and bound again by Refresh.
    m_source->SetDataSet(nullptr);
    m_lists.Select(AItemId, AKind, ALent, ASaveImmediately);
    Refresh();
}

void TframeFileAttachments::Refresh()
{
    if (!m_lists.List())
        return;
    // A list serving both roles may hold rows not stored yet, which a reload would lose, so it is
    // only bound again. A separate list is read anew, and the cursor returns to the attachment it
    // was on. Right after SetItem the source has no dataset, so there is no position to keep.
    if (m_lists.List() != m_lists.Adding()) {
        QString current;
        if (m_source->DataSet() && m_lists.List()->IsActive() && !m_lists.List()->IsEmpty())
            current = m_lists.List()->GetPkey();
        // Detached during the load, so the grid does not follow a dataset whose rows are being
        // replaced.
        m_source->SetDataSet(nullptr);
        m_lists.List()->LoadFileAttachmentsByRelatedItem(m_lists.ItemId(), m_lists.Kind(), false);
        if (!current.isEmpty())
            m_lists.List()->Locate(QStringLiteral("FILE_ATTACHMENT_ID"), current);
    }
    m_source->SetDataSet(m_lists.List()->GetDataset());
    grdAttachments->SetDataSource(m_source.get());
    UpdateActions();
}

void TframeFileAttachments::UpdateActions()
{
    // RemoveAttachment and OpenAttachment test the same condition themselves, because a double
    // click or a direct call does not go through the actions.
    const bool rows = m_lists.List() && m_lists.List()->IsActive() && !m_lists.List()->IsEmpty();
    actRemove->setEnabled(rows);
    actOpen->setEnabled(rows);
}

void TframeFileAttachments::AttachFile(const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        throw EframeFileAttachments(
            QStringLiteral("Unable to add file attachment, file \"%1\" does not exist").arg(AFileName));
    const int limitKB = QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetMaximumAttachmentFileKBSize();
    // The product is widened to 64 bits because 2097152 KB times 1024 already exceeds a 32-bit
    // int. A file of exactly the limit is accepted: with 5000 KB, 5120000 bytes pass and 5120001
    // are refused.
    if (QFileInfo(AFileName).size() > qint64(limitKB) * 1024)
        throw EframeFileAttachments(QStringLiteral("File attachment \"%1\" exceeds maximum size of %2KB")
                                        .arg(AFileName, QString::number(limitKB)));
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Qt stacks override cursors, so each one set needs one restore. The guard does it on the
    // early returns and on exceptions too.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Adding() may not be loaded yet; it is opened without rows so that one can be appended.
    if (!m_lists.Adding()->IsActive())
        m_lists.Adding()->LoadEmptyFileAttachment();
    const QString name = QFileInfo(AFileName).fileName();
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    try {
        m_lists.Adding()->AddFileAttachment(AFileName, m_lists.ItemId(), {}, QString(), key, m_lists.Kind());
    } catch (const std::exception& e) {
        // The row is gone again; the user is told the file is not attached.
        ShowMessage(QStringLiteral("Unable to attach \"%1\": %2").arg(name, ExceptionMessage(e)));
        return;
    }
    // When off, the new row waits in Adding() for the caller's save.
    if (m_lists.SaveImmediately()) {
        try {
            m_lists.Adding()->Save();
        } catch (const std::exception& e) {
            // Nothing stored: the uploaded copy and the unsaved row go too.
            const bool removed = m_lists.Adding()->DiscardUnsavedUploads() > 0;
            // The rows are emptied only after the discard, which works on the unsaved ones. A
            // later attachment then starts without the failed row.
            m_lists.Adding()->LoadEmptyFileAttachment();
            ShowMessage(QStringLiteral("Unable to attach \"%1\": %2").arg(name, ExceptionMessage(e))
                        + (removed ? QStringLiteral("\nThe uploaded copy was removed.") : QString()));
            return;
        }
    }
    // Reached only when the attachment was added and, if saved here, stored. The callback gets the
    // file's name without its folder.
    if (OnAttachmentAdded)
        OnAttachmentAdded(QStringLiteral("Added this attachment : ") + name);
    // A row stored through a separate Adding() shows only once the list is read again.
    Refresh();
}

void TframeFileAttachments::RemoveAttachment()
{
    if (!m_lists.List() || !m_lists.List()->IsActive() || m_lists.List()->IsEmpty())
        return;
    // Read before the delete, while the cursor is still on this row; the callback needs it
    // afterwards.
    const QString name = m_lists.List()->GetFileAttachmentName();
    if (MessageDlg(QStringLiteral("Are you sure you want to remove \"") + name + QStringLiteral("\" file attachment?"),
                   mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    // The stored file goes once the row's delete is stored, so its address stops answering.
    m_lists.List()->Delete();
    if (m_lists.SaveImmediately())
        m_lists.List()->Save();
    if (OnAttachmentRemoved)
        OnAttachmentRemoved(QStringLiteral("Removed this attachment : ") + name);
    // No reload is needed, as the row was deleted from the very list the grid shows.
    UpdateActions();
}

QString TframeFileAttachments::OpenFolder()
{
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("quorvel-attachments"));
    // Does nothing when the folder exists, so it can run at each opening.
    QDir().mkpath(folder);
    return folder;
}

void TframeFileAttachments::OpenAttachment()
{
    if (!m_lists.List() || !m_lists.List()->IsActive() || m_lists.List()->IsEmpty())
        return;
    // Removes the copy written by an earlier opening, so they don't pile up in the folder. The
    // path is not cleared afterwards, hence the test that the file still exists.
    if (!m_lastOpened.isEmpty() && QFile::exists(m_lastOpened))
        QFile::remove(m_lastOpened);
    // The target is found in three steps: the row's own address, then an address kept in the blob,
    // and last the blob's contents written to a local file.
    QString target = m_lists.List()->GetFileAttachmentURL();
    if (target.isEmpty()) {
        const QString key = m_lists.List()->GetPkey();
        // A row Adding() holds already, such as one not yet stored, is used as it is; otherwise it
        // is loaded by its key.
        if (!(m_lists.Adding()->IsActive() && !m_lists.Adding()->IsEmpty()
              && m_lists.Adding()->Locate(QStringLiteral("FILE_ATTACHMENT_ID"), key)))
            m_lists.Adding()->LoadFileAttachmentByID(key);
        if (m_lists.Adding()->IsEmpty())
            throw EframeFileAttachments(QStringLiteral("Attachment \"%1\" not found.").arg(key));
        TField* blobField = m_lists.Adding()->GetDataset()->FindField(QStringLiteral("FILE_ATTACHMENT_BLOB"));
        // The start of the blob is enough to tell an address from file contents, so a large file
        // is not converted to text as a whole.
        const QString blob = blobField ? QString::fromUtf8(blobField->AsBytes().left(2048)) : QString();
        if (blob.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
            target = blob;
        } else {
            // Only the stored name's own part, in a folder of the program's own.
            QString name = m_lists.Adding()->GetFileAttachmentName();
            // QFileInfo splits at backslashes only on Windows, so they become slashes first:
            // "..\x\report.pdf" gives "report.pdf". A name such as "docs/" gives an empty one, and
            // the key is used instead, as it is for "." and "..", which mean folders.
            name.replace(u'\\', u'/');
            name = QFileInfo(name).fileName();
            if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
                name = key;
            target = QDir(OpenFolder()).filePath(name);
            m_lists.Adding()->SaveToFile(target);
            m_lastOpened = target;
        }
    }
    Opener(target);
}
