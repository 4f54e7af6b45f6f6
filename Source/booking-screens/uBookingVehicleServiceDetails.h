#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLabel;
class QPlainTextEdit;
class TCSBOOKING;
class TComponent;

// "Vehicle Service & Exit Details": what is due on a returned vehicle, read-only.
class TBookingVehicleServiceDetails : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // The owner is the booking module when it is one.
    explicit TBookingVehicleServiceDetails(TComponent* AOwner, QWidget* AParent = nullptr);

    // Fills the sections (the services one item per line) without showing.
    void Fill(const QString& AExitText, const QString& AServiceText);
    int ShowDetails(const QString& AExitText, const QString& AServiceText);

    QLabel *lblExit, *lblServices, *lblFutureBookings;
    QPlainTextEdit *mmExit, *mmServices;

private:
    TCSBOOKING* m_booking;
};
