/*
 * Leads the user from an entity to a created mobile job: it asks the portal for the job types,
 * shows the creation window over them and keeps whether the job has a rental agreement. Stage, due
 * time, contacts and the step before creation must be set before Execute, which passes them on.
 */
#include "Source/vehicleops/uMobileJobCreationBuilder.h"

#include "Source/vehicleops/UfrmCreateMobileJob.h"
#include "Source/vehicleops/uMobileJob.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

TMobileJobCreationBuilder::TMobileJobCreationBuilder(TWEXMobile::TMobileEntityType AType, const QString& AEntityId,
                                                     const QString& ASchemeId)
    : m_type(AType), m_entityId(AEntityId), m_schemeId(ASchemeId)
{}

TMobileJobCreationBuilder::~TMobileJobCreationBuilder() = default;

void TMobileJobCreationBuilder::AddContact(const QString& AName, const QString& AEmail)
{
    // The table is made with the first contact; without one, the window is given a null pointer.
    if (!m_contacts) {
        m_contacts = std::make_unique<TkbmMemTable>();
        m_contacts->FieldDefs().Add(QStringLiteral("NAME"), ftString, 255);
        m_contacts->FieldDefs().Add(QStringLiteral("EMAIL"), ftString, 255);
        m_contacts->Open();
    }
    m_contacts->AppendRecord({AName, AEmail});
}

bool TMobileJobCreationBuilder::Execute()
{
    // Reset first, so that a run that ends early does not leave the answer of a previous one.
    m_hasRentalAgreement = false;
    // Both lists are declared before the window that points to them, and so outlive it.
    TMobileJob jobTypes;
    TMobileJob linkedJobs;
    // A failed request and an empty offer end in the same message.
    if (!TWEXMobile::GetInstance()->GetNewEntityJobs(m_entityId, m_type, m_stage, linkedJobs, jobTypes)
        || jobTypes.IsEmpty()) {
        MessageDlg(QStringLiteral("There are no mobile jobs available"), mtError, {mbOK});
        return false;
    }
    TfrmCreateMobileJob window(m_entityId, m_schemeId, &linkedJobs, &jobTypes);
    window.SetDue(m_due);
    window.SetBeforeCreate(m_beforeCreate, m_payload);
    window.SetContacts(m_contacts.get());
    QString reply;
    const bool created = window.ShowCreateJob(reply) == mrOk;
    m_hasRentalAgreement = created && window.HasRentalAgreement();
    return created;
}

bool TMobileJobCreationBuilder::CreateMobileJob(TWEXMobile::TMobileEntityType AType, const QString& AEntityId,
                                                const QString& ASchemeId, TDateTime ADue)
{
    TMobileJobCreationBuilder builder(AType, AEntityId, ASchemeId);
    builder.SetDue(ADue);
    return builder.Execute();
}
