#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPlainTextEdit;
class TDataGrid;
class TDataSet;
class TDataSource;

// "View Reject Reason": the sites' rejections of one booking, the comments of the focused one.
class TfrmViewRejectReason : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmViewRejectReason(TDataSet* AReasons, QWidget* AParent = nullptr);
    ~TfrmViewRejectReason() override;

    TDataGrid* grdReasons;
    QPlainTextEdit* mmComments;

private:
    void ShowComments();

    TDataSet* m_reasons;
    std::unique_ptr<TDataSource> m_source;
};
