/*
 * Connects the scheme's dialogs with its server calls and rule lists. Scoring and validation go to
 * the service helper, and the outputs are returned in a result record or shown in a modal form.
 * Dialog methods copy the user's input out only after OK, so a cancelled dialog leaves the
 * caller's variables alone. The two pick lists are built on first request and kept by the manager.
 */
#include "uRivalInsuranceUIManager.h"

#include "UfrmRivalInsuranceExcesses.h"
#include "UfrmRivalInsuranceQuestions.h"
#include "UfrmRivalInsuranceValidation.h"
#include "UfrmRivalScoringSettings.h"
#include "UfrmRivalSetup.h"
#include "uBookingInsurance.h"
#include "uRivalInsuranceScoring.h"
#include "uRivalInsuranceScoringServiceHelper.h"

#include "Common/uMemTableDefinition.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

namespace {

// Turns a fixed name list into a table for picking from. Both lists use the same table definition,
// so payment methods also sit in the EMPLOYMENT_STATUS columns.
std::unique_ptr<TkbmMemTable> NamedList(QString (*AName)(int), int ACount)
{
    std::unique_ptr<TkbmMemTable> table(MemTableManager()->CreateMemTable(34));
    // Id 0, the unknown entry, is left out, so it cannot be picked; the scoring lookups reject it.
    for (int id = 1; id < ACount; ++id) {
        table->Append();
        table->FieldByName(QStringLiteral("EMPLOYMENT_STATUS_ID"))->SetAsInteger(id);
        table->FieldByName(QStringLiteral("EMPLOYMENT_STATUS_STRING"))->SetAsString(AName(id));
        table->Post();
    }
    // Rows appear by name, not by id: the payment methods come out as Account (2), Cash (1),
    // Credit or Debit Card (3). Code must read the id column and not rely on the row position.
    table->SetIndexFieldNames(QStringLiteral("EMPLOYMENT_STATUS_STRING"));
    table->First();
    return table;
}

} // namespace

TRivalInsuranceUIManager::TRivalInsuranceUIManager(TComponent* AOwner) : TQuorvelUIManagerOf(AOwner) {}

TRivalInsuranceUIManager::~TRivalInsuranceUIManager() = default;

TRivalInsuranceUIManager* RivalInsuranceUIManager()
{
    return TRivalInsuranceUIManager::GetInstance();
}

int TRivalInsuranceUIManager::ShowExcesses(QWidget* AOwner, const QString& ABasisDriverName, bool ACannotCalculate,
                                           TkbmMemTable* ADriverScores, Currency ADamageExcess,
                                           Currency ATheftExcess)
{
    TfrmRivalInsuranceExcesses form(AOwner);
    form.Present(ABasisDriverName, ACannotCalculate, ADriverScores, ADamageExcess, ATheftExcess);
    // The result is 1 for OK and 2 for every other way of closing; ShowRivalExcesses tests for the
    // 1.
    return DialogPresenter().ShowModalForm(form) == mrOk ? 1 : 2;
}

void TRivalInsuranceUIManager::TestScoring(const QString& ADriverName, int AEmploymentStatus, int AAge,
                                           int AExperience, int AIdAgeMonths, int APaymentMethod, bool ACdw)
{
    // The table is owned here and lent to the dialog as a plain pointer, so it has to live until
    // the modal call returns.
    std::unique_ptr<TkbmMemTable> scores(MemTableManager()->CreateMemTable(33));
    Currency damage, theft;
    // Given a value up front, because the helper leaves its outputs untouched when the reply
    // reports failure.
    bool cannotCalculate = false;
    QString refusal;
    RivalInsuranceScoringServiceHelper()->TestScoring(ADriverName, AEmploymentStatus, AAge, AExperience,
                                                      AIdAgeMonths, APaymentMethod, ACdw, scores.get(), damage,
                                                      theft, cannotCalculate, refusal);
    ShowExcesses(nullptr, ADriverName, cannotCalculate, scores.get(), damage, theft);
}

void TRivalInsuranceUIManager::ShowScoringSettings()
{
    // Both objects are declared before the form, so they are destroyed after it and its pointers
    // stay valid throughout.
    std::unique_ptr<TRivalInsuranceScoring> rules = RivalInsuranceScoringManager()->NewScoring();
    std::unique_ptr<TRivalInsuranceExcess> bands = RivalInsuranceScoringManager()->NewExcess();
    rules->LoadAllScoringRules();
    bands->LoadExcesses();
    TfrmRivalScoringSettings form(rules.get(), bands.get());
    DialogPresenter().ShowModalForm(form);
}

