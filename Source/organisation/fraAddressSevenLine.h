#pragma once

#include "Source/security/uQuorvelFrame.h"

#include <memory>

class QLabel;
class QPushButton;
class QFormLayout;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TDMPostcodes;

// The column names an owner binds the address editors to; an empty name hides the editor.
struct TAddressColumns
{
    QString Line1, Line2, Line3, Town, County, Postcode, Country;
};

// Seven address lines with a postcode lookup.
class TframeAddressSevenLine : public TQuorvelFrame
{
    Q_OBJECT
public:
    explicit TframeAddressSevenLine(QWidget* AParent = nullptr);
    ~TframeAddressSevenLine() override;

    void Bind(TDataSource* ASource, const TAddressColumns& AColumns);
    TValidationResult Validate() override;
    void Save() override {}
    void SetMandatoryColours();
    // Fills line 1, line 2, town, county and postcode from the lookup of the Postcode text;
    // EPostcodeException with the formatted error when the lookup fails.
    void LookupPostcode();

    TDBEdit* edtLine1 = nullptr;
    TDBEdit* edtLine2 = nullptr;
    TDBEdit* edtLine3 = nullptr;
    TDBEdit* edtTown = nullptr;
    TDBEdit* edtCounty = nullptr;
    TDBEdit* edtPostcode = nullptr;
    TDBLookupComboBox* cbCountry = nullptr;
    QPushButton* btnPostcodeLookup = nullptr;

protected:
    QFormLayout* Layout() const { return m_layout; }
    void BindEdit(TDBEdit* AEdit, TDataSource* ASource, const QString& AField);

private:
    QFormLayout* m_layout = nullptr;
    std::unique_ptr<TDataSource> m_countries;
    std::unique_ptr<TDMPostcodes> m_postcodes;
};

// The seven-line address with telephone, fax and an alternative telephone.
class TframeAddressWithPhone : public TframeAddressSevenLine
{
    Q_OBJECT
public:
    explicit TframeAddressWithPhone(QWidget* AParent = nullptr);

    void BindPhones(TDataSource* ASource, const QString& ATelephone, const QString& AFax, const QString& AAltTelephone);

    TDBEdit* edtTelNo = nullptr;
    TDBEdit* edtFaxNo = nullptr;
    TDBEdit* edtAltTelNo = nullptr;
};
