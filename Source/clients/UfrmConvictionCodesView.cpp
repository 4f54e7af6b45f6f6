/*
 * Edits the current conviction code through controls bound to its data set. Save stores the row
 * and leaves the window open; closing first collects pending input, then asks about unsaved
 * changes and either saves or cancels them.
 */
#include "UfrmConvictionCodesView.h"

#include "uConvictionCodes.h"

#include "Source/controls/uQuorvelMessage.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// ACode is borrowed, not owned, and must outlive the window. The window adds no row and picks
// none: the caller has to make the wanted row current first.
TfrmConvictionCodesView::TfrmConvictionCodesView(TConvictionCode* ACode, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_code(ACode), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmConvictionCodesView"));
    SetCaption(QStringLiteral("Conviction Codes View"));
    m_source->SetDataSet(m_code->GetDataset());
    m_source->SetAutoEdit(true);
    edtCode = new TDBEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->SetDataField(QStringLiteral("Code"));
    edtDescription = new TDBEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->SetDataField(QStringLiteral("Description"));
    edtPoints = new TDBSpinEdit(this);
    edtPoints->setObjectName(QStringLiteral("edtPoints"));
    edtPoints->SetDataField(QStringLiteral("Points"));
    edtCode->SetDataSource(m_source.get());
    edtDescription->SetDataSource(m_source.get());
    edtPoints->SetDataSource(m_source.get());
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmConvictionCodesView::Save);
    connect(btnClose, &QPushButton::clicked, this, &TfrmConvictionCodesView::CloseView);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Code"), edtCode);
    fields->addRow(QStringLiteral("Description"), edtDescription);
    fields->addRow(QStringLiteral("Points"), edtPoints);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

TfrmConvictionCodesView::~TfrmConvictionCodesView() = default;

// UpdateRecord brings text still waiting in a control into the row; without it the last field
// typed in could be missing from what is stored.
void TfrmConvictionCodesView::Save()
{
    m_code->GetDataset()->UpdateRecord();
    m_code->Save();
}

// The pending input has to be collected before IsModified is asked, or a change in the field being
// edited could be dropped without a question. Any answer other than Yes cancels the changes. If
// saving raises, the result is not set and the window stays open.
void TfrmConvictionCodesView::CloseView()
{
    m_code->GetDataset()->UpdateRecord();
    if (m_code->IsModified()) {
        if (TQuorvelMessage::MessageDlg(QStringLiteral("Do you wish to save the Changes?"), mtConfirmation, mbYesNo)
            == mrYes)
            Save();
        else
            m_code->Cancel();
    }
    SetModalResult(mrOk);
}
