#include "uInsuranceNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Source/booking/IBookingInsuranceHistory.h"
#include "Source/insurance/IVISBookingNotes.h"
#include "Source/insurance/uBookingInsurance.h"
#include "Source/insurance/udmGroupQuestions.h"
#include "Source/records/uNote.h"
#include "Source/records/uNotesManager.h"
#include "Source/vehicles/IVehicleCatalogue.h"

#include <memory>

namespace {

// The booking module's insurance log objects.
class TBookingInsuranceManagerEntry : public IBookingInsuranceManager
{
public:
    std::unique_ptr<IBookingInsuranceHistory> NewHistory() override { return BookingInsuranceManager()->NewHistory(); }
};
TBookingInsuranceManagerEntry bookingInsuranceManager;

// "Group Questions" of the vehicle group window and the setup window's group page.
class TGroupInsuranceQuestions : public IGroupInsuranceQuestions
{
public:
    void ShowGroupQuestions(const QString& AGroup) override
    {
        TdmGroupQuestions module;
        module.EditGroupQuestions(AGroup);
    }
};
TGroupInsuranceQuestions groupInsuranceQuestions;

// The green card's note on the booking.
class TVISBookingNotes : public IVISBookingNotes
{
public:
    void InsertNote(const QString& AText, const QString& AEntityKey, const QString& AEntityKindText,
                    const QString& ASiteTakenAt, const QString& ANoteTypeID) override
    {
        std::unique_ptr<TNote> note(
            TNotesManager::GetInstance()->InsertNote(AText, AEntityKey, AEntityKindText, ASiteTakenAt, true, ANoteTypeID));
    }
};
TVISBookingNotes visBookingNotes;

} // namespace

void RegisterInsuranceNeighbours(TRegistrations& registrations)
{
    registrations.Interface<IBookingInsuranceManager>([] { return &bookingInsuranceManager; });
    registrations.Interface<IGroupInsuranceQuestions>([] { return &groupInsuranceQuestions; });
    registrations.Interface<IVISBookingNotes>([] { return &visBookingNotes; });
}
