#pragma once

#include "UdmVehicle.h"

#include "Source/security/UfrmBaseFormClass.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class TQuorvelDateTimeEdit;
class TframeMileage;

// "Vehicle Batch Process": sets or increases renewal dates and distances of the vehicles the
// data module remembers, after one confirmation listing every change.
class TfrmVehicleBatchProcess : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // One of the eleven rows: "Set To" with its editor, "Increase By" with its editors. A
    // date row has the date and number-and-unit editors, a distance row two mileage frames.
    struct TRow
    {
        QString Column, SetName, IncreaseName;
        bool Distance = false;
        QCheckBox *SetTo = nullptr, *IncreaseBy = nullptr;
        TQuorvelDateTimeEdit* SetDate = nullptr;
        TframeMileage* SetDistance = nullptr;
        QSpinBox* Amount = nullptr;
        QComboBox* Unit = nullptr;
        TframeMileage* IncreaseDistance = nullptr;
    };

    explicit TfrmVehicleBatchProcess(TdmVehicle* ADataModule, QWidget* AOwner = nullptr);

    // The changes and the confirmation text, the "Set To" rows first, then the "Increase By" rows.
    void BuildChanges(QList<TBatchProcessRecord>& AChanges, QString& AText);
    // Confirms, applies and reports; false when the window stays open (nothing ticked, or the
    // apply failed and its error was shown).
    bool Process();
    static QString NothingTickedText();
    TRow* Row(const QString& AColumn);

    QList<TRow> Rows;
    QPushButton *btnProcess, *btnCancel;

protected:
    void FormShow() override;

private:
    void SetEditorsEnabled(TRow& ARow, bool ASet, bool AIncrease);
    TdmVehicle* m_dm;
};
