#pragma once

#include "Common/uQuorvelApplication.h"

// The application of the vehicle operation tests: numbered keys for new rows.
class TVehicleOpsTestApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TVehicleOpsTestApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetNextID(const QString& ADefaultPrefix) override { return ADefaultPrefix + QString::number(++s_next); }
    static inline int s_next = 0;
};
