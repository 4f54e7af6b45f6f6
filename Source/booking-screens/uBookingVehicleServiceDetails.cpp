/*
 * Builds and fills a read-only modal dialog that says whether a booking clashes with the vehicle's
 * exit limits or with its service, MOT and inspection dates. The constructor lays the sections out
 * once; ShowDetails then fills them and runs the dialog. The exit and services sections each pair
 * a label with a memo, and filling them shows one of the pair and hides the other, depending on
 * whether the text is empty.
 */
#include "Source/booking-screens/uBookingVehicleServiceDetails.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// The cast gives null when the owner is not a booking module; Fill then leaves the security
// reference and topic as they are.
TBookingVehicleServiceDetails::TBookingVehicleServiceDetails(TComponent* AOwner, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_booking(qobject_cast<TCSBOOKING*>(AOwner))
{
    setObjectName(QStringLiteral("BookingVehicleServiceDetails"));
    SetCaption(QStringLiteral("Vehicle Service & Exit Details"));
    auto* outer = new QVBoxLayout(this);
    // Adds one titled group to the outer layout and returns the group's own layout so that more
    // widgets can go under the label. AMemo points to the member to fill; null makes a section
    // without a memo.
    const auto section = [&](const QString& ATitle, QLabel*& ALabel, QPlainTextEdit** AMemo) {
        auto* group = new QGroupBox(ATitle, this);
        auto* layout = new QVBoxLayout(group);
        ALabel = new QLabel(group);
        ALabel->setWordWrap(true);
        layout->addWidget(ALabel);
        if (AMemo) {
            *AMemo = new QPlainTextEdit(group);
            (*AMemo)->setReadOnly(true);
            layout->addWidget(*AMemo);
        }
        outer->addWidget(group);
        return layout;
    };
    section(QStringLiteral("Vehicle Exit Details"), lblExit, &mmExit);
    section(QStringLiteral("Vehicle Services, MOTs, Tax && Inspections"), lblServices, &mmServices);
    QVBoxLayout* future = section(QStringLiteral("Disassociate Future Bookings"), lblFutureBookings, nullptr);
    lblFutureBookings->setText(
        QStringLiteral("There is no need to disassociate future bookings as the Pickup & Return Sites are the same."));
    future->addWidget(new QListWidget(this));
    auto* conflicting = new QCheckBox(QStringLiteral("Conflicting Bookings"), this);
    conflicting->setEnabled(false);
    future->addWidget(conflicting);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    TQuorvelButton* ok = BookingScreenControls::NewButton(this, "btnOK", QStringLiteral("OK"));
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    // ShowModal ends with this result, which ShowDetails passes on to its caller.
    connect(ok, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
}

void TBookingVehicleServiceDetails::Fill(const QString& AExitText, const QString& AServiceText)
{
    if (m_booking) {
        SecurityData()->Reference = m_booking->GetBookingNo();
        SecurityData()->Topic = QStringLiteral("Booking");
    }
    lblExit->setText(AExitText.isEmpty()
                         ? QStringLiteral("This booking does not conflict with Vehicle Exit Dates or Distance")
                         : QString());
    lblExit->setVisible(AExitText.isEmpty());
    mmExit->setPlainText(AExitText);
    mmExit->setVisible(!AExitText.isEmpty());
    QStringList services;
    // Items are separated by commas and empty parts are dropped: "MOT 1 May,, Tax 3 June" becomes
    // two trimmed lines.
    for (const QString& item : AServiceText.split(u',', Qt::SkipEmptyParts))
        services << item.trimmed();
    lblServices->setText(AServiceText.isEmpty() ? QStringLiteral(
                             "This booking does not conflict with Vehicle Service, MOT or Inspection Dates")
                                                : QString());
    lblServices->setVisible(AServiceText.isEmpty());
    mmServices->setPlainText(services.join(u'\n'));
    mmServices->setVisible(!AServiceText.isEmpty());
}

int TBookingVehicleServiceDetails::ShowDetails(const QString& AExitText, const QString& AServiceText)
{
    Fill(AExitText, AServiceText);
    return ShowModal();
}
