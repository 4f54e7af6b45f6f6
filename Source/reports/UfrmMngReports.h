/*
 * Declares a selection form whose input widgets are public members, because a free function in the
 * source file reads them to build the selection for both reports.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TDateTimePicker;
class TSecurityButton;
class TdmMngReports;

// "Management Reports": the outstanding balances' note and the rental agreement register's
// selection with its two reports.
class TfrmMngReports : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmMngReports(TdmMngReports* ADataModule, QWidget* AParent = nullptr);

    TDateTimePicker *rrFromDate, *rrToDate;
    QLineEdit *edSite, *rrAccountNumber, *rrClientID, *edExclude;
    QComboBox *rrAgreementStatus, *rrInsuranceType, *rrClientType;
    QCheckBox* dckIncludeEnquiries;
    TSecurityButton *pbSelectSite, *btnViewRA_Register, *rzbtnRARegSiteSum, *btnDone;

    void FormShow();
    void pbSelectSiteClick();
    void btnViewRA_RegisterClick();
    void rzbtnRARegSiteSumClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    // Held as a plain pointer and not deleted by the form's own code; both report buttons use it
    // unchecked, so it must outlive the form.
    TdmMngReports* m_dm;
    bool m_shown = false;
};
