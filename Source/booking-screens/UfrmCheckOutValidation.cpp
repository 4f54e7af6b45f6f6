/*
 * Shows a booking's check-out state as one read-only text and enables only the actions that fit
 * it. ShowForBooking builds the window, lets Prepare work out that state, then runs it modally and
 * hands back the modal result. Commands that can fail go through Run, which decides whether the
 * window closes. Prepare and the on-hire command share HasCurrentJobs, so both judge the booking
 * by the same rule.
 */
#include "Source/booking-screens/UfrmCheckOutValidation.h"

#include "Common/uQVExceptions.h"
#include "Source/booking-screens/ICheckOutMobileJobs.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Bars.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TfrmCheckOutValidation::MobileJobPendingText = QStringLiteral(
    "There is a mobile job that is due to Perform the Handover. Either wait for this job to complete or cancel the job "
    "and continue the Checkout manaually");
const QString TfrmCheckOutValidation::ManualText =
    QStringLiteral("You can move this booking to ON HIRE, back it up to BOOKING");

TfrmCheckOutValidation::TfrmCheckOutValidation(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmCheckOutValidation"));
    SetCaption(QStringLiteral("Checkout Validation"));
    // The button takes the action's name with its first two letters replaced, so "acCancel" gives
    // "btnCancel".
    const auto action = [this](const char* AName, const QString& ACaption) {
        QAction* a = NewAction(this, AName, ACaption);
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + QString::fromLatin1(AName).mid(2));
        return a;
    };
    acCancel = action("acCancel", QStringLiteral("Cancel"));
    acBackToBooking = action("acBackToBooking", QStringLiteral("Back to Booking"));
    acSetToOnHire = action("acSetToOnHire", QStringLiteral("Set to On Hire"));
    acViewMobileJob = action("acViewMobileJob", QStringLiteral("View Mobile Job"));
    mmMessage = new QPlainTextEdit(this);
    mmMessage->setObjectName(QStringLiteral("mmMessage"));
    mmMessage->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(mmMessage);
    resize(520, 200);

    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrAbort); });
    // Back from CHECKING OUT is one step: the booking, with its vehicle available again.
    connect(acBackToBooking, &QAction::triggered, this, [this] { Run([this] { m_booking->BackUpBooking(false); }); });
    // The jobs are counted again on the click because one may have appeared since Prepare enabled
    // the action. Raising inside Run keeps the booking as it is and the window open.
    connect(acSetToOnHire, &QAction::triggered, this, [this] {
        Run([this] {
            // A current mobile job puts the booking on hire itself, even while the service is off.
            if (HasCurrentJobs())
                throw EQVException(QStringLiteral(
                    "This booking has a current mobile job, which puts it ON HIRE: it cannot be set to On Hire here."));
            m_booking->SetOnHire();
        });
    });
    connect(acViewMobileJob, &QAction::triggered, this, [this] {
        Run([this] {
            // The job list is looked up at the moment of the click, and its absence is reported
            // through Run like any other failure.
            ICheckOutMobileJobs* jobs = TUIManagerRegistry::Find<ICheckOutMobileJobs>();
            if (!jobs)
                throw EQVException(QStringLiteral("The mobile job list is not available"));
            jobs->DisplayMobileJobList(m_booking->GetBookingNo());
        });
    });
}

// Without a registered mobile module the answer is false, so the booking is treated as having no
// jobs and both manual actions stay open.
bool TfrmCheckOutValidation::HasCurrentJobs() const
{
    IBookingMobileJobs* mobile = TUIManagerRegistry::Find<IBookingMobileJobs>();
    return mobile && mobile->HasCurrentJobs(m_booking->GetBookingNo(), QStringLiteral("BOOKING"), QString());
}

void TfrmCheckOutValidation::Prepare()
{
    // The two flags give three cases. With no jobs, both manual actions are enabled and the job
    // button is hidden. With jobs and the service available, only viewing the job or cancelling is
    // left. With jobs but the service off, going back to the booking is allowed while setting it
    // on hire is not.
    const bool hasJobs = HasCurrentJobs();
    const bool viewJob = hasJobs && m_booking->GetIsMobileAvailable();
    acViewMobileJob->setEnabled(viewJob);
    SetToolButtonVisible(ToolBar1, acViewMobileJob, viewJob);
    acBackToBooking->setEnabled(!viewJob);
    acSetToOnHire->setEnabled(!hasJobs);
    mmMessage->setPlainText(viewJob ? MobileJobPendingText : ManualText);
}

void TfrmCheckOutValidation::Run(const std::function<void()>& ACommand)
{
    if (ShowingFailure(ACommand))
        SetModalResult(mrAbort);
}

int TfrmCheckOutValidation::ShowForBooking(TCSBOOKING* ABooking)
{
    TfrmCheckOutValidation window(ABooking);
    // This must come before ShowModal, as the constructor leaves the text empty and every action
    // at its default. If it raises, the window never appears.
    window.Prepare();
    return window.ShowModal();
}
