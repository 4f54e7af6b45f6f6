/*
 * Builds the data-bound controls of client forms. Each factory creates a control under m_owner,
 * gives it an object name and ties it to one field of m_source, so that the control shows and
 * edits the current client row. Edit, CheckBox and Lookup do the binding; the named lookups only
 * fix the columns, and the Add methods also place the controls in a form layout. The lists behind
 * the lookups are passed in by the caller.
 */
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
    // Captions and names are read as Latin-1, so a UTF-8 literal with accented letters would come
    // out garbled.
    box->setText(QString::fromLatin1(ACaption));
    // Ticked is -1 and not 1, the same value the client business objects write for a set flag.
    box->SetValueChecked(-1);
    box->SetValueUnchecked(0);
    box->SetDataField(QString::fromLatin1(AField));
    box->SetDataSource(m_source);
    return box;
}

// AKeyField and AListField are columns of AList, the stored key and the text shown; AField is the
// column of the client row that receives the key.
TDBLookupComboBox* TClientFields::Lookup(const char* AName, TDataSource* AList, const char* AKeyField,
                                         const char* AListField, const char* AField) const
{
    auto* lookup = new TDBLookupComboBox(m_owner);
    lookup->setObjectName(QString::fromLatin1(AName));
    lookup->SetListSource(AList);
    lookup->SetKeyField(QString::fromLatin1(AKeyField));
    lookup->SetListField(QString::fromLatin1(AListField));
    lookup->SetDataField(QString::fromLatin1(AField));
    lookup->SetDataSource(m_source);
    return lookup;
}

TDBLookupComboBox* TClientFields::SourceLookup(TDataSource* AList) const
{
    // Despite the field's name, "Source Abrev" holds the SourcePKey of the chosen row.
    return Lookup("lcbSource", AList, "SourcePKey", "Description", "Source Abrev");
}

TDBLookupComboBox* TClientFields::ReferrerLookup(TDataSource* AList) const
{
    return Lookup("lcbReferrer", AList, "REFERRER_ID", "REFERRER_NAME", "REFERRER_ID");
}

TDBLookupComboBox* TClientFields::CountryLookup(TDataSource* AList) const
{
    return Lookup("lcbContactCountry", AList, "ISO_COUNTRY_PKEY", "COUNTRY_NAME", "CONTACT_COUNTRY");
}

void TClientFields::AddEdits(QFormLayout* AForm, std::initializer_list<TEditRow> ARows) const
{
    for (const TEditRow& row : ARows)
        AForm->addRow(QString::fromLatin1(row.Caption), Edit(row.Name, row.Field));
}

void TClientFields::AddCheckBoxes(QFormLayout* AForm, std::initializer_list<TCheckRow> ARows) const
{
    // The box carries its own caption, so it is added without a label and spans both columns of
    // the form.
    for (const TCheckRow& row : ARows)
        AForm->addRow(CheckBox(row.Name, row.Caption, row.Field));
}

TDBLookupComboBox* TClientFields::EmploymentStatus(TDataSource* AList) const
{
    return Lookup("lcbEmploymentStatus", AList, "EMPLOYMENT_STATUS_ID", "EMPLOYMENT_STATUS_STRING",
                  "EMPLOYMENT_STATUS");
}

void TClientFields::AddLicenceType(QFormLayout* AForm, TDataSource* AList, std::function<void()> APick) const
{
    TDBLookupComboBox* type = Lookup("lcbLicenceType", AList, "ID", "DESCRIPTION", "LicenceType");
    auto* pick = new QToolButton(m_owner);
    pick->setObjectName(QStringLiteral("btnPickLicenceType"));
    pick->setText(QStringLiteral("..."));
    // The connection keeps its own copy of the pick, which may run long after this method returns.
    // With m_owner as context it ends when m_owner is deleted.
    QObject::connect(pick, &QToolButton::clicked, m_owner, [APick = std::move(APick)] { RunShowingErrors(APick); });
    auto* row = new QHBoxLayout;
    // Stretch 1 gives the spare width to the combo box, while the button keeps its natural size.
    row->addWidget(type, 1);
    row->addWidget(pick);
    AForm->addRow(QStringLiteral("Licence Type"), row);
}

QWidget* TClientFields::UserDefinedFields(QWidget* AParent) const
{
    auto* page = new QWidget(AParent);
    auto* form = new QFormLayout(page);
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    // The numbers are part of the field and setting names and start at 1: for 3 the edit
    // edtDefField3 is bound to DefField_Text_3 and labelled from Cli_DefField_Title_3.
    for (int i = 1; i <= 15; ++i) {
        const QByteArray name = "edtDefField" + QByteArray::number(i);
        const QByteArray field = "DefField_Text_" + QByteArray::number(i);
        // Edit creates the control under m_owner, but adding it to the form moves it to the page,
        // so it is deleted with the page. Upper case is switched off to keep the text as typed.
        form->addRow(setup->ReadString(QStringLiteral("Cli_DefField_Title_%1").arg(i)),
                     Edit(name.constData(), field.constData(), false));
    }
    return page;
}
