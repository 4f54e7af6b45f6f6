#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QLabel;
class QWidget;
class TBookingInterimBillingEnablerManager;
class TDataGrid;
class TDataSource;
class TQuorvelButton;
class TQuorvelClientCriteria;

// The search set of the window: client number, client name, account number, booking number.
void RegisterBookingInterimBillingEnablerCriteria();

// "Bookings To Be Converted": the open bookings without a billing schedule, grouped by whether
// they were part-billed the older way; Convert moves the selected ones onto interim billing.
class TfrmBookingInterimBillingEnabler : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmBookingInterimBillingEnabler(QWidget* AParent = nullptr);
    ~TfrmBookingInterimBillingEnabler() override;

    // Shows the window modally.
    static void Execute(QWidget* AParent = nullptr);

    void Search();
    void Convert();
    void ViewBooking();
    QString StatusText() const;
    // "Yes" for the database's true (-1), else "No".
    static QString LegacyPartBilledText(const QString& AValue);

    TBookingInterimBillingEnablerManager* Manager() const { return m_manager; }
    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }

    QWidget* pnlSearch;
    TQuorvelButton* btnSearch;
    TDataGrid* grdBookings;
    QLabel* lblStatus;
    QAction *actFind, *actConvert, *actViewBooking, *actExportAllToExcel, *actExportSelectedToExcel, *actClose;

private:
    void BuildColumns();
    void Export(bool AAllRows);

    TBookingInterimBillingEnablerManager* m_manager;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
    std::unique_ptr<TDataSource> m_source;
};
