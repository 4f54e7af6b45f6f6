/*
 * Runs the supplier windows modally from forms on the stack and hands back a key or a modal
 * result. Where a supplier object is loaded here, a unique_ptr holds it for the length of the
 * call, so it outlives the window that edits it.
 */
#include "Source/organisation/uSupplierUIManager.h"

#include "Source/organisation/UfrmSupplier.h"
#include "Source/organisation/UfrmSupplierList.h"
#include "Source/organisation/uSupplier.h"
#include "ui/Dialogs.h"

QString TSupplierUIManager::SelectSupplier(bool ASelectMode, const QString& ASupplierName)
{
    TfrmSupplierList form;
    return form.ShowList(ASelectMode, ASupplierName);
}

int TSupplierUIManager::EditSupplier(TSupplier* ASupplier)
{
    TfrmSupplier form;
    return form.ShowSupplier(ASupplier);
}

QString TSupplierUIManager::NewSupplier()
{
    std::unique_ptr<TSupplier> supplier = SupplierManager()->NewSupplier();
    // The empty key opens an empty set, which must be open before the new row is appended.
    supplier->LoadSupplier(QString());
    supplier->AppendNewSupplier();
    if (EditSupplier(supplier.get()) != mrOk)
        return QString();
    return supplier->GetPkey();
}

void TSupplierUIManager::EditSupplierByKey(const QString& ASupplierKey)
{
    std::unique_ptr<TSupplier> supplier = SupplierManager()->NewSupplier();
    supplier->LoadSupplier(ASupplierKey);
    // A key that matches no row opens no window and tells the caller nothing.
    if (!supplier->IsEmpty())
        EditSupplier(supplier.get());
}

TSupplierUIManager* SupplierUIManager()
{
    return TSupplierUIManager::GetInstance();
}
