#pragma once

#include <QGroupBox>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTariff;

// "Charge Editor": one rate string as choices on screen (charge type, gross, fixed total,
// value, what a percentage is taken of) and back. Subclasses decide where the built string
// goes and whether percentages are offered.
class TframeRateEditor : public QGroupBox
{
    Q_OBJECT
public:
    enum TChargeType { ctPerUnit = 0, ctFixed = 1, ctPercentage = 2 };
    enum TDependencyType { dtAnotherCharge = 0, dtParentTariff = 1, dtAnotherPeriod = 2 };

    explicit TframeRateEditor(QWidget* AParent = nullptr);
    ~TframeRateEditor() override;

    // Keeps the tariff and builds the charge list from its price grid and the period list
    // from its template's periods.
    void Initialise(TTariff* ATariff);
    // Fills the controls from the rate (reset for an empty one); the period and item are the
    // edited line's own, left out of the lists.
    void LoadRate(const QString& ARate, const QString& APeriodKey, const QString& AItemRef);
    QString BuildRate() const;
    void Reset();
    // "&Update Charge".
    void UpdateCharge();

    QComboBox* cboChargeTypes = nullptr;
    QLineEdit* edtTariffItemValue = nullptr;
    QLabel* lblUnits = nullptr;
    QCheckBox* chkGrossValue = nullptr;
    QCheckBox* chkFixedTotal = nullptr;
    QLabel* lblDependencyTypes = nullptr;
    QComboBox* cboDependencyTypes = nullptr;
    QLabel* lblDependentItem = nullptr;
    QComboBox* cboDependentItem = nullptr;
    QPushButton* btnApplyTariffItem = nullptr;

protected:
    TTariff* Tariff() const { return m_tariff; }
    // Hands the built rate to the owner; nothing here.
    virtual void ApplyCharge() {}
    virtual bool IsPercentageExcluded() { return false; }

private:
    struct TDisplayItem
    {
        QString Key;
        QString Text;
    };
    void FillChargeTypes();
    void ParseRate(const QString& ARate);
    void UpdateVisibility();
    void DependencyChanged();
    void FillDependentItems(bool APeriods);
    int ChargeType() const;
    int DependencyType() const;

    TTariff* m_tariff = nullptr;
    QList<TDisplayItem> m_charges;
    QList<TDisplayItem> m_periods;
    QString m_periodKey;
    QString m_itemRef;
    bool m_showingPeriods = false;
};
