#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"

#include <memory>

class QPushButton;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TQuorvelBusinessObject;
class QComboBox;

VCL_DECLARE_EXCEPTION(EfrmKTNTariffDetailsDialog, Exception)

// "New Rate Card Details": the name, start date and region of a rate card made from tariffs.
class TfrmKTNTariffDetailsDialog : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmKTNTariffDetailsDialog(QWidget* AOwner = nullptr);
    ~TfrmKTNTariffDetailsDialog() override;

    // Shows the three values; on OK they come back changed. The modal result.
    static int ShowDetails(QString& AName, QString& ARegionKey, TDateTime& AStartDate);
    // The checks of OK, then close with OK.
    void Confirm();

    TEdit* edtName = nullptr;
    TDateTimePicker* dtpStartDate = nullptr;
    QComboBox* cboRegion = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    std::unique_ptr<TQuorvelBusinessObject> m_regions;
};
