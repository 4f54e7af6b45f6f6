/*
 * Shows a fixed bold warning with a single OK button, which closes the window with mrOk.
 */
#include "Source/booking-screens/ufrmOperatorLicenceWarning.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/controls/uQuorvelButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TfrmOperatorLicenceWarning::WarningText = QStringLiteral("This vehicle requires an operators licence");

TfrmOperatorLicenceWarning::TfrmOperatorLicenceWarning(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmOperatorLicenceWarning"));
    SetCaption(QStringLiteral("Operators Licence"));
    lblWarning = new QLabel(WarningText, this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    // The label's font cannot be changed in place, so a copy is made bold and set back; family and
    // size stay as the label had them.
    QFont bold = lblWarning->font();
    bold.setBold(true);
    lblWarning->setFont(bold);
    lblWarning->setAlignment(Qt::AlignCenter);
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout();
    // Equal stretches on both sides keep the button centred when the window is widened.
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWarning, 1);
    layout->addLayout(buttons);
    connect(btnOK, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    resize(340, 120);
}
