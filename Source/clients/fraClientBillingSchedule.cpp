/*
 * Puts a client's schedule configuration and billing configuration on one page and saves them
 * together. Loading passes the client number and pairs of configuration objects from the client
 * module to the two inner frames, and remembers the module. Save relies on that module, so at
 * least one of the load methods has to run first. The inner frames track their own changes and do
 * the actual writing, while this class decides whether to ask the user and in which order they
 * save.
 */
#include "Source/clients/fraClientBillingSchedule.h"

#include "Source/billing/fraBillingConfiguration.h"
#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/clients/UdmClient.h"
#include "ui/Dialogs.h"

#include <QVBoxLayout>

TframeClientBillingSchedule::TframeClientBillingSchedule(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frameClientBillingSchedule"));
    frameScheduleConfiguration = new TframeScheduleConfiguration(this);
    frameBillingConfiguration = new TframeBillingConfiguration(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameScheduleConfiguration);
    layout->addWidget(frameBillingConfiguration);
    layout->addStretch(1);
}

void TframeClientBillingSchedule::LoadForClient(TdmClient* AClients, const QString& AClientNo)
{
    LoadScheduleForClient(AClients, AClientNo);
    LoadBillingForClient(AClients, AClientNo);
}

void TframeClientBillingSchedule::LoadScheduleForClient(TdmClient* AClients, const QString& AClientNo)
{
    // Either load method sets the module, so Loaded() turns true after the first one, even if the
    // other frame has not been filled yet.
    m_clients = AClients;
    // The item and schedule type are set before the load call, so the frame already knows whose
    // configuration it is working on when the objects arrive.
    frameScheduleConfiguration->RelatedItemID = AClientNo;
    frameScheduleConfiguration->RelatedItemType = QStringLiteral("CLIENT");
    frameScheduleConfiguration->ScheduleType = QStringLiteral("BILLING");
    frameScheduleConfiguration->LoadScheduleConfiguration(
        qobject_cast<TScheduleConfiguration*>(AClients->ScheduleConfiguration1()),
        qobject_cast<TScheduleConfiguration*>(AClients->ScheduleConfiguration2()), true, true, true, false);
}

void TframeClientBillingSchedule::LoadBillingForClient(TdmClient* AClients, const QString& AClientNo)
{
    m_clients = AClients;
    frameBillingConfiguration->RelatedItemID = AClientNo;
    frameBillingConfiguration->RelatedItemType = QStringLiteral("CLIENT");
    frameBillingConfiguration->LoadBillingConfiguration(
        qobject_cast<TBillingConfiguration*>(AClients->BillingConfiguration1()),
        qobject_cast<TBillingConfiguration*>(AClients->BillingConfiguration2()));
}

bool TframeClientBillingSchedule::Save(TResolveBatch* ABatch)
{
    // False here means that nothing was loaded, whereas an unchanged page returns true below. A
    // caller can therefore treat false as "not saved" and carry on when there was simply nothing
    // to do.
    if (!m_clients)
        return false;
    if (!frameScheduleConfiguration->IsModified() && !frameBillingConfiguration->IsModified())
        return true;
    // An empty first configuration means the client has no schedule of its own yet, so no existing
    // booking schedule is being amended and the question is skipped. Answering No returns before
    // either frame writes anything.
    if (!m_clients->ScheduleConfiguration1()->IsEmpty()
        && MessageDlg(
               QStringLiteral(
                   "Billing schedule configuration has been modified. Amending this billing schedule will affect all "
                   "bookings that use it. Would you like to save changes to billing schedule?"),
               mtConfirmation, mbYesNo)
               != mrYes)
        return false;
    // Both frames get the same batch, so their rows go into the caller's save together when one is
    // passed.
    frameScheduleConfiguration->SaveScheduleConfiguration(false, ABatch);
    return frameBillingConfiguration->SaveBillingConfiguration(ABatch);
}
