/*
 * Holds mobile job types in a local memory table and carries the details of a job to be created.
 * The table is defined and opened by the constructor, so rows can be appended at once; the caller
 * fills the fields after Append and posts the row through Table().
 */
#include "Source/vehicleops/uMobileJob.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QUuid>

TMobileJob::TMobileJob() : m_table(std::make_unique<TkbmMemTable>())
{
    // The columns have to be defined before Open, which creates the fields from them.
    TFieldDefs& defs = m_table->FieldDefs();
    for (const char* name : {"ID", "JOB_TYPE", "JOB_NAME", "LOCATION_ID", "ENTITY_ID"})
        defs.Add(QString::fromLatin1(name), ftString, 255);
    defs.Add(QStringLiteral("EXPECTED_DURATION_MINUTES"), ftInteger);
    defs.Add(QStringLiteral("SECONDARY_ENTITY_ID"), ftString, 255);
    defs.Add(QStringLiteral("HAS_RA"), ftBoolean);
    defs.Add(QStringLiteral("ORDER"), ftSmallint);
    defs.Add(QStringLiteral("CUSTOM_JOB_TYPE"), ftString, 255);
    defs.Add(QStringLiteral("LINKED_ID"), ftString, 255);
    defs.Add(QStringLiteral("HAS_LINKED_JOB"), ftBoolean);
    defs.Add(QStringLiteral("GUEST_USER_ALLOWED"), ftBoolean);
    m_table->Open();
}

TMobileJob::~TMobileJob() = default;

void TMobileJob::Append()
{
    m_table->Append();
    // The ID is made here and not by the portal, so a linked job's row can point to its parent
    // through LINKED_ID.
    m_table->FieldByName(QStringLiteral("ID"))
        ->SetAsString(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
}

bool TMobileJob::IsEmpty() const
{
    // A closed table counts as empty, which also keeps LocateJobName from searching one.
    return !m_table->Active() || m_table->IsEmpty();
}

bool TMobileJob::LocateJobName(const QString& AName)
{
    return !IsEmpty() && m_table->Locate(QStringLiteral("JOB_NAME"), AName);
}

TCreateJobRequest::TCreateJobRequest(const QString& AJobName, const QString& AEntityId, const QString& ASchemeId,
                                     const QString& ASecondaryEntityId, const QString& AJobType,
                                     const QString& ALocationId, const QString& AAssignedUserId, TDateTime ADue,
                                     int AExpectedDurationMinutes, const QString& ACustomJobType)
    : JobName(AJobName),
      EntityId(AEntityId),
      SchemeId(ASchemeId),
      SecondaryEntityId(ASecondaryEntityId),
      JobType(AJobType),
      LocationId(ALocationId),
      AssignedUserId(AAssignedUserId),
      Due(ADue),
      ExpectedDurationMinutes(AExpectedDurationMinutes),
      CustomJobType(ACustomJobType)
{}

void TCreateJobRequest::AssignToGuestUser(const QString& AEmail)
{
    if (AEmail.isEmpty())
        return;
    // The guest replaces a user chosen earlier, while an empty address leaves that choice alone.
    AssignedEmailAddress = AEmail;
    AssignedUserId = QStringLiteral("GUEST");
}
