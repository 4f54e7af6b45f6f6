#pragma once

#include <functional>
#include <initializer_list>

class QFormLayout;
class QWidget;
class TDBCheckBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;

// The data-bound controls of one client record, made for a window: the field set-up the
// private, company and driver windows share. Every control is a child of the owner.
class TClientFields
{
public:
    TClientFields(QWidget* AOwner, TDataSource* ASource) : m_owner(AOwner), m_source(ASource) {}

    // Edits are upper-case unless told otherwise.
    TDBEdit* Edit(const char* AName, const char* AField, bool AUpper = true) const;
    TDBEdit* ReadOnlyEdit(const char* AName, const char* AField) const;
    TDBDateTimeEdit* DateEdit(const char* AName, const char* AField) const;
    // A check box storing -1 when ticked and 0 when not.
    TDBCheckBox* CheckBox(const char* AName, const char* ACaption, const char* AField) const;
    // "Source Abrev" chosen from the source list ("Description", keyed "SourcePKey").
    TDBLookupComboBox* SourceLookup(TDataSource* AList) const;
    // "REFERRER_ID" chosen from the referrers ("REFERRER_NAME").
    TDBLookupComboBox* ReferrerLookup(TDataSource* AList) const;
    // "CONTACT_COUNTRY" chosen from the ISO countries ("COUNTRY_NAME", keyed "ISO_COUNTRY_PKEY").
    TDBLookupComboBox* CountryLookup(TDataSource* AList) const;
    // A field chosen from a list by its key, the list showing AListField.
    TDBLookupComboBox* Lookup(const char* AName, TDataSource* AList, const char* AKeyField, const char* AListField,
                              const char* AField) const;

    struct TEditRow
    {
        const char* Caption;
        const char* Name;
        const char* Field;
    };
    // One upper-case edit a row.
    void AddEdits(QFormLayout* AForm, std::initializer_list<TEditRow> ARows) const;
    struct TCheckRow
    {
        const char* Name;
        const char* Caption;
        const char* Field;
    };
    void AddCheckBoxes(QFormLayout* AForm, std::initializer_list<TCheckRow> ARows) const;
    // "EMPLOYMENT_STATUS" chosen from the employment statuses ("EMPLOYMENT_STATUS_STRING", keyed
    // "EMPLOYMENT_STATUS_ID").
    TDBLookupComboBox* EmploymentStatus(TDataSource* AList) const;
    // "Licence Type": "LicenceType" shown from the licence type list ("DESCRIPTION", keyed "ID"),
    // chosen with the "..." picker.
    void AddLicenceType(QFormLayout* AForm, TDataSource* AList, std::function<void()> APick) const;
    // The fifteen "DefField_Text_n" edits, labelled with the Setup row's "Cli_DefField_Title_n".
    QWidget* UserDefinedFields(QWidget* AParent) const;

private:
    QWidget* m_owner;
    TDataSource* m_source;
};
