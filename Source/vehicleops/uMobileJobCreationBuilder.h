#pragma once

#include "Source/vehicleops/uWEXMobile.h"
#include "vcl/DateTime.h"

#include <QString>

#include <functional>
#include <memory>

class TkbmMemTable;

// The one road by which the client creates mobile jobs: the portal's job types of an entity at
// a stage, the "Create Mobile Job" window over them, and whether the chosen job brings a
// rental agreement to the device.
class TMobileJobCreationBuilder
{
public:
    TMobileJobCreationBuilder(TWEXMobile::TMobileEntityType AType, const QString& AEntityId, const QString& ASchemeId);
    ~TMobileJobCreationBuilder();

    void SetStage(const QString& AStage) { m_stage = AStage; }
    // 0: the window proposes the next half hour.
    void SetDue(TDateTime ADue) { m_due = ADue; }
    // Runs with the payload when the user confirms, before the job is sent.
    void SetBeforeCreate(std::function<void(const QString&)> AStep, const QString& APayload)
    {
        m_beforeCreate = std::move(AStep);
        m_payload = APayload;
    }
    // Someone who may receive the job as a guest.
    void AddContact(const QString& AName, const QString& AEmail);

    // True when a job was created; "There are no mobile jobs available" when the portal offers none.
    bool Execute();
    bool HasRentalAgreement() const { return m_hasRentalAgreement; }

    static bool CreateMobileJob(TWEXMobile::TMobileEntityType AType, const QString& AEntityId, const QString& ASchemeId,
                                TDateTime ADue);

private:
    TWEXMobile::TMobileEntityType m_type;
    QString m_entityId, m_schemeId, m_stage, m_payload;
    TDateTime m_due;
    std::function<void(const QString&)> m_beforeCreate;
    std::unique_ptr<TkbmMemTable> m_contacts;
    bool m_hasRentalAgreement = false;
};
