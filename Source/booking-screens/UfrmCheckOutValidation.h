#pragma once

#include "Source/security/UfrmToolBarForm.h"

class QAction;
class QPlainTextEdit;
class TCSBOOKING;

// "Checkout Validation" of a booking in CHECKING OUT: send the user to the pending mobile job,
// or finish the check-out by hand (ON HIRE, or back to BOOKING). Every action closes with
// Abort; the close box leaves the result empty, so the check-out starts again from its checks.
class TfrmCheckOutValidation : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmCheckOutValidation(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    static int ShowForBooking(TCSBOOKING* ABooking);
    // Asks the portal for the booking's current jobs and sets the actions and the text; raises
    // when the portal cannot count them.
    void Prepare();

    QAction *acCancel, *acBackToBooking, *acSetToOnHire, *acViewMobileJob;
    QPlainTextEdit* mmMessage;

    static const QString MobileJobPendingText;
    static const QString ManualText;

private:
    // Runs one command; Abort unless it raised (the message is shown and the window stays).
    void Run(const std::function<void()>& ACommand);
    bool HasCurrentJobs() const;

    TCSBOOKING* m_booking;
};
