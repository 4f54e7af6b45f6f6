/*
 * Connects the booking and vehicle screens with the insurance windows, and the insurance windows
 * with the notes manager. The file-scope objects serve callers by address and last as long as the
 * program. Registration stores lambdas that return these objects or open a window.
 */
#include "uInsuranceNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/booking/IBookingInsuranceHistory.h"
#include "Source/insurance/IVISBookingNotes.h"
#include "Source/insurance/uBookingInsurance.h"
#include "Source/insurance/uRivalInsuranceUIManager.h"
#include "Source/insurance/udmGroupQuestions.h"
#include "Source/records/uNote.h"
#include "Source/records/uNotesManager.h"

#include <memory>

namespace {

TBookingInsuranceHistories bookingInsuranceManager;
TGroupQuestionsEditor groupInsuranceQuestions;

// The green card's note on the booking.
class TVISBookingNotes : public IVISBookingNotes
{
public:
    void InsertNote(const QString& AText, const QString& AEntityKey, const QString& AEntityKindText,
                    const QString& ASiteTakenAt, const QString& ANoteTypeID) override
    {
        // The returned note is held only so that it is deleted when the method ends; nothing reads
        // it afterwards.
        std::unique_ptr<TNote> note(
            TNotesManager::GetInstance()->InsertNote(AText, AEntityKey, AEntityKindText, ASiteTakenAt, true, ANoteTypeID));
    }
};
TVISBookingNotes visBookingNotes;

} // namespace

// The lambdas for the first three interfaces return addresses of objects owned here, so callers
// must not delete them.
void RegisterInsuranceNeighbours(TRegistrations& registrations)
{
    registrations.Interface<IBookingInsuranceManager>([] { return &bookingInsuranceManager; });
    registrations.Interface<IGroupInsuranceQuestions>([] { return &groupInsuranceQuestions; });
    registrations.Interface<IVISBookingNotes>([] { return &visBookingNotes; });
    // The same manager function also serves both set-up entries below.
    registrations.Interface<IBookingInsurance>([] { return RivalInsuranceUIManager(); });
    // The front screen asks for the access code before this entry runs.
    registrations.Entry(QStringLiteral("acSetup_RivalScorings"),
                        [](QWidget*) { RivalInsuranceUIManager()->ShowScoringSettings(); });
    registrations.Entry(QStringLiteral("actSetup_RivalSetup"), [](QWidget*) { RivalInsuranceUIManager()->ShowRivalSetup(); });
}
