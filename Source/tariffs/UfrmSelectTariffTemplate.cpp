/*
 * Lets the user pick a tariff template and reports only a modal result; the choice itself is the
 * row left current in the caller's dataset. Execute is the way in, since it attaches that dataset
 * before showing the form. Accepting or confirming a cancel sets m_closing before the modal
 * result, and reject reads the flag to tell such a close from one that still needs confirming.
 */
#include "Source/tariffs/UfrmSelectTariffTemplate.h"

#include "Source/tariffs/uTariffTemplate.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectTariffTemplate::TfrmSelectTariffTemplate(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSelectTariffTemplate"));
    SetCaption(QStringLiteral("Select Tariff Template"));
    resize(480, 360);
    lblPrompt = new QLabel(QStringLiteral("Please select a template for the new tariff:"), this);
    grdTemplates = new TDataGrid(this);
    grdTemplates->setObjectName(QStringLiteral("grdTemplates"));
    grdTemplates->SetEditing(false);
    grdTemplates->AddColumn(QStringLiteral("Tmpl_Ref"), QStringLiteral("Template ID"), 160);
    grdTemplates->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 260);
    grdTemplates->SetDataSource(m_source.get());
    connect(grdTemplates, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        // m_templates is null until Execute has run, and a double click on an empty list selects
        // nothing.
        if (m_templates && !m_templates->IsEmpty()) {
            m_closing = true;
            SetModalResult(mrOk);
        }
    });
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] {
        m_closing = true;
        SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectTariffTemplate::CancelSelection);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(grdTemplates, 1);
    layout->addLayout(buttons);
}

TfrmSelectTariffTemplate::~TfrmSelectTariffTemplate()
{
    // The grid outlives m_source, which is freed before the base class deletes child widgets, so
    // the link is cut first.
    grdTemplates->SetDataSource(nullptr);
}

int TfrmSelectTariffTemplate::Execute(TTariffTemplate* ATemplates)
{
    // ATemplates is dereferenced at once and must not be null. It remains the caller's, and the
    // form keeps pointing at it after returning.
    m_templates = ATemplates;
    m_source->SetDataSet(ATemplates->GetDataset());
    return ShowModal();
}

void TfrmSelectTariffTemplate::CancelSelection()
{
    if (MessageDlg(QStringLiteral("Are you sure you wish to cancel creating a new tariff?"), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // Set before the modal result, so that a close passing through reject does not ask the
    // question a second time.
    m_closing = true;
    SetModalResult(mrCancel);
}

// Escape arrives here in a Qt dialog, so it gets the same question as the Cancel button.
void TfrmSelectTariffTemplate::reject()
{
    if (m_closing) {
        TfrmBaseFormClass::reject();
        return;
    }
    CancelSelection();
}
