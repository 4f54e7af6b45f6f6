#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class TDataGrid;
class TDataSource;
class TQuorvelButton;
class TdmClient;

// "Additional Driver List": the clients of the client module's list to take as an additional
// driver of a booking. "View" (or a double click) opens the focused client as the booking's
// driver, "New" enters a new driver, "Search" searches the clients again; "Done" closes, with
// OK once a driver was opened or entered.
class TfrmAddDriverList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmAddDriverList(TdmClient* ADataModule, const QString& ABookingNo, const QString& AAddDrvNo, int ALevel,
                      QWidget* AParent = nullptr);
    ~TfrmAddDriverList() override;

    void View();
    void New();
    void Search();

    TDataGrid* grdClients;
    TQuorvelButton *btnView, *btnNew, *btnSearch, *btnDone;

private:
    // Runs a driver action; its failure is shown.
    void Act(void (TfrmAddDriverList::*AAction)());

    TdmClient* m_clients;
    QString m_bookingNo, m_addDrvNo;
    int m_level;
    bool m_driverChosen = false;
    std::unique_ptr<TDataSource> m_source;
};
