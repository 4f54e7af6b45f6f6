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
    grdDocuments->SetDataSource(nullptr);
    FreeOwned();
}

TFileAttachmentTypeHdr* TframeFileAttachmentsEnhanced::Types()
{
    if (!m_types) {
        m_types.reset(FileAttachmentManager()->NewFileAttachmentTypeHdr());
        m_types->LoadAll();
    }
    return m_types.get();
}

void TframeFileAttachmentsEnhanced::FreeOwned()
{
    m_source->SetDataSet(nullptr);
    if (m_owned) {
        delete m_list;
        delete m_adding;
    }
    m_list = m_adding = nullptr;
    m_owned = false;
}

void TframeFileAttachmentsEnhanced::SetItem(const QString& AItemId, const QString& AKind, TOnlineStorageFileAttachment* ALent,
                                            bool ASaveImmediately)
{
    if (AItemId == m_itemId && AKind == m_kind && m_list)
        return;
    m_itemId = AItemId;
    m_kind = AKind;
    m_saveImmediately = ASaveImmediately;
    FreeOwned();
    if (ALent) {
        m_list = m_adding = ALent;
    } else {
        m_list = FileAttachmentManager()->NewFileAttachment();
        m_adding = FileAttachmentManager()->NewFileAttachment();
        m_owned = true;
    }
    Refresh();
    ShowDisplayTable();
}

void TframeFileAttachmentsEnhanced::Refresh()
{
    if (!m_list)
        return;
    if (m_list != m_adding)
        m_list->LoadFileAttachmentsByRelatedItem(m_itemId, m_kind, true);
    UpdateActions();
}

void TframeFileAttachmentsEnhanced::ShowDisplayTable()
{
    if (!m_list)
        return;
    m_source->SetDataSet(nullptr);
    m_list->InitialiseDisplayDataSet(m_itemId);
    m_list->PopulateDisplayDataSet();
    m_helper->BindDisplayDataSet(m_list->GetDisplayDataSet());
    UpdateActions();
}

void TframeFileAttachmentsEnhanced::UpdateActions()
{
    TDataSet* display = m_list ? m_list->GetDisplayDataSet() : nullptr;
    btnAddDocument->setEnabled(m_list != nullptr);
    btnDeleteDocument->setEnabled(display && display->Active() && !display->IsEmpty());
}

void TframeFileAttachmentsEnhanced::AddDocument()
{
    if (!m_list)
        return;
    if (!m_list->IsActive())
        m_list->LoadEmptyFileAttachment();
    NewAttachment(m_kind, m_itemId, Types(), m_list);
    ShowDisplayTable();
}

void TframeFileAttachmentsEnhanced::DeleteDocument()
{
    TDataSet* display = m_list ? m_list->GetDisplayDataSet() : nullptr;
    if (!display || !display->Active() || display->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you wish to delete this Document?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    const QString id = display->FieldByName(QStringLiteral("FILE_ATTACHMENT_ID"))->AsString();
    if (m_list->Locate(QStringLiteral("FILE_ATTACHMENT_ID"), id)) {
        // The stored file goes with its row, so its public address stops answering.
        m_list->DeleteStoredFile();
        m_list->Delete();
        if (m_saveImmediately)
            m_list->Save();
    }
    Refresh();
    ShowDisplayTable();
}

void TframeFileAttachmentsEnhanced::OpenDocument()
{
    TDataSet* display = m_list ? m_list->GetDisplayDataSet() : nullptr;
    if (!display || !display->Active() || display->IsEmpty())
        return;
    const QString url = display->FieldByName(QStringLiteral("FILE_ATTACHMENT_URL"))->AsString();
    if (!url.isEmpty())
        Opener(url);
}
