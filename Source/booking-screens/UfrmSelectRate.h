#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPushButton;
class TCSBOOKING;
class TDataGrid;
class TDataSource;

// "Select Rate": the tariffs of the booking's vehicle group; OK leaves the chosen row current.
class TfrmSelectRate : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmSelectRate(TCSBOOKING* ABooking, QWidget* AParent = nullptr);
    ~TfrmSelectRate() override;

    // The chosen row's rate code (the first column) and rate name.
    QString SelectedRate() const;
    QString SelectedRateName() const;

    TDataGrid* grdRates;
    QPushButton *btnSelect, *btnCancel;

private:
    void Select();

    TCSBOOKING* m_booking;
    TDataSource* m_source;
};
