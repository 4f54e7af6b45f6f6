/*
 * Builds a dialog of one message and one button, which closes it with mrOk and then runs the
 * callback given by the caller. The callback is kept until the click, so whatever it captures by
 * reference must live as long as the dialog.
 */
#include "Source/booking/UfrmBookingResolveError.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBookingResolveError::TfrmBookingResolveError(std::function<void()> AReload, QWidget* AParent)
    : TForm(AParent), m_reload(std::move(AReload))
{
    setObjectName(QStringLiteral("frmBookingResolveError"));
    SetCaption(QStringLiteral("Save Booking Error"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setText(QStringLiteral(
        "There is an error saving this booking, it has been changed by another user since you viewed it.\n"
        "Click below to reload the booking and reapply your changes"));
    btnReload = new QPushButton(QStringLiteral("Reload Booking"), this);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    connect(btnReload, &QPushButton::clicked, this, [this] {
        // Closed first: the reload may raise, and the dialog must not stay open over it.
        SetModalResult(mrOk);
        // Calling an empty std::function would throw, so a dialog built without a callback just
        // closes.
        if (m_reload)
            m_reload();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(btnReload);
}
