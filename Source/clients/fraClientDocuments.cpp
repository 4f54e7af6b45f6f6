/*
 * Shows the documents of a client or an additional driver, opens their files and attaches new ones
 * by browsing or scanning. The document rows belong to the client module's attachment object,
 * which the methods fetch afresh; this frame owns only the data source and its own list of
 * document types. LoadForClient connects the rows to the grid, and the actions then work on the
 * current row, doing nothing if there is none. The role changes two things: when the View button
 * is enabled and which flag marks a row in validation mode. That type list is shared by cell
 * display, row marking and adding, each of which moves its current row.
 */
#include "fraClientDocuments.h"

#include "UdmClient.h"
#include "UfrmScanOrBrowse.h"
#include "uClientAttachment.h"
#include "uShowErrors.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "vcl/Variants.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TframeClientDocuments::TframeClientDocuments(TdmClient* AClients, int ARole, QWidget* AParent)
    : QWidget(AParent), m_clients(AClients), m_role(ARole), m_documents(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameClientDocuments"));
    Opener = [](const QString& AUrl) { return QDesktopServices::openUrl(QUrl(AUrl)); };
    grdAttachments = new TDataGrid(this);
    grdAttachments->setObjectName(QStringLiteral("grdAttachments"));
    grdAttachments->SetEditing(false);
    grdAttachments->SetFilterRowVisible(false);
    m_typeColumn =
        grdAttachments->AddColumn(QStringLiteral("ATTACHMENT_TYPE_ID"), QStringLiteral("Attachment Type"), 200);
    // The column holds a type ID and shows the type's name instead. An ID that is not in the type
    // list stays visible as it is.
    m_typeColumn->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        TClientAttachmentType* types = DocumentTypes();
        if (types->Locate(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"), AText))
            AText = types->GetFieldAsString(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"));
    };
    grdAttachments->AddColumn(QStringLiteral("EXPIRES_ON"), QStringLiteral("Expires On"), 120);
    grdAttachments->AddColumn(QStringLiteral("EXPIRED"), QStringLiteral("Expired"), 70)->SetKind(gckCheckBox);
    m_enforceColumn = grdAttachments->AddColumn(QStringLiteral("FORCE_EXPIRY"), QStringLiteral("Enforce"), 70);
    m_enforceColumn->SetKind(gckCheckBox);
    // Selected rows keep their normal selection colour, and a negative record number is not a
    // document row, so neither is tested for marking.
    grdAttachments->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (ACell.Record >= 0 && !ACell.Selected && RowMarked(ACell.Record))
            ABackground = clYellow;
    };

    btnViewAttachment = new QPushButton(QStringLiteral("View Attachment"), this);
    btnViewAttachment->setObjectName(QStringLiteral("btnViewAttachment"));
    auto* browse = new QPushButton(QStringLiteral("Browse to Attachment"), this);
    browse->setObjectName(QStringLiteral("btnBrowseAttachment"));
    auto* scan = new QPushButton(QStringLiteral("Scan Attachment"), this);
    scan->setObjectName(QStringLiteral("btnScanAttachment"));
    auto* enforce = new QPushButton(QStringLiteral("Change Enforce"), this);
    enforce->setObjectName(QStringLiteral("btnChangeEnforce"));
    connect(btnViewAttachment, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { ViewAttachment(); }); });
    connect(grdAttachments, &TDataGrid::RecordDoubleClicked, this,
            [this](int) { RunShowingErrors([this] { ViewAttachment(); }); });
    connect(browse, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { BrowseAttachment(); }); });
    connect(scan, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { ScanAttachment(); }); });
    connect(enforce, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { ChangeEnforce(); }); });
    connect(grdAttachments, &TDataGrid::FocusedRecordChanged, this, [this](int, int) { UpdateViewEnabled(); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnViewAttachment, browse, scan, enforce})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(grdAttachments);
}

// The data source is a member and is destroyed before the child grid, so the grid has to let go of
// it here.
TframeClientDocuments::~TframeClientDocuments()
{
    grdAttachments->SetDataSource(nullptr);
    m_documents->SetDataSet(nullptr);
}

