#pragma once

#include "BookListDataMod.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class TframeQuorvelCriteriaGroupMultiSelector;
class TframeQuorvelCriteriaRateMultiSelector;
class TframeQuorvelCriteriaSiteMultiSelector;
class TkbmMemTable;
class TQuorvelButton;

// "Search Book List": fills a booking list search. OK with nothing entered is refused with
// "Please enter criteria or Cancel to exit"; Cancel leaves the search's entered flag false.
class TfrmSearchBookList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmSearchBookList(TSearchCriteria& ACriteria, QWidget* AParent = nullptr);
    ~TfrmSearchBookList() override;

    // Reads every control into the search; closes with OK when anything was entered.
    void OK();
    // Whether the search holds anything to search on.
    static bool AnythingEntered(const TSearchCriteria& ACriteria);
    // The CRES choices: key column CRES_ASSIGN_ID, text CRES_ASSIGN_VALUE.
    TkbmMemTable* CResStatuses() const { return m_cresStatuses; }

    QLineEdit *edBookingNo, *edRentalNo, *edOrderRef, *edBookedBy, *edContactPostcode, *edBalanceAmount, *edRegNo,
        *edName, *edFirstName, *edClientNo, *edAccountNo, *edAddDriverName, *edAddDriverPostcode, *edBrokerRef,
        *edQVNResRef;
    QComboBox *cbBalanceOperator, *cbVOR, *cbReferrer, *cbSecondId, *cbXSShield, *cbCResStatus, *cbBrokerBooking;
    QLabel* lblCResStatus;
    TframeQuorvelCriteriaGroupMultiSelector *fraRequiredGroup, *fraGroup;
    TframeQuorvelCriteriaRateMultiSelector* fraRequiredRate;
    TframeQuorvelCriteriaSiteMultiSelector *fraCheckOutFrom, *fraCheckInTo;
    QGroupBox* gbQuorvelNetwork;
    QCheckBox *cbPickUp, *cbActualReturn, *cbBookedOn;
    QDateEdit *dtPickUpFrom, *dtPickUpTo, *dtReturnFrom, *dtReturnTo, *dtBookedOnFrom, *dtBookedOnTo;
    // All, Enquiry, Booking, UnConfirmed, Checking Out, On Hire, Returned, Checked In, Central, Finalised.
    QCheckBox *cbAll, *cbEnquiry, *cbBooking, *cbUnconfirmed, *cbCheckingOut, *cbOnHire, *cbReturned, *cbCheckedIn,
        *cbCentral, *cbFinalised;
    TQuorvelButton *pbOK, *pbCancel;

protected:
    void FormShow() override;

private:
    void AllToggled(bool AChecked);
    QList<std::pair<QCheckBox*, int>> StatusBoxes() const;

    TSearchCriteria& m_criteria;
    TkbmMemTable* m_cresStatuses;
    bool m_cresSite = false;
};
