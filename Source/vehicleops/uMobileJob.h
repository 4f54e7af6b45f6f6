#pragma once

#include "vcl/DateTime.h"

#include <QString>

#include <memory>

class TkbmMemTable;

// A list of the job types the portal offers an entity, in a local table of its own (never
// read from or written to the server): ID, JOB_TYPE, JOB_NAME, LOCATION_ID, ENTITY_ID,
// EXPECTED_DURATION_MINUTES, SECONDARY_ENTITY_ID, HAS_RA, ORDER, CUSTOM_JOB_TYPE, LINKED_ID,
// HAS_LINKED_JOB, GUEST_USER_ALLOWED.
class TMobileJob
{
public:
    TMobileJob();
    ~TMobileJob();
    TMobileJob(const TMobileJob&) = delete;
    TMobileJob& operator=(const TMobileJob&) = delete;

    TkbmMemTable* Table() const { return m_table.get(); }
    // Inserts a row with a new ID and leaves it in insert state.
    void Append();
    bool IsEmpty() const;
    // The row whose JOB_NAME is AName becomes current; false when there is none.
    bool LocateJobName(const QString& AName);

private:
    std::unique_ptr<TkbmMemTable> m_table;
};

// One job to create.
struct TCreateJobRequest
{
    TCreateJobRequest() = default;
    TCreateJobRequest(const QString& AJobName, const QString& AEntityId, const QString& ASchemeId,
                      const QString& ASecondaryEntityId, const QString& AJobType, const QString& ALocationId,
                      const QString& AAssignedUserId, TDateTime ADue, int AExpectedDurationMinutes,
                      const QString& ACustomJobType);
    // A filled-in address gives the job to a guest: the assignee becomes "GUEST".
    void AssignToGuestUser(const QString& AEmail);

    QString JobName, EntityId, SchemeId, SecondaryEntityId, JobType, LocationId, AssignedUserId;
    TDateTime Due; // 0: none
    int ExpectedDurationMinutes = 0;
    QString CustomJobType, AssignedEmailAddress;
};

struct TMobileJobCreateResult
{
    bool Success = false; // the portal answered 200
    QString Reply;
};
