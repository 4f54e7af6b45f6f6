#pragma once

#include "BookingModuleFixture.h"

#include "vcl/Registration.h"

// The seeded booking with the booking screens registered as the program registers them, and a
// security manager that lets every secured button act.
class BookingScreensTest : public BookingModuleTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    static void SetBool(const char* AKey, bool AValue);
    // The text of the last message shown, empty when none.
    QString LastMessage() const;
    // B1's billing schedule S1 with three events: E1 billed by invoice #B1, E2 by credit note
    // #B2, E3 not yet accepted and without a bill.
    void SeedBillingEvents();

    // What the fixture and its tests register, removed again in TearDown.
    TRegistrationList m_registrations;
};
