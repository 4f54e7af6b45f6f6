#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QWidget;
class TCSBOOKING;
class TDBCheckBox;
class TDBEdit;
class TDataGrid;
class TDataSource;
class TQuorvelButton;
class TBookingWindow;

// The booking window's "Insurance" tab: who insures the hire (the hire company with its
// questions and excess, the client's own policy, the Rival cover or the insurance product) and
// the actions that change it.
class TBookingInsuranceRegion : public QObject
{
    Q_OBJECT
public:
    explicit TBookingInsuranceRegion(TBookingWindow* AWindow);

    struct TState
    {
        bool VisRegistered = false;
        bool VisCoiEnabled = false;
        bool RivalEnabled = false;
        bool RivalInvisible = false;
        bool ClientInsurance = false; // Use_Client_INS -1
        bool PreHire = false;
        bool Central = false;
        bool TariffSystem2 = false;
        int RivalInsurance = 0;
        bool InsuranceTabActive = false;
        bool RivalSwitchOffHidden = false;
        bool Classic = false; // the classic layout's rules
        bool DuringOrAfterHire = false;
    };
    struct TOffer
    {
        bool RivalVisible = false, RivalEnabled = false;
        bool VisVisible = false, VisValidateEnabled = false, VisRequiredEnabled = false;
        bool ClientInsuranceShown = false, HireCompanyShown = false;
        bool PolicyEnabled = false, UseHireCompanyEnabled = false, UseClientEnabled = false, QuestionsEnabled = false;
        bool ExcessEnabled = false;
        bool RivalActiveEnabled = false;
    };
    static TOffer Offer(const TState& AState);
    // "Hide Quotes": history rows that are neither quotes nor declines.
    static bool ShownWhenQuotesHidden(const QString& AStatus);

    // Switching the cover off ("Required for this Booking" with the product, "Active" with Rival):
    // the rights check of AItem with forced re-entry and audit; the rights model's unless replaced.
    using TCoverOffRight = std::function<bool(const QString& AItem, const QString& ATopic, const QString& AMessage,
                                              const QString& ABookingNo)>;
    static TCoverOffRight& CoverOffRight();
    // Whether the box may change: ticking always; clearing only with the right, then the warning.
    bool AllowCoverChange(bool ATicking, bool ARival);

    void Build(QWidget* ATab);
    // The tab's state pass (part of the window's, on showing the tab and after each action).
    void UpdateInsurancePanel();

    void UseClientInsurance();
    void UseHireCompanyInsurance();
    void ShowRivalPanel();
    // "Check Data": the Rival validation; says whether the booking passed it.
    void CheckData();
    // "Validate Now": saved first; a booking validated before is asked about, then "Check Data".
    void ValidateNow();
    // The insurance product's quote before the hire.
    void ValidateVIS();

    static const QString PassedText;
    static const QString NotPassedText;
    static const QString RivalOffText;
    static const QString RevalidateQuestion;

    QGroupBox *lcgHOI = nullptr, *lcgCOI = nullptr, *lcgVIS = nullptr, *gbRival = nullptr;
    TDBEdit *dedSecondId = nullptr, *dedInsExcess = nullptr, *dedPolicyNo = nullptr, *dedInsuranceCompany = nullptr,
            *dedRivalRef = nullptr;
    TQuorvelButton *btnUseClientInsurance = nullptr, *pbRival = nullptr, *btnInsuranceQuestions = nullptr,
                   *btnPolicy = nullptr, *btnUseHireCompanyInsurance = nullptr, *pbVISValidate = nullptr,
                   *btnCheckData = nullptr, *btnRivalDone = nullptr, *btnValidateNow = nullptr;
    TDBCheckBox *ckVISActive = nullptr, *dckRivalInsuranceActive = nullptr;
    QCheckBox *ckVISHideDeclined = nullptr, *ckGreenCardApplied = nullptr;
    TDataGrid *grdVISHistory = nullptr, *grdInsuranceHistory = nullptr;

private:
    TState CurrentState();
    void Run(void (TBookingInsuranceRegion::*AAction)());
    void ApplyQuoteFilter();

    TBookingWindow* m_window;
    TCSBOOKING* m_booking;
};
