#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uValidationResult.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QList>
#include <QString>

#include <memory>

class TBookingInsuranceQuestionAnswers;
class TCSBOOKING;
class TDataSet;
class TInsuranceQuestionsUIManager;
class TMWClientQuery;

// A booking without drivers.
VCL_DECLARE_EXCEPTION(EDriverexception, Exception)
VCL_DECLARE_EXCEPTION(EVISRiskCheck, Exception)

struct TVISRiskCheckClientResult
{
    bool Valid = true;
    QString Message;
    QString DriverName;
};

// The texts of the scheme's outcome codes.
class TVISInsuranceFunctions
{
public:
    TVISInsuranceFunctions() = delete;
    static QString OutcomeText(quint8 AOutcome);
};

// What the scheme answered to one exchange; each exchange overwrites it field by field.
class TVISValidateInsuranceResult
{
public:
    explicit TVISValidateInsuranceResult(qint16 AQuoteType) : QuoteType(AQuoteType) {}

    qint16 QuoteType = 0;
    Currency Excess;
    bool Success = false;
    QString PolicyNo;
    Currency InsuranceBaseCost;
    QString Message;
    Currency InsuranceCost;
    QString PolicyPkey;
    Currency ExcessBase;
    quint8 Outcome = 0;
    QString BookingNo;
    Currency OriginalInsuranceCost;
    bool Requote = false;
    QString RegistrationNo;
    Currency OriginalExcess;
    Currency RatePerDay;

    // Empties what an exchange fills; keeps the quote type, the success flag, the requote
    // figures, the registration and the rate per day.
    void Clear();
    bool IsAccepted() const;
    bool IsReferral() const;
    bool CanProceed() const;
    bool IsValidForGreenCard() const;
    bool IsRequoteUnchanged() const;

    // A manual referral's result: 235 with a policy number, else 234.
    void SetManualReferral(const QString& APolicyNo, Currency ARatePerDay, Currency AInsuranceCost);
    // The ManualReferralRequest's markup.
    QString BuildManualReferralXML() const;
};

// One driver of a risk check: the client row, the answers row and the questions manager.
class TVISRiskCheckClient : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    // AAnswers (not owned) is the row with the driver's one-letter answers; nullptr opens the
    // driver's row on the booking.
    TVISRiskCheckClient(const QString& AClientNo, TDataSet* AAnswers, bool APrimary, const QString& ABookingNo,
                        TComponent* AOwner = nullptr);
    ~TVISRiskCheckClient() override;

    QString GetKeyFieldName() override { return QStringLiteral("Client No"); }
    QString GetFullName();
    void Validate(TVISRiskCheckClientResult& AResult);
    // The client row when changed, the answers and the driver's own answers row.
    void AddToResolveArray(TResolveArray& AResolveArray);

    QString ClientNo() const { return m_clientNo; }
    bool Primary() const { return m_primary; }
    TDataSet* ClientDataset() { return GetDataset(); }
    TDataSet* AnswersDataset() const { return m_answers; }
    TInsuranceQuestionsUIManager* QuestionsManager() const { return m_manager.get(); }
    // The client columns the scheme cannot do without.
    static const QStringList& RequiredColumns();

private:
    QString m_clientNo;
    bool m_primary;
    TDataSet* m_answers = nullptr;
    QString m_bookingNo;
    std::unique_ptr<TMWClientQuery> m_ownAnswers;
    std::unique_ptr<TInsuranceQuestionsUIManager> m_manager;
};

using TTVISRiskCheckClientArray = QList<TVISRiskCheckClient*>;

// Holds the booking to its vehicle for a green card: an unlocked vehicle row is locked and the
// booking's comments start with "Applied for Green Card" once; the booking object saves both.
void LockBookingForGreenCard(TDataSet* ABookVehicle, TDataSet* ABooking);

