#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TdmPayments;
class TframeCreditCardDates;

// "Credit Card Details": one stored card of the payments module, the number and notes typed
// in the clear and enciphered by the module when confirmed.
class TfrmViewCreditCard : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Over the module's current card row, which is being inserted or edited.
    TfrmViewCreditCard(TdmPayments* AModule, bool ANewCard, QWidget* AOwner = nullptr);

    // The number and notes as typed.
    void ClearTexts(QString& ANumber, QString& ANotes) const;

    QComboBox* dbCardType;
    QLineEdit *edCardNumber, *edIssueNo, *edNameOnCard, *edAddress1, *edAddress2, *edTown, *edCounty, *edPostcode;
    QPlainTextEdit* mmNotes;
    QLabel *lblNumberValid, *lblExpiryValid, *lblValidation;
    TframeCreditCardDates *fraStartDate, *fraExpiryDate;
    QGroupBox* grpBillingAddress;
    QPushButton *pbValidateCard, *pbPostCode, *btnOK, *btnCancel;

private:
    void btnOKExecute();
    void dbCardTypeChange();
    void dbCardNumberExit();
    void ShowExpiryValidity();
    void WriteFields();

    TdmPayments* m_module;
    TDataSet* m_cards;
    bool m_viewOnly = false;
    QString m_clearNumber;
};
