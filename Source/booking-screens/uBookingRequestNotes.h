#pragma once

#include "Source/booking/IBookingRequestNotes.h"

// Request notes to a booking's supplier, kept as shared notes of the booking.
class TBookingRequestNotes : public IBookingRequestNotes
{
public:
    static TBookingRequestNotes* GetInstance();
    void AddRequestNote(const TBookingRequestNote& ANote) override;
};
