#pragma once

#include "vcl/Classes.h"
#include "vcl/DateTime.h"

class QWidget;
class TMWClientQuery;

// The day sheet list, the build of the next sheet on the server and the day sheet reports.
class TdmDaySheets : public TComponent
{
    Q_OBJECT
public:
    enum TReportKind { rkPayments = 0, rkInvoices = 1, rkHeldDeposits = 2 };

    explicit TdmDaySheets(TComponent* AOwner = nullptr);
    ~TdmDaySheets() override;

    // The "Day Sheet" window on this module, modal.
    void ShowDaySheets(QWidget* AParent = nullptr);
    // The sheets from the cut-off date (0: all) of the sites ("All" or 'A','B'), narrowed to
    // references holding ANumberPart when one is given; newest first.
    void LoadDaySheets(const QString& ASiteList, const QString& ANumberPart, TDateTime ACutOffDate);
    QString GetCurrentDaySheetRef() const;
    // The server's status: "OK", "EMPTY" or another text for a failure.
    QString BuildDaySheet();
    // Nothing without a current sheet.
    void PrintReport(TReportKind AKind, const QString& ASiteList);

    // The condition that the sheet reference holds the typed part, the part quoted as text.
    static QString SheetNumberCondition(const QString& ANumberPart);

    TMWClientQuery* qryDaySheets;
};
