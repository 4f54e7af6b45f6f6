/*
 * Builds a yes/no window around a read-only text. The derived class hands the constructor the
 * window's name, caption and default button, and the constructor fills in the default text;
 * FormShow swaps in MessageText when the window is shown. The answer comes back as the modal
 * result, mrYes or mrNo.
 */
#include "Source/booking-screens/uCreditLimitQuestion.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/controls/uQuorvelButton.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TfrmCreditLimitQuestion::DefaultText =
    QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to override?");

TfrmCreditLimitQuestion::TfrmCreditLimitQuestion(const char* AName, const QString& ACaption, bool AYesIsDefault,
                                                 QWidget* AParent)
    : TfrmBaseFormClass(AParent)
{
    setObjectName(QString::fromLatin1(AName));
    SetCaption(ACaption);
    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setReadOnly(true);
    memMessage->setPlainText(DefaultText);
    btnYes = NewButton(this, "btnYes", QStringLiteral("Yes"));
    btnNo = NewButton(this, "btnNo", QStringLiteral("No"));
    (AYesIsDefault ? btnYes : btnNo)->setDefault(true);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memMessage, 1);
    layout->addLayout(buttons);
    connect(btnYes, &TQuorvelButton::Click, this, [this] { SetModalResult(mrYes); });
    connect(btnNo, &TQuorvelButton::Click, this, [this] { SetModalResult(mrNo); });
    resize(380, 170);
}

void TfrmCreditLimitQuestion::FormShow()
{
    TfrmBaseFormClass::FormShow();
    // MessageText is read here because the opener can only set it after construction. An empty one
    // leaves the memo as it is, so a text from an earlier showing would stay.
    if (!MessageText.isEmpty())
        memMessage->setPlainText(MessageText);
}
