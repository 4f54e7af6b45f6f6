#include "uClientFields.h"

#include "uShowErrors.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>

TDBEdit* TClientFields::Edit(const char* AName, const char* AField, bool AUpper) const
{
    auto* edit = new TDBEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(m_source);
    if (AUpper)
        edit->SetCharCase(ecUpperCase);
    return edit;
}

TDBEdit* TClientFields::ReadOnlyEdit(const char* AName, const char* AField) const
{
    TDBEdit* edit = Edit(AName, AField);
    edit->SetReadOnly(true);
    return edit;
}

TDBDateTimeEdit* TClientFields::DateEdit(const char* AName, const char* AField) const
{
    auto* edit = new TDBDateTimeEdit(m_owner);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetDataSource(m_source);
    return edit;
}

TDBCheckBox* TClientFields::CheckBox(const char* AName, const char* ACaption, const char* AField) const
{
    auto* box = new TDBCheckBox(m_owner);
    box->setObjectName(QString::fromLatin1(AName));
    box->setText(QString::fromLatin1(ACaption));
    box->SetValueChecked(-1);
    box->SetValueUnchecked(0);
    box->SetDataField(QString::fromLatin1(AField));
    box->SetDataSource(m_source);
    return box;
}

TDBLookupComboBox* TClientFields::SourceLookup(TDataSource* AList) const
{
    auto* source = new TDBLookupComboBox(m_owner);
    source->setObjectName(QStringLiteral("lcbSource"));
    source->SetListSource(AList);
    source->SetKeyField(QStringLiteral("SourcePKey"));
    source->SetListField(QStringLiteral("Description"));
    source->SetDataField(QStringLiteral("Source Abrev"));
    source->SetDataSource(m_source);
    return source;
}

void TClientFields::AddEdits(QFormLayout* AForm, std::initializer_list<TEditRow> ARows) const
{
    for (const TEditRow& row : ARows)
        AForm->addRow(QString::fromLatin1(row.Caption), Edit(row.Name, row.Field));
}

void TClientFields::AddCheckBoxes(QFormLayout* AForm, std::initializer_list<TCheckRow> ARows) const
{
    for (const TCheckRow& row : ARows)
        AForm->addRow(CheckBox(row.Name, row.Caption, row.Field));
}

TDBLookupComboBox* TClientFields::EmploymentStatus(TDataSource* AList) const
{
    auto* status = new TDBLookupComboBox(m_owner);
    status->setObjectName(QStringLiteral("lcbEmploymentStatus"));
    status->SetListSource(AList);
    status->SetKeyField(QStringLiteral("EMPLOYMENT_STATUS_ID"));
    status->SetListField(QStringLiteral("EMPLOYMENT_STATUS_STRING"));
    status->SetDataField(QStringLiteral("EMPLOYMENT_STATUS"));
    status->SetDataSource(m_source);
    return status;
}

void TClientFields::AddLicenceType(QFormLayout* AForm, TDataSource* AList, std::function<void()> APick) const
{
    auto* type = new TDBLookupComboBox(m_owner);
    type->setObjectName(QStringLiteral("lcbLicenceType"));
    type->SetListSource(AList);
    type->SetKeyField(QStringLiteral("ID"));
    type->SetListField(QStringLiteral("DESCRIPTION"));
    type->SetDataField(QStringLiteral("LicenceType"));
    type->SetDataSource(m_source);
    auto* pick = new QToolButton(m_owner);
    pick->setObjectName(QStringLiteral("btnPickLicenceType"));
    pick->setText(QStringLiteral("..."));
    QObject::connect(pick, &QToolButton::clicked, m_owner, [APick = std::move(APick)] { RunShowingErrors(APick); });
    auto* row = new QHBoxLayout;
    row->addWidget(type, 1);
    row->addWidget(pick);
    AForm->addRow(QStringLiteral("Licence Type"), row);
}

QWidget* TClientFields::UserDefinedFields(QWidget* AParent) const
{
    auto* page = new QWidget(AParent);
    auto* form = new QFormLayout(page);
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    for (int i = 1; i <= 15; ++i) {
        const QByteArray name = "edtDefField" + QByteArray::number(i);
        const QByteArray field = "DefField_Text_" + QByteArray::number(i);
        form->addRow(setup->ReadString(QStringLiteral("Cli_DefField_Title_%1").arg(i)), Edit(name.constData(), field.constData(), false));
    }
    return page;
}
