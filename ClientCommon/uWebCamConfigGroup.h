#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The webcam driver of the installation; registered only.
class TWebCamConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("AppSvr"); }

private:
    const TConfigKeys m_registeredOnly{this, QuorvelIniSettings(), {"WebCamDriver"}};
};
