/*
 * Lets the user confirm or change a document file and its expiry date before the file is stored.
 * The constructor fills both fields from the caller's values, PickFile can replace the path, and
 * Save checks the two and hands them to the data module. The modal result becomes mrOk only after
 * UploadAttachment has returned, so a refused check or an exception leaves the form open with its
 * input intact.
 */
#include "UfrmClientAttachmentUpload.h"

#include "UdmClient.h"

#include "ClientCommon/uOnlineStorageHelper.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmClientAttachmentUpload::TfrmClientAttachmentUpload(TdmClient* ADataModule, const QString& AFileName,
                                                       TDateTime AExpiry, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmClientAttachmentUpload"));
    SetCaption(QStringLiteral("Client Attachment Upload"));
    edtFileName = new TEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    // Read-only, so the user changes the path through PickFile rather than by typing.
    edtFileName->setReadOnly(true);
    edtFileName->SetText(AFileName);
    btnPickFile = new QToolButton(this);
    btnPickFile->setObjectName(QStringLiteral("btnPickFile"));
    btnPickFile->setText(QStringLiteral("..."));
    dtExpiry = new TDateTimePicker(this);
    dtExpiry->setObjectName(QStringLiteral("dtExpiry"));
    dtExpiry->SetDateValue(AExpiry.Value());
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnPickFile, &QToolButton::clicked, this, &TfrmClientAttachmentUpload::PickFile);
    connect(btnSave, &QPushButton::clicked, this, &TfrmClientAttachmentUpload::Save);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* file = new QHBoxLayout;
    file->addWidget(edtFileName);
    file->addWidget(btnPickFile);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Filename"), file);
    fields->addRow(QStringLiteral("Expiry Date"), dtExpiry);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(480, 140);
}

void TfrmClientAttachmentUpload::PickFile()
{
    QString fileName;
    // The name starts empty; if the pick leaves it so, the path already shown is kept.
    m_dm->PickAttachmentFile(fileName);
    if (!fileName.isEmpty())
        edtFileName->SetText(fileName);
}

void TfrmClientAttachmentUpload::Save()
{
    const QString fileName = edtFileName->text();
    // isFile() is false for a folder as well as for a missing path. Testing here, not when
    // picking, also covers the path passed to the constructor and a file deleted since.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        throw EfrmClientAttachmentUpload(QStringLiteral("Please ensure a valid file is selected"));
    const TDateTime expiry(dtExpiry->DateValue());
    // The comparison is strict, so an expiry equal to the module's clock also asks. Any answer but
    // mrYes returns to the open form with nothing uploaded.
    if (!(expiry > m_dm->Clock())
        && MessageDlg(QStringLiteral("The Expiry date is in the past - are you sure you wish to continue"), mtWarning,
                      {mbYes, mbNo})
               != mrYes)
        return;
    TFileStorageResponse response;
    m_dm->UploadAttachment(fileName, response, expiry);
    SetModalResult(mrOk);
}
