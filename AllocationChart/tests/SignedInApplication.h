#pragma once

#include "Common/uQuorvelApplication.h"

// The application of the chart tests: signed in at site "HQ".
class TSignedInApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSignedInApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetCurrentSiteID() const override { return QStringLiteral("HQ"); }
};
