#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDataSource;
class TDateTimePicker;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBSpinEdit;
class TframeTariffItemEditor;
class TPageControl;
class TQuorvelBusinessObject;
class TRateInterpreter;
class TTariff;
class TToolBar;

// "Tariff": one tariff's details and its price cells. The tariff object is the caller's,
// positioned on the tariff, with its template loaded.
class TfrmTariff : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariff(QWidget* AOwner = nullptr);
    ~TfrmTariff() override;

    int Execute(TTariff* ATariff);

    // Replaces an excess mileage rate that is no valid simple rate by its matched part.
    void NormaliseExcessMileageRate();
    // False when the mandatory fields are not filled or the save failed (the window stays).
    bool SaveTariff();
    void CloseTariff();
    bool ValidityDatesChanged();
    bool IsChanged();
    void ChangeDependentTariff();
    void RemoveDependentTariff();
    void RefreshDependentLabel();
    // Loads the item frame from the first selected cell.
    void CellSelectionChanged();

    TToolBar* tbActions = nullptr;
    QAction* actSaveTariff = nullptr;
    QAction* actHelp = nullptr;
    QAction* actClose = nullptr;
    TPageControl* pcTariff = nullptr;
    TDBCheckBox* chkTariffActive = nullptr;
    QLineEdit* edtTemplateName = nullptr;
    TDBEdit* edtRate = nullptr;
    TDBComboBox* cboGroup = nullptr;
    TDBEdit* edtTariffName = nullptr;
    TDBEdit* edtExcessMileageRate = nullptr;
    TDBEdit* edtXsNoCdw = nullptr;
    TDBEdit* edtXsWithCdw = nullptr;
    TDBSpinEdit* spnMinimumAge = nullptr;
    QCheckBox* chkComboTariff = nullptr;
    QCheckBox* chkPromotionalTariff = nullptr;
    QLabel* lblParentTariffName = nullptr;
    QPushButton* btnChangeDependent = nullptr;
    QPushButton* btnRemoveDependent = nullptr;
    TDateTimePicker* dtpValidFrom = nullptr;
    QCheckBox* chkEnforceValidTo = nullptr;
    TDateTimePicker* dtpValidTo = nullptr;
    QGroupBox* grpSupplier = nullptr;
    TDBCheckBox* chkIsSupplierRate = nullptr;
    QComboBox* cboSupplierTariff = nullptr;
    QPushButton* btnClearSupplier = nullptr;
    TDataGrid* grdItems = nullptr;
    TframeTariffItemEditor* frameItemEditor = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildItemColumns();
    void ApplyGrid();
    void LoadSupplierTariffs();
    void SupplierRateChanged();
    TRateInterpreter* Interpreter();

    TTariff* m_tariff = nullptr;
    std::unique_ptr<TRateInterpreter> m_interpreter;
    std::unique_ptr<TQuorvelBusinessObject> m_suppliers;
    std::unique_ptr<TDataSource> m_source, m_gridSource;
    bool m_closing = false;
};
