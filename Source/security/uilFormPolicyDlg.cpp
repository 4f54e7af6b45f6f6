/*
 * Edits the permission rows of one form in a dataset that the caller supplies. The constructor
 * narrows that dataset to the form's rows with a filter handler, and Execute or the destructor
 * takes the filter off again. Edits go straight into the dataset; the result of Execute tells the
 * caller whether OK was pressed. The dataset has to outlive the dialog, since the destructor still
 * uses it.
 */
#include "uilFormPolicyDlg.h"

#include "uSecurityTableFrame.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TuilFormPolicyDlg::TuilFormPolicyDlg(TDataSet* APermissions, const QString& AFormName, QWidget* AParent)
    : TForm(AParent), m_permissions(APermissions)
{
    setObjectName(QStringLiteral("uilFormPolicyDlg"));
    SetCaption(QStringLiteral("Form Policy: ") + AFormName);
    fraPermissions =
        new TSecurityTableFrame(APermissions, QStringLiteral("Permissions"), QStringLiteral("Permissions"), this);
    fraPermissions->AddColumn(QStringLiteral("PERMISSION"), QStringLiteral("Permission"), true);
    fraPermissions->AddColumn(QStringLiteral("ACTIONS"), QStringLiteral("Actions"));
    fraPermissions->AddColumn(QStringLiteral("ITEMS"), QStringLiteral("Items"));
    fraPermissions->AskOnAdd(QStringLiteral("PERMISSION"), QStringLiteral("Permission"));
    // Without the form's name the new row would be refused by the filter below and vanish from the
    // grid.
    fraPermissions->OnNewRow = [AFormName](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("FORMNAME"))->SetAsString(AFormName);
    };
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // A row still being edited would otherwise stay unposted after OK.
        fraPermissions->PostPending();
        SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraPermissions);
    layout->addLayout(buttons);
    resize(600, 400);

    // Only this window's permissions; a filter handler, so that no name is read as an expression.
    if (m_permissions && m_permissions->Active() && m_permissions->FindField(QStringLiteral("FORMNAME"))) {
        m_permissions->SetOnFilterRecord([AFormName](TDataSet* ADataSet, bool& AAccept) {
            AAccept = ADataSet->FieldByName(QStringLiteral("FORMNAME"))->AsString() == AFormName;
        });
        m_permissions->SetFiltered(true);
        m_permissions->First();
    }
}

TuilFormPolicyDlg::~TuilFormPolicyDlg()
{
    // Covers a dialog destroyed without Execute; after Execute the handler is gone and this does
    // nothing.
    ShowAllRows();
}

void TuilFormPolicyDlg::ShowAllRows()
{
    // The handler doubles as the sign that a filter is set.
    if (!m_permissions || !m_permissions->OnFilterRecord())
        return;
    m_permissions->SetFiltered(false);
    m_permissions->SetOnFilterRecord(nullptr);
}

bool TuilFormPolicyDlg::Execute()
{
    const bool ok = ShowModal() == mrOk;
    // Drops only the row still being edited; rows posted earlier remain in the dataset.
    if (!ok && m_permissions && m_permissions->Active()
        && (m_permissions->State() == dsEdit || m_permissions->State() == dsInsert))
        m_permissions->Cancel();
    ShowAllRows();
    return ok;
}
