#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

class TMWClientQuery;
class TMWPooledSimpleClient;

// The vehicles whose status disagrees with the bookings: marked "ON HIRE" with no booking
// on hire, and marked "AVAILABLE" while a booking has them on hire. Each check keeps its
// own result, so that each group's repair acts on its own list.
class TdmFixVehicleStatus : public TdmBaseDataClass
{
    Q_OBJECT
public:
    enum TCheck { ckOnHire, ckAvailable };
    // The quoted registrations of one check stop once their text passes this length.
    static constexpr int MaxListLength = 2048;

    explicit TdmFixVehicleStatus(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);

    TMWClientQuery* qryVehiclesOnHire() const { return m_onHire; }
    TMWClientQuery* qryVehiclesAvailable() const { return m_available; }
    TMWClientQuery* qryBookVehiclesOnHire() const { return m_bookOnHire; }
    // The result of the check: registration, status and current site.
    TMWClientQuery* ErrorVehicles(TCheck ACheck) const
    {
        return ACheck == ckOnHire ? m_errorsOnHire : m_errorsAvailable;
    }

    // The quoted registrations the check finds, ", " between them; empty when none.
    QString FindErrorRegistrations(TCheck ACheck);
    // Opens the check's result; "No errors found!" and false when there is none.
    bool CheckVehicles(TCheck ACheck);
    // The current vehicle of the check's result takes the status on the server and in the list.
    void SetStatus(TCheck ACheck, const QString& AStatus);

private:
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql);

    TMWClientQuery *m_onHire, *m_available, *m_bookOnHire, *m_errorsOnHire, *m_errorsAvailable, *m_update;
};
