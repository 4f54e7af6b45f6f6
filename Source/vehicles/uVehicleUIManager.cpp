/*
 * Opens vehicle windows on behalf of other subsystems and registers the ways to reach them. The
 * fleet history is queried first and shown only when it has rows; the transfer goes straight to
 * its dialog, whose result is returned to the caller.
 */
#include "uVehicleUIManager.h"

#include "UfrmVehicleABI.h"
#include "fVehicleFleetHistory.h"
#include "fVehicleTransferDialog.h"
#include "uVehicleWindows.h"

#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"

#include <memory>

void TVehicleUIManager::ShowFleetHistory(const QString& AStockCode)
{
    // The unique_ptr frees the query on every way out, including the throw for an empty history.
    std::unique_ptr<TMWClientQuery> history(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("UdmVehicle.resource_availability_history")));
    QuorvelDataLayer()->OpenQuery(history.get(), {AStockCode}, true, 0);
    if (history->IsEmpty())
        throw EVehicleUIManager(QStringLiteral("There is no Fleet History for this Vehicle."));
    // Declared after the query, so the form is destroyed first and never outlives the rows it was
    // given.
    TfrmVehicleFleetHistory form;
    form.ShowHistory(history.get());
}

TModalResult TVehicleUIManager::ShowTransferVehicle(const QString& AStockCode, const QString& ARegistrationNo,
                                                    const QString& ATargetSite, int ATransferMinutes,
                                                    const QString& ATransferStatus)
{
    TfrmVehicleTransferDialog dialog;
    return dialog.ShowTransfer(AStockCode, ARegistrationNo, ATargetSite, ATransferMinutes, ATransferStatus);
}

void RegisterVehicleUIManagerUnit(TRegistrationList& ARegistrations)
{
    RegisterVehicleABIForm();
    // The lambda puts off GetInstance() until it is called, and its cast yields the interface part
    // of a class with several bases.
    ARegistrations.Add(TUIManagerRegistry::Register<IVehicleUIManager>(
        [] { return static_cast<IVehicleUIManager*>(TVehicleUIManager::GetInstance()); }));
    ARegistrations.Add(TUIManagerRegistry::Register<IVehicleWindowFactory>(
        [] { return static_cast<IVehicleWindowFactory*>(TVehicleWindows::GetInstance()); }));
}
