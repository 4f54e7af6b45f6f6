/*
 * Joins two sources: the note subject is a read-only database setting with its own default, while
 * the Get methods declared here go through a helper that the group owns.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include <memory>

// Declared only, which spares users of this header the helper's own header.
class TClientConfigServiceHelper;

// The e-mail defaults of the client; three of them the server gives on each read.
class TEmailClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    explicit TEmailClientConfigGroup(TqmConfigManager* AManager);
    ~TEmailClientConfigGroup() override;

    QString GetSectionName() override { return QStringLiteral("ClientEMail"); }

    QM_SETTING_R(QString, NoteDefaultSubject, "NOTE_DEFAULT_SUBJECT", QuorvelDBSettings, "Note from Quorvel")
    bool GetEmailBCCRentalCompany();
    QString GetEmailDefaultFromEmailAddress();
    QString GetEmailWebBookingsFromEmailAddress();

private:
    // The group keeps ownership; the pointer is valid as long as the group lives.
    TClientConfigServiceHelper* ServiceHelper();

    std::unique_ptr<TClientConfigServiceHelper> m_serviceHelper;
};
