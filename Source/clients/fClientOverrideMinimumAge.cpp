/*
 * Modal dialog that sets a booking's minimum age beside the client's age and lets a user override
 * the limit. Execute runs the form and turns its modal result into a bool. The button leads to
 * Override, which prompts for a user, writes the audit entry and only then closes with mrOk. The
 * age text is worked out once, in the constructor, so the label and the audit entry agree.
 */
#include "fClientOverrideMinimumAge.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uUser.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uDateFuncs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClientOverrideMinimumAge::TfrmClientOverrideMinimumAge(const QString& ABookingRef, const QString& AClientNo,
                                                           TDateTime ADateOfBirth, int AMinimumAge, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_bookingRef(ABookingRef),
      m_clientNo(AClientNo),
      m_minimumAge(AMinimumAge),
      m_ageText(TDateFuncs::GetAgeText(ADateOfBirth))
{
    setObjectName(QStringLiteral("frmClientOverrideMinimumAge"));
    SetCaption(QStringLiteral("Client Override Minimum Age"));
    lblMinimumAge = new QLabel(QString::number(AMinimumAge), this);
    lblMinimumAge->setObjectName(QStringLiteral("lblMinimumAge"));
    lblClientAge = new QLabel(m_ageText, this);
    lblClientAge->setObjectName(QStringLiteral("lblClientAge"));
    btnOverride = new QPushButton(QStringLiteral("Override"), this);
    btnOverride->setObjectName(QStringLiteral("btnOverride"));
    // The booking configuration decides whether overriding is allowed; when it is not, the dialog
    // still shows both ages but the button is greyed.
    btnOverride->setEnabled(QuorvelConfigManager()->BookingConfigGroup()->GetBookingAllowMinAgeOverride());
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOverride, &QPushButton::clicked, this, &TfrmClientOverrideMinimumAge::Override);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Minimum Age for this Booking"), lblMinimumAge);
    fields->addRow(QStringLiteral("Age of Client"), lblClientAge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOverride);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

bool TfrmClientOverrideMinimumAge::Execute(const QString& ABookingRef, const QString& AClientNo, TDateTime ADateOfBirth,
                                           int AMinimumAge)
{
    TfrmClientOverrideMinimumAge form(ABookingRef, AClientNo, ADateOfBirth, AMinimumAge);
    // Override is what sets mrOk, so Cancel, or any result other than mrOk, returns false.
    return form.ShowModal() == mrOk;
}

void TfrmClientOverrideMinimumAge::Override()
{
    // Override is public and can be called without a click, so the configuration switch is checked
    // here as well.
    if (!btnOverride->isEnabled())
        return;
    TdmSecurity* security = GetSecurity();
    if (!security)
        throw Exception(QStringLiteral("User not authorised"));
    TIntf<IUser> user = security->PromptForUser(QString());
    // The audit is written before the modal result is set: if this call throws, the form does not
    // report an accepted override.
    security->WriteAudit(user, objectName() + u'.' + btnOverride->objectName(),
                         QuorvelApplication()->GetCurrentSiteID(), QStringLiteral("Override Minimum Age"), m_bookingRef,
                         QStringLiteral("Client No ") + m_clientNo + QStringLiteral("\r\nMin Age : ")
                             + QString::number(m_minimumAge) + QStringLiteral("\r\nClient's Age : ") + m_ageText,
                         0, QString(), QString());
    SetModalResult(mrOk);
}
