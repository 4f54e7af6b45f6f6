#pragma once

#include "ui/Forms.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TDataGrid;
class TDataSource;
class TDaySheet;

// "Day Sheets Post": the day sheets not yet posted, and posting the current one to the accounts.
class TfrmDaySheetsPost : public TForm
{
    Q_OBJECT
public:
    explicit TfrmDaySheetsPost(QWidget* AParent = nullptr);
    ~TfrmDaySheetsPost() override;

    void actRefreshExecute();
    void actPostItemsExecute();
    // The information text after posting, from the counts and the seconds taken.
    static QString PostedMessage(int AInvoicesPosted, int APaymentsPosted, double ASeconds);

    TDaySheet* DaySheets() const { return m_daySheets.get(); }
    TDataGrid* grdDaySheets;
    QPushButton *btnRefresh, *btnPostItems, *btnClose;
    QLabel* StatusBar;
    QProgressBar* ProgressBar;

private:
    std::unique_ptr<TDaySheet> m_daySheets;
    std::unique_ptr<TDataSource> m_source;
};
