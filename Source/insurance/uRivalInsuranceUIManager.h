#pragma once

#include "Source/booking/IBookingInsurance.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include <memory>

class QWidget;
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(ERivalInsuranceUIManager, EQuorvelUIManager)

// The driver scoring scheme's windows, and the booking engine's Rival operations over them and
// the scheme's services.
class TRivalInsuranceUIManager : public TQuorvelUIManagerOf<TRivalInsuranceUIManager, ERivalInsuranceUIManager>,
                                 public IBookingInsurance
{
    Q_OBJECT
public:
    explicit TRivalInsuranceUIManager(TComponent* AOwner = nullptr);
    ~TRivalInsuranceUIManager() override;

    // The modal result of the excesses dialog (1 OK, 2 Cancel).
    int ShowExcesses(QWidget* AOwner, const QString& ABasisDriverName, bool ACannotCalculate,
                     TkbmMemTable* ADriverScores, Currency ADamageExcess, Currency ATheftExcess);
    // Scores one imaginary driver and shows the result, also when the reply failed.
    void TestScoring(const QString& ADriverName, int AEmploymentStatus, int AAge, int AExperience, int AIdAgeMonths,
                     int APaymentMethod, bool ACdw);
    // The scoring settings window over all rules and bands.
    void ShowScoringSettings();
    // The scheme's setup window, loaded and locked.
    void ShowRivalSetup();
    // Kind-34 lists, built on first request: statuses 1..5 and payment methods 1..3 by name.
    TkbmMemTable* GetEmploymentStatuses();
    TkbmMemTable* GetPaymentMethods();

    bool ShowRivalInsuranceQuestions(TRivalAnswers& AAnswers) override;
    TRivalValidation ValidateRivalInsurance(const QString& ABookingNo, const QString& AClientNo,
                                            const QString& ARegistrationNo, bool AClientNotDriver,
                                            const TRivalAnswers& AAnswers) override;
    TRivalScoring ScoreBooking(const QString& ABookingNo, TkbmMemTable* ADriverScores) override;
    bool ShowRivalExcesses(TkbmMemTable* ADriverScores, const QString& ABasisDriverName, bool ACannotCalculate,
                           Currency ADamageExcess, Currency ATheftExcess) override;
    bool ShowRivalValidation(const QString& AMessage, bool AAuthorisationRequired, bool ARefused,
                             QString& AReference) override;
    void AddInsuranceHistory(const QString& ABookingNo, const QString& AAction, const QString& AComments,
                             TDateTime AMoment) override;

private:
    std::unique_ptr<TkbmMemTable> m_statuses, m_payments;
};

TRivalInsuranceUIManager* RivalInsuranceUIManager();