void TRivalInsuranceUIManager::ShowRivalSetup()
{
    TfrmRivalSetup form;
    // The settings are loaded before the form is shown, so it opens with them filled in.
    form.LoadSettings();
    DialogPresenter().ShowModalForm(form);
}

TkbmMemTable* TRivalInsuranceUIManager::GetEmploymentStatuses()
{
    // Later calls return the same table, so its cursor and any filter are shared between callers.
    // The manager owns it, and callers must not delete it.
    if (!m_statuses)
        m_statuses = NamedList(&RivalLists::EmploymentStatusName, RivalLists::EmploymentStatusCount);
    return m_statuses.get();
}

TkbmMemTable* TRivalInsuranceUIManager::GetPaymentMethods()
{
    // Cached and owned like the employment statuses, but in a table of its own.
    if (!m_payments)
        m_payments = NamedList(&RivalLists::PaymentMethodName, RivalLists::PaymentMethodCount);
    return m_payments.get();
}

bool TRivalInsuranceUIManager::ShowRivalInsuranceQuestions(TRivalAnswers& AAnswers)
{
    TfrmRivalInsuranceQuestions form;
    // The answers are copied together after OK, so AAnswers never holds a mixture of old and new
    // ones.
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    AAnswers.Towing = form.Towing();
    AAnswers.HireOrReward = form.HireOrReward();
    AAnswers.ListedOccupation = form.ListedOccupation();
    return true;
}

IBookingInsurance::TRivalValidation TRivalInsuranceUIManager::ValidateRivalInsurance(
    const QString& ABookingNo, const QString& AClientNo, const QString& ARegistrationNo, bool AClientNotDriver,
    const TRivalAnswers& AAnswers)
{
    TRivalValidation result;
    // The outputs are written straight into the record. When Ok is false, they hold only their
    // starting values.
    result.Ok = RivalInsuranceScoringServiceHelper()->ValidateRivalInsurance(
        ABookingNo, AClientNo, AAnswers.Towing, AAnswers.HireOrReward, AAnswers.ListedOccupation, ARegistrationNo,
        AClientNotDriver, result.Message, result.Refused, result.AuthorisationRequired, result.ExcessIncrease);
    return result;
}

IBookingInsurance::TRivalScoring TRivalInsuranceUIManager::ScoreBooking(const QString& ABookingNo,
                                                                        TkbmMemTable* ADriverScores)
{
    TRivalScoring result;
    // The helper's refusal text arrives in Reason, and the driver rows go into the caller's table,
    // not into the record.
    result.Ok = RivalInsuranceScoringServiceHelper()->ScoreBooking(ABookingNo, ADriverScores, result.BasisDriverName,
                                                                   result.DamageExcess, result.TheftExcess,
                                                                   result.CannotCalculate, result.Reason);
    return result;
}

bool TRivalInsuranceUIManager::ShowRivalExcesses(TkbmMemTable* ADriverScores, const QString& ABasisDriverName,
                                                 bool ACannotCalculate, Currency ADamageExcess, Currency ATheftExcess)
{
    return ShowExcesses(nullptr, ABasisDriverName, ACannotCalculate, ADriverScores, ADamageExcess, ATheftExcess) == 1;
}

bool TRivalInsuranceUIManager::ShowRivalValidation(const QString& AMessage, bool AAuthorisationRequired,
                                                   bool ARefused, QString& AReference)
{
    TfrmRivalInsuranceValidation form;
    // Either condition alone sets the flag: a refusal counts here just as a need for authorisation
    // does.
    form.Present(AMessage, AAuthorisationRequired || ARefused);
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    // AReference receives the code only after OK; otherwise it keeps what it held.
    AReference = form.Code();
    return true;
}

void TRivalInsuranceUIManager::AddInsuranceHistory(const QString& ABookingNo, const QString& AAction,
                                                   const QString& AComments, TDateTime AMoment)
{
    // The manager takes the comments before the action, the reverse of this method's order. Both
    // are strings, so the compiler would not notice a swap.
    BookingInsuranceManager()->AddInsuranceHistory(ABookingNo, AComments, AAction, AMoment);
}
