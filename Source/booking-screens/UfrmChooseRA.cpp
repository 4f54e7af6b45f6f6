/*
 * Offers a column of buttons that each record a document choice and end the modal run. Every
 * choosing button is made by one local helper that pairs it with a small setter for the Choice
 * structure. ChooseBookingDocuments runs the form and copies Choice out before the form is
 * destroyed.
 */
#include "Source/booking-screens/UfrmChooseRA.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/Dialogs.h"

#include <QVBoxLayout>

using namespace BookingScreenControls;

TfrmChooseRA::TfrmChooseRA(bool AHasRentalNo, QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmChooseRA"));
    SetCaption(QStringLiteral("Choose"));
    auto* layout = new QVBoxLayout(this);
    const auto button = [&](const char* AName, const QString& ACaption,
                            std::function<void(IBookingScreens::TBookingDocumentChoice&)> ASet) {
        TQuorvelButton* b = NewButton(this, AName, ACaption);
        layout->addWidget(b);
        // The click handler keeps its own copy of the setter, because it runs long after the
        // constructor's locals are gone. The choice is recorded before the modal result ends the
        // form.
        connect(b, &TQuorvelButton::Click, this, [this, ASet = std::move(ASet)] {
            ASet(Choice);
            SetModalResult(mrOk);
        });
        return b;
    };
    using TChoice = IBookingScreens::TBookingDocumentChoice;
    btnRentalAgreement =
        button("btnRentalAgreement", QStringLiteral("Rental Agreement"), [](TChoice& C) { C.RentalAgreement = true; });
    btnAdditionalDriverForm = button("btnAdditionalDriverForm", QStringLiteral("Additional Driver Form"),
                                     [](TChoice& C) { C.AdditionalDriverForm = true; });
    btnChangeoversExtensions = button("btnChangeoversExtensions", QStringLiteral("Changeovers/Extensions"),
                                      [](TChoice& C) { C.ChangeoversExtensions = true; });
    btnQuote = button("btnQuote", QStringLiteral("Quote"), [](TChoice& C) { C.Quote = true; });
    // The green card has no button of its own, so this is the one way to choose it here. Quote,
    // payments, check sheet and number generation stay out and must be picked singly.
    btnAll = button("btnAll", QStringLiteral("All"), [](TChoice& C) {
        C.RentalAgreement = C.AdditionalDriverForm = C.ChangeoversExtensions = C.GreenCard = true;
    });
    btnBookingPayments =
        button("btnBookingPayments", QStringLiteral("Booking Payments"), [](TChoice& C) { C.BookingPayments = true; });
    btnPrintCheckSheet =
        button("btnPrintCheckSheet", QStringLiteral("Print Check Sheet"), [](TChoice& C) { C.CheckSheet = true; });
    btnGenerateRANo =
        button("btnGenerateRANo", QStringLiteral("Generate RA No"), [](TChoice& C) { C.GenerateRANo = true; });
    btnGenerateRANo->setEnabled(!AHasRentalNo);
    if (AHasRentalNo)
        btnGenerateRANo->setToolTip(QStringLiteral("The booking already has a rental agreement number"));
    btnClose = NewButton(this, "btnClose", QStringLiteral("Close"));
    layout->addWidget(btnClose);
    // Closing touches no flag, so Choice keeps the state it had when the form opened.
    connect(btnClose, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    btnRentalAgreement->setDefault(true);
    resize(240, 330);
}

bool ChooseBookingDocuments(TCSBOOKING* ABooking, bool AHasRentalNo, IBookingScreens::TBookingDocumentChoice& AChoice)
{
    TfrmChooseRA form(AHasRentalNo);
    // A booking is optional: without one the form still opens, but its security data carries no
    // booking number.
    if (ABooking) {
        form.SecurityData()->Reference = ABooking->GetBookingNo();
        form.SecurityData()->TopicId = ABooking->GetBookingNo();
    }
    DialogPresenter().ShowModalForm(form);
    // The modal result is ignored and the flags alone decide the answer. AChoice is overwritten
    // even when nothing was picked, so earlier values in it do not survive the call.
    AChoice = form.Choice;
    return AChoice.Any();
}
