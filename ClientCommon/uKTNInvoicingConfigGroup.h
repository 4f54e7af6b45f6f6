#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The connection of the broker network's invoicing database; registered only, all on the
// server, so its password never lies in an ini file.
class TKTNInvoicingConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    const TConfigKeys m_registeredOnly{
        this,
        QuorvelDBSettings(),
        {"KTN_INVOICING_ENABLED", "KTN_INVOICING_DBHOST", "KTN_INVOICING_DBPORT", "KTN_INVOICING_DBNAME",
         "KTN_INVOICING_DBUSERNAME", "KTN_INVOICING_DBPASSWORD", "KTN_INVOICING_DESCITEMID", "KTN_INVOICING_SOURCEID"}};
};
