#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Exceptions.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGraceDayConfiguration;
class TPageControl;
class TSpecialDate;
class TTabSheetComboBox;

VCL_DECLARE_EXCEPTION(EfrmGraceDayConfiguration, Exception)

// Shows one grace-day configuration and edits its name, description, type and the type's
// parameters; read-only it only shows them.
class TfrmGraceDayConfiguration : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmGraceDayConfiguration(bool AReadOnly = false, QWidget* AOwner = nullptr);
    ~TfrmGraceDayConfiguration() override;

    // EfrmGraceDayConfiguration "Unable to open empty TGraceDayConfiguration" for an empty
    // object; else shows its current record modally.
    int Execute(TGraceDayConfiguration* AConfiguration);

    // Validates, writes the record, posts and saves, then closes with mrOk. Raises
    // "Manditory field(s) missing" or "\"From Date\" cannot be after \"To Date\"" with
    // nothing written, and the window stays open.
    void OKClick();
    // Closes at once when nothing changed; otherwise asks, and on Yes drops a new record.
    void CancelClick();
    bool IsChanged();

    TEdit* edtGraceDayConfigurationName = nullptr;
    QPlainTextEdit* memGraceDayConfigDescription = nullptr;
    TTabSheetComboBox* cmbType = nullptr;
    TPageControl* pcGraceDayTypes = nullptr;
    TCheckBox* chkDays[7] = {}; // Sunday (day 0) .. Saturday (day 6)
    TComboBox* cmbSpecialDates = nullptr;
    TDateTimePicker* dtpFromDate = nullptr;
    TDateTimePicker* dtpToDate = nullptr;
    QSpinBox* edtGraceDayIndex = nullptr;
    QSpinBox* edtPeriodDayCount = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void reject() override;

private:
    void SetReadOnly();
    void LoadFromRecord();
    void LoadSpecialDatesOnce();
    QString SelectedSpecialDateID() const;
    void GraceDayIndexChanged(int AValue);
    void PeriodDayCountChanged(int AValue);

    TGraceDayConfiguration* m_configuration = nullptr;
    bool m_canClose = false;
    std::unique_ptr<TSpecialDate> m_specialDate;
    bool m_specialDatesLoaded = false;
    int m_graceDayIndex = 1;
};
