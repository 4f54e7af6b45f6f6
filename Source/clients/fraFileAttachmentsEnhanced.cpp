/*
 * Shows the documents of one record and lets the user add, delete and open them. The grid is not
 * bound to the attachment list but to a display table which that list builds from its rows.
 * Changes are therefore made in the list, and ShowDisplayTable then rebuilds the table. SetItem
 * runs the whole path: it selects the list, loads it through Refresh, then builds and binds the
 * table. Deleting and opening start from the display table's current row.
 */
#include "fraFileAttachmentsEnhanced.h"

#include "UfrmNewAttachment.h"
#include "uFileAttachment.h"
#include "uFileAttachmentsUIHelper.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TframeFileAttachmentsEnhanced::TframeFileAttachmentsEnhanced(QWidget* AParent)
    : QFrame(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameFileAttachmentsEnhanced"));
    Opener = [](const QString& ATarget) { return QDesktopServices::openUrl(QUrl(ATarget)); };
    // The result of Execute is not needed, because AddDocument rebuilds the display table whatever
    // the outcome.
    NewAttachment = [this](const QString& AKind, const QString& AItemId, TFileAttachmentTypeHdr* ATypes,
                           TOnlineStorageFileAttachment* AAttachments) {
        TfrmNewAttachment form(AKind, AItemId, ATypes, AAttachments, this);
        form.Execute();
    };
    btnAddDocument = new QPushButton(QStringLiteral("Add Document"), this);
    btnAddDocument->setObjectName(QStringLiteral("btnAddDocument"));
    btnDeleteDocument = new QPushButton(QStringLiteral("Delete Document"), this);
    btnDeleteDocument->setObjectName(QStringLiteral("btnDeleteDocument"));
    grdDocuments = new TDataGrid(this);
    grdDocuments->setObjectName(QStringLiteral("grdDocuments"));
    grdDocuments->SetEditing(false);
    grdDocuments->SetFilterRowVisible(false);
    // The helper is given the grid and the source. It is declared after m_source and so is
    // destroyed before it.
    m_helper = std::make_unique<TFileAttachmentsUIHelper>(grdDocuments, m_source.get());
    connect(btnAddDocument, &QPushButton::clicked, this, &TframeFileAttachmentsEnhanced::AddDocument);
    connect(btnDeleteDocument, &QPushButton::clicked, this, &TframeFileAttachmentsEnhanced::DeleteDocument);
    connect(grdDocuments, &TDataGrid::RecordDoubleClicked, this, [this](int) { OpenDocument(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddDocument);
    buttons->addWidget(btnDeleteDocument);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(grdDocuments);
    UpdateActions();
}

TframeFileAttachmentsEnhanced::~TframeFileAttachmentsEnhanced()
{
    // The child grid is deleted after the members, so it must drop m_source here.
    grdDocuments->SetDataSource(nullptr);
    FreeOwned();
}

TFileAttachmentTypeHdr* TframeFileAttachmentsEnhanced::Types()
{
    // Loaded on first use and then kept for the life of the frame; types stored later are not
    // picked up. The frame owns the object.
    if (!m_types) {
        m_types.reset(FileAttachmentManager()->NewFileAttachmentTypeHdr());
        m_types->LoadAll();
    }
    return m_types.get();
}

void TframeFileAttachmentsEnhanced::FreeOwned()
{
    m_source->SetDataSet(nullptr);
    m_lists.Release();
}

void TframeFileAttachmentsEnhanced::SetItem(const QString& AItemId, const QString& AKind,
                                            TOnlineStorageFileAttachment* ALent, bool ASaveImmediately)
{
    // A repeated call for the same item returns here, so a different ALent or ASaveImmediately has
    // no effect then.
    if (m_lists.Holds(AItemId, AKind))
        return;
    m_source->SetDataSet(nullptr);
    m_lists.Select(AItemId, AKind, ALent, ASaveImmediately);
    // Refresh only loads the rows. The grid shows them once the next call has built the display
    // table, so the order matters.
    Refresh();
    ShowDisplayTable();
}

void TframeFileAttachmentsEnhanced::Refresh()
{
    if (!m_lists.List())
        return;
    // A list that serves for adding as well may hold unsaved rows, and a reload would lose them.
    if (m_lists.List() != m_lists.Adding())
        m_lists.List()->LoadFileAttachmentsByRelatedItem(m_lists.ItemId(), m_lists.Kind(), true);
    UpdateActions();
}

void TframeFileAttachmentsEnhanced::ShowDisplayTable()
{
    if (!m_lists.List())
        return;
    // Detached first, as the table the source may be bound to is about to be set up again. It is
    // then initialised, filled and bound, in that order.
    m_source->SetDataSet(nullptr);
    m_lists.List()->InitialiseDisplayDataSet(m_lists.ItemId());
    m_lists.List()->PopulateDisplayDataSet();
    m_helper->BindDisplayDataSet(m_lists.List()->GetDisplayDataSet());
    UpdateActions();
}

void TframeFileAttachmentsEnhanced::UpdateActions()
{
    TDataSet* display = m_lists.List() ? m_lists.List()->GetDisplayDataSet() : nullptr;
    // Adding needs only a selected item, while deleting needs a row in the display table.
    btnAddDocument->setEnabled(m_lists.List() != nullptr);
    btnDeleteDocument->setEnabled(display && display->Active() && !display->IsEmpty());
}

void TframeFileAttachmentsEnhanced::AddDocument()
{
    if (!m_lists.List())
        return;
    // Refresh does not load a list that serves both roles, so it may still be closed here; the
    // window needs an open one to add to.
    if (!m_lists.List()->IsActive())
        m_lists.List()->LoadEmptyFileAttachment();
    NewAttachment(m_lists.Kind(), m_lists.ItemId(), Types(), m_lists.List());
    // No Refresh is needed, because the window was given the same list the table is built from.
    ShowDisplayTable();
}

void TframeFileAttachmentsEnhanced::DeleteDocument()
{
    TDataSet* display = m_lists.List() ? m_lists.List()->GetDisplayDataSet() : nullptr;
    if (!display || !display->Active() || display->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you wish to delete this Document?"), mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    // The display table and the list have separate cursors, so the selected row's key is used to
    // find the same attachment in the list.
    const QString id = display->FieldByName(QStringLiteral("FILE_ATTACHMENT_ID"))->AsString();
    if (m_lists.List()->Locate(QStringLiteral("FILE_ATTACHMENT_ID"), id)) {
        // The stored file goes once the row's delete is stored, so its address stops answering.
        m_lists.List()->Delete();
        if (m_lists.SaveImmediately())
            m_lists.List()->Save();
    }
    // Runs even when the key was not found, so a row that is gone from the list also leaves the
    // grid.
    Refresh();
    ShowDisplayTable();
}

void TframeFileAttachmentsEnhanced::OpenDocument()
{
    TDataSet* display = m_lists.List() ? m_lists.List()->GetDisplayDataSet() : nullptr;
    if (!display || !display->Active() || display->IsEmpty())
        return;
    const QString url = display->FieldByName(QStringLiteral("FILE_ATTACHMENT_URL"))->AsString();
    // A document without an address is left unopened, with no message.
    if (!url.isEmpty())
        Opener(url);
}
