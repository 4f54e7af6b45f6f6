#pragma once

#include "Source/security/UfrmToolBarForm.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The driver and delivery map: mode 1 "Display Delivery", mode 0 "Where are my drivers?".
// The map area stays empty; the drivers are loaded onto nothing.
class TfrmDisplayDelivery : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmDisplayDelivery(int AMode, QWidget* AParent = nullptr);

    static int ShowDelivery(int AMode);
    int Mode() const { return m_mode; }
    int DriversLoaded() const { return m_driversLoaded; }

    QAction *acClose, *acRefresh, *acShowDrivers, *acShowLayers;
    QLineEdit *edFrom, *edTo, *edRegNo, *edDriverName;
    QGroupBox* gbLegend;
    QPushButton* cpDriver[4];
    QWidget* wbMap;

private:
    void ShowDrivers(bool ADown);

    int m_mode;
    int m_driversLoaded = 0;
};
