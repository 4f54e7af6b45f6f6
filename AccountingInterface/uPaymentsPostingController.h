#pragma once

#include "AccountingInterface/uFinancialComponentPostingController.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

class QProgressBar;
class TDaySheet;

// The payment business object of billing has the same class name: this one lives in the
// unit's namespace, and export templates, which name classes without it, still call it TPayment.
namespace uPaymentsPostingController {

// One payment of a day sheet as payments templates read it.
class TPayment : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString PaymentType MEMBER PaymentType)
    Q_PROPERTY(TDateTime PaymentDate MEMBER PaymentDate)
    Q_PROPERTY(QString RentalAgreementNo MEMBER RentalAgreementNo)
    Q_PROPERTY(Currency PaymentAmount MEMBER PaymentAmount)
    Q_PROPERTY(QString DaySheetNo MEMBER DaySheetNo)
    Q_PROPERTY(QString AccountNo MEMBER AccountNo)
public:
    using TComponent::TComponent;

    QString PaymentType;
    TDateTime PaymentDate;
    QString RentalAgreementNo;
    Currency PaymentAmount;
    QString DaySheetNo;
    QString AccountNo;
};

} // namespace uPaymentsPostingController

// The payments side of a configuration that exports the receipts of day sheets.
class TPaymentsPostingController : public TFinancialComponentPostingController
{
    Q_OBJECT
public:
    using TPayment = uPaymentsPostingController::TPayment;
    using TFinancialComponentPostingController::TFinancialComponentPostingController;

    // The day sheet's payments, each through ExportPayment between BeginExport and EndExport
    // (none of them for a sheet without payments). A payment whose export raises counts as
    // failed; an end that raises (the file did not reach its folder) fails them all. The
    // failures are shown at the end. True when none failed.
    virtual bool PostPaymentsFromDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, int& APosted,
                                          int& AFailed);

    virtual void ExportPayment(TPayment* APayment) = 0;
    virtual void BeginExport(const QString& ADaySheetNo) = 0;
    virtual void EndExport() = 0;

    // The failures of the last run, as shown.
    QStringList ErrorList;
};
