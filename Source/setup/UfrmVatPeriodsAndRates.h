#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;
class TVatPeriod;
class TVatRate;

// "Vat Periods And Rates": the VAT periods with the rates of the codes T0 to T9 of the focused
// period; periods and rates are saved together in one server transaction.
class TfrmVatPeriodsAndRates : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVatPeriodsAndRates(QWidget* AOwner = nullptr);
    ~TfrmVatPeriodsAndRates() override;

    // Made, loaded, shown modally and freed; true when saved.
    static bool ShowVatPeriodsAndRates();

    void AddVatPeriod();
    void DeleteVatPeriod();
    // Refused with "Vat Rate T0 cannot be 0."; a failed resolve keeps the window and its changes.
    bool Save();
    // Before any close: the pending edits are stored, and unresolved changes are dropped only
    // after "Are you sure you want to cancel changes?" is answered Yes.
    bool CanClose();

    TVatPeriod* Periods() const { return m_periods.get(); }
    TVatRate* Rates() const { return m_rates.get(); }
    QDoubleSpinBox* RateEdit(int ACode) const { return m_edits[ACode]; }
    // An edit's value, shown blank, for a code of the period without a rate; 0 is a rate of 0 %.
    static constexpr double NoRate = -1;

    TDataGrid* grdPeriods;
    QGroupBox* grpRates;
    QPushButton *btnSave, *btnCancel, *btnAddVatPeriod, *btnDeleteVatPeriod;

protected:
    // Escape and the close box.
    void reject() override;

private:
    void ShowRates();
    void StoreRates();
    void PostPendingEdit();
    bool T0IsZero() const;
    QString FocusedPeriodID();

    std::unique_ptr<TVatPeriod> m_periods;
    std::unique_ptr<TVatRate> m_rates;
    std::unique_ptr<TDataSource> m_source;
    QDoubleSpinBox* m_edits[10] = {};
    // Moving between periods neither checks nor stores while a period is deleted or saved.
    bool m_quiet = true;
    bool m_saved = false;
};
