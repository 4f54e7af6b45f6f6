#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <QStringList>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class TDescItem;
class TKTNSpecificPeriods;
class TKTNTariffItem;
class TKTNTariffItemPrice;
class TKTNTariffSpecificPeriods;
class TQuorvelBusinessObject;

VCL_DECLARE_EXCEPTION(EfrmKTNTariffQuote, Exception)

// "KTN Tariff Quote": prices a rate card for a hire period and an ACRISS group in the client.
// The objects are the editor's and stay its own.
class TfrmKTNTariffQuote : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    enum TColumn { colItemRef, colRate, colUnitCost, colNoUnits, colTotalCost, colDescription };

    // AAcrissGroups: the rate card's ACRISS groups (field ACRISS_GROUP_PKEY).
    TfrmKTNTariffQuote(TKTNTariffItem* AItems, TKTNTariffItemPrice* APrices, TKTNSpecificPeriods* AAllPeriods,
                       TDescItem* ADescItems, TQuorvelBusinessObject* AAcrissGroups,
                       TKTNTariffSpecificPeriods* ARateCardPeriods, QWidget* AParent = nullptr);

    // Creates the window, shows it modally and frees it.
    static void ShowQuote(TKTNTariffItem* AItems, TKTNTariffItemPrice* APrices, TKTNSpecificPeriods* AAllPeriods,
                          TDescItem* ADescItems, TQuorvelBusinessObject* AAcrissGroups,
                          TKTNTariffSpecificPeriods* ARateCardPeriods);

    // EfrmKTNTariffQuote without a group or with the end before the start.
    void GenerateQuote();

    QDateEdit* edtStartDate = nullptr;
    QTimeEdit* edtStartTime = nullptr;
    QDateEdit* edtEndDate = nullptr;
    QTimeEdit* edtEndTime = nullptr;
    QComboBox* cboAcrissGroup = nullptr;
    QTableWidget* grdQuote = nullptr;
    QPushButton* btnGenerateQuote = nullptr;
    QPushButton* btnClose = nullptr;

private:
    const QStringList& RateCardPeriodKeys();

    TKTNTariffItem* m_items;
    TKTNTariffItemPrice* m_prices;
    TKTNSpecificPeriods* m_allPeriods;
    TDescItem* m_descItems;
    TKTNTariffSpecificPeriods* m_rateCardPeriods;
    QStringList m_periodKeys;
    bool m_periodKeysBuilt = false;
};
