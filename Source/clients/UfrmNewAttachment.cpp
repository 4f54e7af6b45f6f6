/*
 * Collects a file, an attachment type and the type's attribute values, then stores them together.
 * Changing the type reloads the definitions and rebuilds the attribute rows. Upload gathers the
 * attribute values in a batch, uploads the file as a new row of the caller's attachments, adds
 * that row to the batch and resolves it. A failure on the way leaves the window open and takes the
 * unsaved row out again.
 */
#include "UfrmNewAttachment.h"

#include "uFileAttachment.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Source/attributes/fraEntityAttributeEditor.h"
#include "Source/attributes/uAttributeDefinition.h"
#include "Source/attributes/uAttributeManager.h"
#include "Source/attributes/uAttributeValueReadWriter.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

TfrmNewAttachment::TfrmNewAttachment(const QString& AKind, const QString& AItemId, TFileAttachmentTypeHdr* ATypes,
                                     TFileAttachment* AAttachments, QWidget* AOwner)
    : TfrmToolBarForm(AOwner),
      m_kind(AKind),
      m_itemId(AItemId),
      m_attachments(AAttachments),
      m_definitions(AttributeManager()->NewAttributeDefinition()),
      m_values(AttributeManager()->NewValueReadWriter())
{
    setObjectName(QStringLiteral("frmNewAttachment"));
    SetCaption(QStringLiteral("New Attachment"));
    // One key serves both the attribute values and the attachment row, so it is made before either
    // exists and stays the same when an upload is tried again.
    TQuorvelDataLayer::NewGuidKey(m_newKey);
    m_newKey = m_newKey.toLower();

    edtFileName = new TEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setReadOnly(true);
    btnPickFile = new QToolButton(this);
    btnPickFile->setObjectName(QStringLiteral("btnPickFile"));
    btnPickFile->setText(QStringLiteral("..."));
    cbAttachmentType = new TComboBox(this);
    cbAttachmentType->setObjectName(QStringLiteral("cbAttachmentType"));
    // A null, missing or closed type list leaves the box empty. The walk moves the caller's
    // dataset to its end.
    if (TDataSet* types = ATypes ? ATypes->GetDataset() : nullptr; types && types->Active())
        for (types->First(); !types->Eof(); types->Next())
            cbAttachmentType->addItem(types->FieldByName(QStringLiteral("FILE_ATTACHMENT_TYPE_NAME"))->AsString(),
                                      types->FieldByName(QStringLiteral("FILE_ATTACHMENT_TYPE_HDR_ID"))->AsString());
    // A combo box selects its first item by itself; -1 makes the user choose a type. The signal is
    // connected later, so filling the box does not run TypeChanged.
    cbAttachmentType->setCurrentIndex(-1);
    frameAttributes = new TframeEntityAttributeEditor(this);
    frameAttributes->setObjectName(QStringLiteral("frameAttributes"));
    btnUpload = new QPushButton(QStringLiteral("Upload"), this);
    btnUpload->setObjectName(QStringLiteral("btnUpload"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnPickFile, &QToolButton::clicked, this, &TfrmNewAttachment::PickFile);
    connect(cbAttachmentType, &QComboBox::currentIndexChanged, this, &TfrmNewAttachment::TypeChanged);
    connect(btnUpload, &QPushButton::clicked, this, &TfrmNewAttachment::Upload);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* file = new QHBoxLayout;
    file->addWidget(edtFileName);
    file->addWidget(btnPickFile);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("File"), file);
    fields->addRow(QStringLiteral("Attachment Type"), cbAttachmentType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpload);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addLayout(fields);
    layout->addWidget(frameAttributes);
    layout->addLayout(buttons);
    resize(520, 420);
}

TfrmNewAttachment::~TfrmNewAttachment() = default;

TModalResult TfrmNewAttachment::Execute()
{
    // A cancelled prompt still opens the window, where the file can be picked later.
    PickFile();
    return ShowModal();
}

void TfrmNewAttachment::PickFile()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("New Attachment");
    const QString fileName = PromptForFileName(request);
    // An empty answer keeps the file picked before.
    if (!fileName.isEmpty())
        edtFileName->SetText(fileName);
}

QString TfrmNewAttachment::ChosenTypeId() const
{
    return cbAttachmentType->currentIndex() < 0 ? QString() : cbAttachmentType->currentData().toString();
}

void TfrmNewAttachment::TypeChanged()
{
    const QString type = ChosenTypeId();
    // The frame is handed these definitions, so they are loaded for the new type first. Upload
    // passes the same objects and key to SaveValues.
    m_definitions->LoadByEntityType(type, true);
    frameAttributes->InitialiseWithSubTypes(type, {}, {}, m_definitions.get(), m_values.get(), m_newKey, {});
}

void TfrmNewAttachment::Upload()
{
    const QString fileName = edtFileName->text();
    if (fileName.isEmpty())
        throw EfrmNewAttachment(QStringLiteral("Please select a file to upload."));
    // The values are checked before anything is uploaded, and stored with the attachment's row.
    TResolveBatch batch;
    // Without loaded definitions the attachment goes into the batch alone.
    if (m_definitions->IsActive())
        frameAttributes->SaveValues(m_definitions.get(), m_values.get(), m_newKey, {}, {}, &batch);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Restores the cursor when an exception leaves the method too.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (!m_attachments->IsActive())
        m_attachments->LoadEmptyFileAttachment();
    // A failed upload adds no row and keeps the window open with its message.
    m_attachments->AddFileAttachment(fileName, m_itemId, {}, ChosenTypeId(), m_newKey, m_kind);
    // A refused save keeps no row; deleting the unsaved row removes its uploaded copy.
    auto dropRow = qScopeGuard([this] {
        // This can run while an exception unwinds, and a second one leaving the guard would end
        // the program. The row has to go, or another try would add a second one with the same key.
        try {
            if (m_attachments->Locate(QStringLiteral("FILE_ATTACHMENT_ID"), m_newKey))
                m_attachments->Delete();
        } catch (const std::exception&) {
            // The refusal is what the user is told; an upload left behind is only wasted space.
        }
    });
    m_attachments->AddToSave(batch);
    // Writes the values and the row in one batch. The guard is dismissed only after this returns;
    // left armed, it would delete the row just saved.
    batch.Resolve();
    dropRow.dismiss();
    SetModalResult(mrOk);
}
