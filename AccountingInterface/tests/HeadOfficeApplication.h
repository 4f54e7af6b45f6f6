#pragma once

#include "Common/uQuorvelApplication.h"

// The application of a user logged on at the head office.
class THeadOfficeApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit THeadOfficeApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetCurrentSiteID() const override { return QStringLiteral("HQ"); }
};
