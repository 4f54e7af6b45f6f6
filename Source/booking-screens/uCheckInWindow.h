#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QHash>
#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLineEdit;
class TCSBOOKING;
class TQuorvelButton;

// What the two layouts of the check-in window share: the return dates group with its rules,
// the buttons offered by the booking's status, and the actions that hand the return, the
// finalising and the completion to the booking module. Failures are shown; the window stays.
class TCheckInWindow : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    enum TAction {
        caReturn,
        caFinalise,
        caComplete,
        caViewInvoice,
        caRiskIncident,
        caMobileJob,
        caCharges,
        caPayments,
        caPrint,
        caClose,
        caReportAccident
    };

    TCheckInWindow(TCSBOOKING* ABooking, QWidget* AParent);
    ~TCheckInWindow() override;

    TCSBOOKING* Booking() const { return m_booking; }
    TQuorvelButton* ActionButton(TAction AAction) const { return m_buttons.value(AAction); }
    // The actions the booking's status offers.
    QList<TAction> OfferedActions();
    virtual void UpdateActions();
    // The dates group: usable only in RETURNED; charge-to not for a broker-network account booking.
    void UpdateDateControls();
    void FillTimeEdits();

    // Leaving an edit: the rule of its moment, then the value written when it changed (an
    // empty date is today, an empty time now); a charge-to change asks for a recalculation.
    void LeaveChargeToDate();
    void LeaveChargeToTime();
    void LeaveReturnDate();
    void LeaveReturnTime();
    // Raise with the rule's message (the focus on the offending date) when broken.
    void CheckChargeToRule();
    void CheckReturnRule();
    // "Would you like to add <n> litres to the booking fuel charge?"
    void LitresLeft(double ALitres);

    void ReturnClicked();
    void FinaliseClicked();
    void CompleteClicked();
    // "Close" / "Done": the layout's closing steps, then the window closes with OK; a failure
    // is shown and the window stays.
    void CloseClicked();

    QLineEdit *edChargeToDate, *edChargeToTime, *edReturnDate, *edReturnTime;

protected:
    TQuorvelButton* AddAction(TAction AAction, const char* AName, const QString& ACaption);
    // A row of the layout's action buttons, in order: its action, component name and caption.
    struct TActionButton
    {
        TAction Action;
        const char* Name;
        const char* Caption;
    };
    QHBoxLayout* ActionRow(std::initializer_list<TActionButton> AButtons);
    // The group "Check In / Return Dates and Times".
    QWidget* BuildDatesGroup();
    // Before an action that leaves the window or reaches the engine: the layout's own values
    // written back (and, where asked, a pending recalculation run).
    virtual void WriteBack(bool ARecalc);
    // A pending recalculation: the classic layout refuses, the new one runs it.
    virtual void PendingRecalcBeforeFinalise() = 0;
    virtual void AfterReturn() = 0;
    virtual bool ValidateItem() { return true; }
    virtual void RefreshWindow() = 0;
    // What the layout does before it closes; false (the failure shown) keeps it open.
    virtual bool CloseSteps() { return true; }
    // Escape and the close box ask first, then close as "Close" does.
    void reject() override;
    bool FinaliseStep(bool ARefresh);
    void AskRiskIncident(const char* AAskSetting);
    bool NewLayout() const { return m_newLayout; }
    void SetNewLayout(bool AValue) { m_newLayout = AValue; }
    // "Report Risk Incident" is offered: driver risk is on at charge-from (new: not for a company).
    bool RiskIncidentOffered();
    void FormShow() override;

private:
    void DateLeft(QLineEdit* AEdit, bool ACharge);
    void TimeLeft(QLineEdit* AEdit, bool ACharge);
    void ConnectEntered(QLineEdit* AEdit);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TCSBOOKING* m_booking;
    bool m_newLayout = false;
    // The incident question is put once in a showing, whichever action reaches it first.
    bool m_riskIncidentAsked = false;
    QHash<int, TQuorvelButton*> m_buttons;
    QHash<QLineEdit*, QString> m_entered;
};