// The insurance scheme's check of one booking: its drivers, one vehicle and one period. It
// builds the RiskQuote request, sends it through the server and keeps the booking's scheme
// history. Ending the cover works on a check that was never loaded.
class TVISRiskCheck : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TVISRiskCheck(TComponent* AOwner = nullptr);
    ~TVISRiskCheck() override;

    QString GetKeyFieldName() override { return QStringLiteral("Booking No"); }

    void Load(TCSBOOKING* ABooking, const QString& ARegistrationNo, const QString& ASiteID, TDataSet* ABookingDataset,
              qint16 AQuoteType, TDateTime AFrom, TDateTime ATo);
    // AOverride: 0 a normal check, 2 the quiet check at check-out (a requote), 5 the decline.
    void PerformRiskCheck(qint16 AOverride);
    void Validate(TValidationResult& AResult);
    void ValidateDrivers(TValidationResult& AResult);
    void ValidateBooking(TValidationResult& AResult);
    void ValidateBookingQuestions(TValidationResult& AResult);
    // The drivers' corrections, the booking's answers and the number of seats in one transaction.
    void SaveDriverDetails();
    QString BuildRiskQuoteXML(qint16 AOverride);
    void SendRiskQuote(qint16 AOverride);
    bool RequiresNumberOfSeats();
    bool GreenCardApplied();
    void RemoveContingencyInsurance();

    // Ends the cover of the booking's current policy with the scheme and records the end on the
    // policy row (type 4, its end and final cost); answers the final cost. Raises the server's
    // refusal, or "Cannot terminate the insurance." when the scheme declines.
    Currency TerminateInsurance(const QString& ABookingNo);

    // Whole days of the period: started hours past a full day count a day once there are two.
    quint16 GetNumberOfDays() const;
    // Tells the scheme the referral's outcome (nothing for a booking quote) and records it;
    // raises the scheme's refusal with nothing written.
    void CompleteReferral(const QString& APolicyNo, bool ABackDated, Currency ARatePerDay);
    // The referral's figures into the policy's row, which becomes type 2.
    void UpdateVISHistoryAfterReferral();
    // Locks the booking to its vehicle and opens the green card window; raises unless the
    // insurance is valid for one.
    void ApplyForGreenCard();
    // A type-999 row under a key of its own.
    void RecordGreenCardApplication(TDateTime AFrom, TDateTime ATo);

    QString BookingNo() const { return m_bookingNo; }
    TDataSet* BookingDataset() const { return m_bookingDataset; }
    TCSBOOKING* Booking() const { return m_booking; }
    qint16 QuoteType() const { return m_quoteType; }
    TDateTime FromDT() const { return m_from; }
    TDateTime ToDT() const { return m_to; }
    QString RegistrationNo() const { return m_registrationNo; }
    bool ContingencyCover() const { return m_contingencyCover; }
    QString PolicyPkey() const { return m_policyPkey; }
    QString SiteKey() const { return m_siteKey; }
    QString EarlierPolicyPkey() const { return m_earlierPolicyPkey; }
    int VehicleType() const { return m_vehicleType; }
    TVISRiskCheckClient* PrimaryDriver() const;
    const TTVISRiskCheckClientArray& AdditionalDrivers() const { return m_additionalDrivers; }
    TBookingInsuranceQuestionAnswers* BookingInsuranceQuestions() const;
    TVISValidateInsuranceResult* ValidationResult();

private:
    void LoadDrivers();
    void LoadVehicleType();
    void InsertVISHistory(const QString& AKey, int AType, TDateTime AFrom, TDateTime ATo);
    void CreateVISHistory();
    // AKeepStoredCost: a cost of 0 leaves the row's cost as it is.
    void UpdateVISHistory(bool AKeepStoredCost = false);
    QString GetPreviousPolicyPkey();
    void FreeDrivers();

    QString m_bookingNo;
    TDataSet* m_bookingDataset = nullptr;
    QString m_siteKey;
    qint16 m_quoteType = 0;
    std::unique_ptr<TVISValidateInsuranceResult> m_result;
    QString m_policyPkey;
    TTVISRiskCheckClientArray m_additionalDrivers;
    std::unique_ptr<TBookingInsuranceQuestionAnswers> m_bookingQuestions;
    std::unique_ptr<TVISRiskCheckClient> m_primaryDriver;
    QString m_registrationNo;
    TDateTime m_to;
    TDateTime m_from;
    QString m_earlierPolicyPkey;
    bool m_contingencyCover = false;
    int m_vehicleType = 0;
    TCSBOOKING* m_booking = nullptr;
};
