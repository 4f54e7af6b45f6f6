/*
 * Edits the current recharge category through data-bound edits. The dataset and the save and
 * cancel actions come from the caller in TRechargeCategorySetup, so the dialog itself knows
 * nothing of how rows are stored. Typing changes the caller's dataset, which is why both ways out
 * end in a callback: OK checks the mandatory fields and saves, Cancel drops the change.
 */
#include "Source/billing/fRechargeCategory.h"

#include "Source/billing/uBillingDialogs.h"
#include "memtable/DataSource.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRechargeCategory::TfrmRechargeCategory(TRechargeCategorySetup ASetup, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_setup(std::move(ASetup)), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmRechargeCategory"));
    SetCaption(QStringLiteral("Recharge Category"));
    m_source->SetDataSet(m_setup.Categories);
    edtName = new TDBEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->SetDataSource(m_source.get());
    edtName->SetDataField(QStringLiteral("RECHARGE_CATEGORY_NAME"));
    // The tag must match the 1 given to MarkTaggedMandatoryFields below and be set before that
    // call. The description carries no tag and so stays optional.
    edtName->setProperty("Tag", 1);
    edtDescription = new TDBEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->SetDataSource(m_source.get());
    edtDescription->SetDataField(QStringLiteral("RECHARGE_CATEGORY_DECSRIPTION"));
    MarkTaggedMandatoryFields(1);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), edtName);
    fields->addRow(QStringLiteral("Description"), edtDescription);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(
        DialogButtonRow(this, btnOK, "btnOK", QStringLiteral("OK"), btnCancel, "btnCancel", QStringLiteral("Cancel")));
    connect(btnOK, &QPushButton::clicked, this, ShowingErrors([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, ShowingErrors([this] { btnCancelClick(); }));
}

TfrmRechargeCategory::~TfrmRechargeCategory()
{
    // The edits go before the source they read.
    delete edtName;
    // Deleting a child widget removes it from its parent, so the base class does not delete it
    // again. m_source, being a member, is destroyed only after this body.
    delete edtDescription;
}

void TfrmRechargeCategory::btnOKClick()
{
    if (!CheckMandatoryFields()) {
        MessageDlg(QStringLiteral("Please fill in Required Fields."), mtError, {mbOK});
        return;
    }
    // If Save throws, the modal result is not set; ShowingErrors handles the exception and the
    // dialog stays open.
    m_setup.Save();
    SetModalResult(mrOk);
}

void TfrmRechargeCategory::btnCancelClick()
{
    m_setup.Cancel();
    SetModalResult(mrCancel);
}