void TframeClientDocuments::LoadForClient(const QString& AClientNo, bool AStored)
{
    TClientAttachment* documents = m_clients->GetClientAttachment();
    documents->LoadAttachments(AClientNo, AStored);
    m_documents->SetDataSet(documents->GetDataset());
    grdAttachments->SetDataSource(m_documents.get());
    // A reload can change the current document without the user moving the focus, so the button is
    // brought up to date here too.
    UpdateViewEnabled();
}

void TframeClientDocuments::SetValidationMode(bool AOn)
{
    m_validationMode = AOn;
    // The marks are worked out while cells are drawn, so switching the mode needs only a repaint
    // and no reload.
    grdAttachments->update();
}

bool TframeClientDocuments::RowMarked(int ARecord)
{
    if (!m_validationMode)
        return false;
    TClientAttachmentType* types = DocumentTypes();
    // A row whose type is not in the list is not marked, whatever its own flag says.
    if (!types->Locate(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"),
                       VarToStr(grdAttachments->CellValue(ARecord, m_typeColumn))))
        return false;
    // For an additional driver the decision comes from the document type, so the row's own Enforce
    // value plays no part. For other roles it is the row's value that counts: 1 marks the row,
    // while 0 or null does not.
    if (m_role == TClientAttachment::roleAdditionalDriver)
        return types->GetEnforceForAddDriver();
    const QVariant enforced = grdAttachments->CellValue(ARecord, m_enforceColumn);
    return !VarIsNull(enforced) && enforced.toInt() != 0;
}

TClientAttachmentType* TframeClientDocuments::DocumentTypes()
{
    // The types are loaded on first use and kept for the life of the frame, because cell drawing
    // asks for them repeatedly.
    if (!m_types) {
        m_types.reset(ClientAttachmentManager()->NewClientAttachmentType());
        m_types->Load();
    }
    return m_types.get();
}

void TframeClientDocuments::UpdateViewEnabled()
{
    // The driver window offers View only for a document that has a file.
    if (m_role != TClientAttachment::roleAdditionalDriver)
        return;
    TClientAttachment* documents = m_clients->GetClientAttachment();
    btnViewAttachment->setEnabled(documents->IsActive() && !documents->IsEmpty()
                                  && !documents->GetAttachmentURL().isEmpty());
}

void TframeClientDocuments::ViewAttachment()
{
    TClientAttachment* documents = m_clients->GetClientAttachment();
    if (!documents->IsActive() || documents->IsEmpty())
        return;
    const QString url = documents->GetAttachmentURL();
    // An existing file is opened directly. Without one the user is asked for a source, and any
    // answer other than scan or browse leaves the document unchanged.
    if (!url.isEmpty()) {
        Opener(url);
        return;
    }
    const TModalResult choice = TfrmScanOrBrowse::Execute();
    if (choice == TfrmScanOrBrowse::mrScan || choice == TfrmScanOrBrowse::mrBrowse)
        AddDocument(choice == TfrmScanOrBrowse::mrScan);
}

void TframeClientDocuments::BrowseAttachment()
{
    AddDocument(false);
}

void TframeClientDocuments::ScanAttachment()
{
    AddDocument(true);
}

void TframeClientDocuments::AddDocument(bool AFromScanner)
{
    TClientAttachment* documents = m_clients->GetClientAttachment();
    if (!documents->IsActive() || documents->IsEmpty())
        return;
    TClientAttachmentType* types = DocumentTypes();
    // The lookup is repeated right before use because drawing the grid may have moved the list to
    // another type. If the type is not found, null is passed rather than whichever type happens to
    // be current.
    const bool known = types->Locate(QStringLiteral("CLIENT_ATTACHMENT_TYPE_ID"), documents->GetAttachmentTypeID());
    m_clients->AddAttachment(known ? types : nullptr, AFromScanner);
    // The document may have gained a file, which can enable the button for a driver without any
    // change of focus.
    UpdateViewEnabled();
}

void TframeClientDocuments::ChangeEnforce()
{
    TClientAttachment* documents = m_clients->GetClientAttachment();
    if (!documents->IsActive() || documents->IsEmpty())
        return;
    // The flag is flipped and posted to the row before the save, so that the save includes the new
    // value.
    documents->SetForceExpiry(!documents->GetForceExpiry());
    documents->Post();
    // The document rows are stored apart from the client, unless they wait for a new client's save.
    documents->SaveNowOrWithClient();
    // In validation mode the row's colour can depend on this flag, so the grid is drawn again.
    grdAttachments->update();
}
