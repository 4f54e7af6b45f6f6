/*
 * Takes a vehicle's registration off its future bookings, depending on a setting and the user's
 * answers. DisassociateFutureBookings opens the rows, settles whether to go on, clears them one by
 * one and sends the changes in a single resolve at the end. The manager below hands out the
 * business objects that do this.
 */
#include "uDisassociateBooking.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/controls/uQuorvelMessage.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

bool TDisassociateBooking::DisassociateFutureBookings(const QString& ARegistrationNo)
{
    TDataSet* rows =
        GetDataProvider()->SelectDataset(QStringLiteral("TDisassociateBooking.FutureBookings"), QString(), false);
    GetDataProvider()->OpenWithParams(rows, {ARegistrationNo});
    // Without future bookings the setting is not read and the user is not asked.
    if (rows->IsEmpty())
        return true;
    const int mode = QuorvelConfigManager()->SetupTableSettingsGroup()->GetDisassociateBookings();
    // 0 releases, 2 asks first; 1 and any other value release nothing.
    if (mode != 0 && mode != 2)
        return true;
    // Declining ends the whole operation and still returns true, so the result does not tell a
    // caller whether anything was released.
    if (mode == 2
        && TQuorvelMessage::MessageDlg(QStringLiteral("Do you wish to disassociate future bookings?"), mtWarning,
                                       mbYesNo)
               != mrYes)
        return true;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // A lock is stored as -1. Answering anything but Yes keeps this one row as it is and the
        // loop goes on with the next.
        if (rows->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger() == -1
            && TQuorvelMessage::MessageDlg(
                   QStringLiteral(
                       "There is a locked booking on this vehicle, are you sure you wish to disassociate it?"),
                   mtWarning, mbYesNo)
                   != mrYes)
            continue;
        rows->Edit();
        // The lock goes together with both registration fields, so no row stays locked to a
        // vehicle it no longer names.
        rows->FieldByName(QStringLiteral("Lock Allocated Reg No"))->SetAsInteger(0);
        rows->FieldByName(QStringLiteral("RegistrationNo"))->Clear();
        rows->FieldByName(QStringLiteral("CURRENT_REG_NO"))->Clear();
        rows->Post();
    }
    TResolveArray resolve;
    QuorvelDataLayer()->AddToResolveArray(rows, resolve);
    QuorvelDataLayer()->ResolveDatasetArray(resolve);
    return true;
}

TDisassociateBookingManager::TDisassociateBookingManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject)
{}

TDisassociateBookingManager* TDisassociateBookingManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TDisassociateBookingManager>();
}
