#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TMWClientQuery;

// "View History": the audit records of one record, newest first.
class TfrmAuditHistory : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // The records written under ACategory and its sub-topics ("Booking/Back") for AKey.
    TfrmAuditHistory(const QString& ACategory, const QString& AKey, QWidget* AOwner = nullptr);
    ~TfrmAuditHistory() override;

    static void ShowAuditHistory(const QString& ACategory, const QString& AKey);
    TMWClientQuery* History() const { return m_history.get(); }

    TDataGrid* grdHistory;
    QPushButton* btnClose;

private:
    std::unique_ptr<TMWClientQuery> m_history;
    std::unique_ptr<TDataSource> m_source;
};
