#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

class QListWidget;
class QPushButton;
class TKTNSpecificPeriods;
class TKTNTariffSpecificPeriods;

VCL_DECLARE_EXCEPTION(EfrmKTNTariffSpecificPeriods, Exception)

// "Rate Card Specific Periods": which of the shared specific periods a rate card prices.
// The objects are the caller's.
class TfrmKTNTariffSpecificPeriods : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmKTNTariffSpecificPeriods(const QString& ARateCardKey, TKTNTariffSpecificPeriods* ARateCardPeriods,
                                 TKTNSpecificPeriods* AAllPeriods, QWidget* AOwner = nullptr);

    // EfrmKTNTariffSpecificPeriods "KTNTariffSpecificPeriods not initialised" /
    // "KTNSpecificPeriods not initialised" without the objects or their open datasets.
    static int ShowSpecificPeriods(const QString& ARateCardKey, TKTNTariffSpecificPeriods* ARateCardPeriods,
                                   TKTNSpecificPeriods* AAllPeriods);

    void AddPeriod();
    void RemovePeriod();
    // Replaces the card's assignments by the second list and closes with OK.
    void SavePeriods();

    QListWidget* lstAvailable = nullptr;
    QListWidget* lstRateCardPeriods = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString m_rateCardKey;
    TKTNTariffSpecificPeriods* m_rateCardPeriods;
};
