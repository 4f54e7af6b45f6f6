#pragma once

#include "vcl/DateTime.h"

#include <QFrame>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class TVehicleForSale;

// The sales state of one vehicle (on fleet, for sale, sold) with its for-sale and available
// dates; nothing is stored until Save.
class TframeVehicleSales : public QFrame
{
    Q_OBJECT
public:
    explicit TframeVehicleSales(QWidget* AParent = nullptr);

    void SetVehicleID(const QString& AStockCode) { m_vehicleID = AStockCode; }
    // Keeps the object (not owned) and reloads.
    void Bind(TVehicleForSale* AForSale);
    void Reload();
    // Puts the row into the for-sale object when the tick or a date differs from what is
    // stored, or a date was picked; a sold vehicle keeps its state. The vehicle data module's
    // save stores it with the vehicle. True when the row changed.
    bool Stage();
    bool HasChanges();

    QCheckBox* chkForSale;
    QDateTimeEdit* dtForSaleFrom;
    QDateTimeEdit* dtAvailableFrom;
    QLineEdit* edtState;
    QDateTimeEdit* dtDateSold;
    QPushButton* btnViewSalesEnquiries;

    // The moment the pickers start at; the system clock unless a caller drives it.
    static TDateTime Now();

private:
    void ShowState(int AState);
    TVehicleForSale* m_forSale = nullptr;
    QString m_vehicleID;
    bool m_loading = false;
    bool m_forSalePicked = false, m_availablePicked = false;
};
