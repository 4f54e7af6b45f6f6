/*
 * Edits one attachment type. The name and the three tick boxes are bound to fields of the type's
 * dataset, while the validity period lives in two unbound controls and is stored as a single text
 * such as "3 Months". The constructor splits that text into number and unit, and Save joins them
 * again before posting and saving the type. CancelChanges therefore only has to drop the dataset's
 * pending edit.
 */
#include "UfrmClientAttachmentType.h"

#include "uClientAttachment.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"
#include "ui/StdCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// These words are stored as part of the period and matched again on opening, so a renamed unit is
// no longer recognised in older values. The position matters too: index 2, Months, is the default.
const QStringList Units = {QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months"),
                           QStringLiteral("Years")};

} // namespace

TfrmClientAttachmentType::TfrmClientAttachmentType(TClientAttachmentType* AType, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_type(AType), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientAttachmentType"));
    SetCaption(QStringLiteral("Client Attachment Type"));
    m_source->SetDataSet(m_type->GetDataset());
    // Lets typing in a bound control put the dataset into edit state by itself.
    m_source->SetAutoEdit(true);
    edtName = new TDBEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->SetDataField(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"));
    edtName->SetDataSource(m_source.get());
    seExpiresAfter = new QSpinBox(this);
    seExpiresAfter->setObjectName(QStringLiteral("seExpiresAfter"));
    seExpiresAfter->setRange(1, 9999);
    seExpiresAfter->setValue(3);
    cbExpiresUnit = new TComboBox(this);
    cbExpiresUnit->setObjectName(QStringLiteral("cbExpiresUnit"));
    cbExpiresUnit->addItems(Units);
    cbExpiresUnit->setCurrentIndex(2);
    auto check = [this](const char* AName, const QString& ACaption, const char* AField) {
        auto* box = new TDBCheckBox(this);
        box->setObjectName(QString::fromLatin1(AName));
        box->setText(ACaption);
        // The flags are stored as -1 for ticked and 0 for clear.
        box->SetValueChecked(-1);
        box->SetValueUnchecked(0);
        box->SetDataField(QString::fromLatin1(AField));
        box->SetDataSource(m_source.get());
        return box;
    };
    chkEnforceForClient = check("chkEnforceForClient", QStringLiteral("Enforce For Client"), "ENFORCE_FOR_CLIENT");
    chkEnforceForAddDriver =
        check("chkEnforceForAddDriver", QStringLiteral("Enforce for Additional Driver"), "ENFORCE_FOR_ADD_DRIVER");
    chkAllowOverride = check("chkAllowOverride", QStringLiteral("Allow override of Expiry Date"), "ALLOW_OVERRIDE");
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmClientAttachmentType::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmClientAttachmentType::CancelChanges);

    // A stored validity of a number and a unit is shown; anything else leaves the defaults.
    const QStringList parts = m_type->GetExpiresAfter().split(u' ', Qt::SkipEmptyParts);
    // "6 Weeks" gives 6 and index 1. "x Years" gives 3 and Years, since an unreadable number falls
    // back to 3. A lone "6" has one part and leaves 3 Months. The spin box clamps to its range, so
    // a stored 0 shows as 1.
    if (parts.size() == 2) {
        bool ok = false;
        const int n = parts[0].toInt(&ok);
        seExpiresAfter->setValue(ok ? n : 3);
        // MatchFixedString ignores case, so "weeks" is found as well. An unknown unit gives -1 and
        // leaves Months selected.
        const int unit = cbExpiresUnit->findText(parts[1], Qt::MatchFixedString);
        if (unit >= 0)
            cbExpiresUnit->setCurrentIndex(unit);
    }

    auto* expires = new QHBoxLayout;
    expires->addWidget(seExpiresAfter);
    expires->addWidget(cbExpiresUnit);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), edtName);
    fields->addRow(QStringLiteral("Expires After"), expires);
    fields->addRow(chkEnforceForClient);
    fields->addRow(chkEnforceForAddDriver);
    fields->addRow(chkAllowOverride);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(420, 220);
}

TfrmClientAttachmentType::~TfrmClientAttachmentType()
{
    // Detaches the source from the type's dataset, which the form holds only through a plain
    // pointer. m_source is destroyed right after this body, and the bound child controls later
    // still, by the QWidget base.
    m_source->SetDataSet(nullptr);
}

void TfrmClientAttachmentType::Save()
{
    TDataSet* ds = m_type->GetDataset();
    // Brings text still sitting in a bound control into its field, because the name check below
    // reads the field and not the edit box.
    ds->UpdateRecord();
    // A name of blanks only counts as empty. The exception leaves before anything is posted, so
    // the window stays open with the edit pending.
    if (ds->FieldByName(QStringLiteral("CLIENT_ATTACHMENT_TYPE_NAME"))->AsString().trimmed().isEmpty())
        throw EfrmClientAttachmentType(QStringLiteral("Ensure Name is filled in."));
    // Written on each save, even if the period was not touched: a type without a stored period
    // gets "3 Months".
    m_type->SetExpiresAfter(QString::number(seExpiresAfter->value()) + u' ' + cbExpiresUnit->currentText());
    // The row is posted before the type is saved, and mrOk is set only if neither call throws.
    m_type->Post();
    m_type->Save();
    SetModalResult(mrOk);
}

// Closes without a question. The period needs no undoing, as its controls reach the dataset only
// through Save.
void TfrmClientAttachmentType::CancelChanges()
{
    TDataSet* ds = m_type->GetDataset();
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    SetModalResult(mrCancel);
}
