#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Graphics.h"

#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QPushButton;
class QStackedWidget;
class QToolBar;
class TDBCheckBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBMemo;
class TDataSource;
class TPersonalInjuryClaim;
class TWebPane;

// "Accident Details Report": one claim, new and editable until it is sent, or a stored one
// read-only. The caller owns the claim.
class TfrmPersonalInjuryClaimReporting : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmPersonalInjuryClaimReporting(TPersonalInjuryClaim* AClaim, const QString& ABookingNo, const QString& AClientNo,
                                     const QString& ARegistrationNo, QWidget* AOwner = nullptr);
    ~TfrmPersonalInjuryClaimReporting() override;

    // Prepare, then shown modally.
    TModalResult Execute(bool ANewReport);
    // A new report: the claim started for the booking and filled from the client and the
    // vehicle; else the claim as loaded, read-only.
    void Prepare(bool ANewReport);
    void SetEditable(bool AEditable);
    bool Editable() const { return m_editable; }
    TPersonalInjuryClaim* Claim() const { return m_claim; }

    void SendDetails();
    void ShowAccidentDetails();
    void ShowFAQ();
    void ShowSellingNotes();
    void PopulateVehicleDetails();
    void PopulateClientDetails();
    void LookupAdditionalDrivers();

    QToolBar* tbMain;
    QAction *acSendDetails, *acAccidentDetails, *acFAQ, *acSellingNotes, *acClose;
    QStackedWidget* pcMain;
    QWidget *tsDetails, *tsFAQ, *tsSellingNotes;
    QGroupBox *gbAccidentDetails, *gbVehicleDetails, *gbDriverDetails;
    TDBDateTimeEdit *dedAccidentDate, *dedAccidentTime, *dedDOB;
    TDBEdit *edLocation, *edMake, *edModel, *edRegNo, *edFirstName, *edSurname, *edAddress1, *edAddress2, *edTown,
        *edCounty, *edPostCode, *edPhone, *edMobile, *edEmail;
    TDBMemo *mmCircumstances, *mmDamage, *mmInjuries;
    TDBCheckBox* cbPassengers;
    QFrame* pnlAgree;
    QCheckBox* ckAgree;
    QPushButton *btnPopulateVehicle, *btnPopulateClient, *btnLookupAdditionalDrivers;
    TWebPane *wbFAQ, *wbSellingNotes;

private:
    void Bind();
    void ShowPage(QWidget* APage, TWebPane* APane, const QString& AURL);
    void PaintAgreePanel(TColor AColor);

    TPersonalInjuryClaim* m_claim;
    QString m_bookingNo, m_clientNo, m_registrationNo;
    std::unique_ptr<TDataSource> m_source;
    bool m_editable = false;
};
