#include "Source/booking/UCSBOOKING.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <cmath>

void TCSBOOKING::CheckMaximumLength(TDateTime AFrom, TDateTime ATo)
{
    const int maximum = QuorvelConfigManager()->BookingConfigGroup()->GetBookingMaxLengthInDays();
    if (maximum < 0)
        return;
    // Whole minutes, so that float noise in the day fractions never flips the boundary.
    const qint64 minutes = std::llround((ATo.Value() - AFrom.Value()) * 1440.0);
    if (minutes / 60.0 / 24.0 > maximum)
        throw EQVException(QStringLiteral("This booking exceeds the maximum allowed length of %1 days. Reduce the length of this booking "
                                          "before continuing.")
                               .arg(maximum));
}

bool TCSBOOKING::DisassociateFutureBookings(const QString& ARegistrationNo)
{
    m_futureBookings->Close();
    m_futureBookings->ParamByName(QStringLiteral("iRegNo")).Value = ARegistrationNo;
    m_futureBookings->Open();
    if (m_futureBookings->IsEmpty())
        return true;
    const int mode = QuorvelConfigManager()->SetupTableSettingsGroup()->GetDisassociateBookings();
    if (mode == 1)
        return true;
    if (mode == 2 && MessageDlg(QStringLiteral("Do you wish to disassociate future bookings?"), mtWarning, mbYesNo) != mrYes)
        return true;
    for (m_futureBookings->First(); !m_futureBookings->Eof(); m_futureBookings->Next()) {
        if (m_futureBookings->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() == -1
            && MessageDlg(QStringLiteral("There is a locked booking on this vehicle, are you sure you wish to disassociate it?"), mtWarning,
                          mbYesNo)
                   != mrYes)
            continue;
        m_futureBookings->Edit();
        m_futureBookings->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(0);
        m_futureBookings->FieldByName(QStringLiteral("RegistrationNo"))->Clear();
        m_futureBookings->Post();
    }
    TResolveArray resolve;
    QuorvelDataLayer()->AddToResolveArray(m_futureBookings, resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    return true;
}
