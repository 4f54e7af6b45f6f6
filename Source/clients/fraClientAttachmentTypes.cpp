/*
 * Lists the client attachment types in a read-only grid and opens an edit window for a new or
 * existing one. The types are read when the frame is first shown, or earlier if a new type is
 * asked for before that. NewType and ViewType both end in Edit, which shows the window, reads the
 * list again and returns to the edited row by its key. The frame owns the types and the data
 * source, and the grid reads through both.
 */
#include "fraClientAttachmentTypes.h"

#include "UfrmClientAttachmentType.h"
#include "uClientAttachment.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TframeClientAttachmentTypes::TframeClientAttachmentTypes(QWidget* AParent)
    : QFrame(AParent),
      m_types(ClientAttachmentManager()->NewClientAttachmentType()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("fraClientAttachmentTypes"));
    grdTypes = new TDataGrid(this);
    grdTypes->setObjectName(QStringLiteral("grdClientAttachmentTypes"));
    grdTypes->SetEditing(false);
    grdTypes->SetFilterRowVisible(false);
    grdTypes->AddColumn(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"), QStringLiteral("Name"), 200);
    grdTypes->AddColumn(QStringLiteral("EXPIRES_AFTER"), QStringLiteral("Expires After"), 100);
    for (const auto& [field, caption] : {std::pair{"ENFORCE_FOR_CLIENT", "Enforce for Client"},
                                         std::pair{"ENFORCE_FOR_ADD_DRIVER", "Enforce for Add Driver"},
                                         std::pair{"ALLOW_OVERRIDE", "Allow Override of Expiry"}})
        grdTypes->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 120)->SetKind(gckCheckBox);
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNewClientAttachmentType"));
    btnView = new QPushButton(QStringLiteral("View"), this);
    btnView->setObjectName(QStringLiteral("btnViewClientAttachmentType"));
    connect(btnNew, &QPushButton::clicked, this, ShowingErrors([this] { NewType(); }));
    connect(btnView, &QPushButton::clicked, this, ShowingErrors([this] { ViewType(); }));
    connect(grdTypes, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewType(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnView);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTypes, 1);
    layout->addLayout(buttons);
}

// Members are destroyed before QWidget deletes its children, so without the explicit delete the
// grid would outlive the source it points to. Deleting a child also removes it from its parent, so
// it is not deleted twice.
TframeClientAttachmentTypes::~TframeClientAttachmentTypes()
{
    // The grid goes before the source and the types it reads.
    delete grdTypes;
}

void TframeClientAttachmentTypes::showEvent(QShowEvent* AEvent)
{
    QFrame::showEvent(AEvent);
    // Later shows keep the rows already loaded. While the types are still inactive, each show
    // tries the load again.
    if (m_types->IsActive())
        return;
    try {
        Load();
    } catch (const Exception& e) {
        // The error is shown here because an exception must not escape from a Qt event handler.
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TframeClientAttachmentTypes::Load()
{
    // The source is detached while the types are read again, so the grid does not follow the
    // dataset through the reload.
    m_source->SetDataSet(nullptr);
    m_types->Load();
    m_source->SetDataSet(m_types->GetDataset());
    grdTypes->SetDataSource(m_source.get());
}

void TframeClientAttachmentTypes::NewType()
{
    if (!m_types->IsActive())
        Load();
    m_types->Append();
    Edit();
}

void TframeClientAttachmentTypes::ViewType()
{
    if (!m_types->IsActive() || m_types->IsEmpty())
        return;
    Edit();
}

void TframeClientAttachmentTypes::Edit()
{
    // The key is taken before the window opens because the reload replaces the rows and their
    // current position.
    const QString key = m_types->GetFieldAsString(m_types->GetKeyFieldName());
    {
        // The inner block destroys the window before Load replaces the rows it was given.
        TfrmClientAttachmentType form(m_types.get());
        form.ShowModal();
    }
    Load();
    m_types->Locate(m_types->GetKeyFieldName(), key);
}
