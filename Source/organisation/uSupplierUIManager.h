#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

class TSupplier;

VCL_DECLARE_EXCEPTION(ESupplierUIManager, EQuorvelUIManager)

// Opens the supplier windows for the rest of the program.
class TSupplierUIManager : public TQuorvelUIManagerOf<TSupplierUIManager, ESupplierUIManager>
{
    Q_OBJECT
public:
    explicit TSupplierUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}

    // The supplier list; searches at once for a given name. The key of its current row, ''
    // when there is none.
    QString SelectSupplier(bool ASelectMode, const QString& ASupplierName);
    // The details window on the supplier's current row; its modal result.
    int EditSupplier(TSupplier* ASupplier);
    // A new supplier in the details window; its key, '' when the user cancelled.
    QString NewSupplier();
    void EditSupplierByKey(const QString& ASupplierKey);
};

TSupplierUIManager* SupplierUIManager();
