#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Exceptions.h"

#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TDataGrid;
class TDataSource;
class TSalesEnquiriesUIHelper;

VCL_DECLARE_EXCEPTION(EfrmSalesEnquiries, Exception)

// "Sales Enquiries": the enquiries a search finds, each with its note; an open enquiry
// ("0") is accepted (the vehicle sold, a sale invoice offered) or closed.
class TfrmSalesEnquiries : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmSalesEnquiries(QWidget* AOwner = nullptr);
    ~TfrmSalesEnquiries() override;

    // With a vehicle (stock code) the search runs at once for it alone; shown modally.
    void ShowEnquiries(const QString& AVehicleID);
    void Search();
    void UpdateActions();
    void actAcceptEnquiryExecute();
    void actCloseEnquiryExecute();
    // A new sales invoice (type 3) for the client with one line for the vehicle, in the editor.
    void CreateSaleInvoice(const QString& AClientID, const QString& AVehicleID);
    TSalesEnquiriesUIHelper* Helper() const { return m_helper.get(); }

    QAction *actAcceptEnquiry = nullptr, *actCloseEnquiry = nullptr, *actFindEnquiries = nullptr, *actClose = nullptr;
    QWidget* pnlSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    TDataGrid* grdEnquiries = nullptr;
    QPlainTextEdit* mmoNote = nullptr;
    QLabel* lblFound = nullptr;

private:
    // Reopens the list on the same enquiry.
    void Refresh(const QString& ASalesEnquiryID);
    QString Current(const char* AField) const;
    void BindGrid();

    std::unique_ptr<TSalesEnquiriesUIHelper> m_helper;
    std::unique_ptr<TDataSource> m_source;
};
