#pragma once

#include "Source/security/uQuorvelFrame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDMPostcodes;
class TframeContacts;
class TMWClientQuery;
class TRegion;
class TSite;

// All sites in a grid with the focused site's details and contacts below.
class TframeSiteDetails : public TQuorvelFrame
{
    Q_OBJECT
public:
    explicit TframeSiteDetails(QWidget* AParent = nullptr);
    ~TframeSiteDetails() override;

    void Setup(TSite* ASite);
    // The site list's rules.
    TValidationResult Validate() override;
    void Save() override;
    // Fills a rate combo box with the rates and selects ARate (nothing when it is not there).
    void FillRateCombo(QComboBox* ACombo, const QString& ARate);
    // Fills the address editors from the lookup of the Postcode text; silent when it fails.
    void LookupPostcode();
    // True when the broker-network status setting is 5.
    static bool BrokerNetworkActive();

    TDataGrid* grdSites = nullptr;
    TDBEdit* edtSiteName = nullptr;
    TDBEdit* edtAddress1 = nullptr;
    TDBEdit* edtAddress2 = nullptr;
    TDBEdit* edtAddress3 = nullptr;
    TDBEdit* edtAddress4 = nullptr;
    TDBEdit* edtPostcode = nullptr;
    QPushButton* btnPostcode = nullptr;
    TDBEdit* edtCompanyName = nullptr;
    TDBEdit* edtTelephoneNo = nullptr;
    TDBEdit* edtFaxNo = nullptr;
    TDBEdit* edtVatNo = nullptr;
    TDBEdit* edtDeptCode = nullptr;
    TDBEdit* edtCashNomCode = nullptr;
    TDBEdit* edtEmailAddress = nullptr;
    TDBEdit* edtWebSiteAddress = nullptr;
    TDBEdit* edtCreditCardNom = nullptr;
    TDBMemo* memSpecialDetails = nullptr;
    QComboBox* cbDefaultWebRate = nullptr;
    QComboBox* cbDefaultTariffRate = nullptr;
    TDBLookupComboBox* cbRegions = nullptr;
    TDBCheckBox* chkBillingSite = nullptr;
    TDBCheckBox* chkVehicleSupply = nullptr;
    QLabel* lblKTNStatus = nullptr;
    QLineEdit* edtKTNStatus = nullptr;
    TframeContacts* frameContacts = nullptr;

private:
    void FocusedSiteChanged();

    TSite* m_site = nullptr;
    std::unique_ptr<TDataSource> m_siteSource;
    std::unique_ptr<TDataSource> m_regionSource;
    std::unique_ptr<TRegion> m_regions;
    std::unique_ptr<TMWClientQuery> m_rates;
    std::unique_ptr<TDMPostcodes> m_postcodes;
};
