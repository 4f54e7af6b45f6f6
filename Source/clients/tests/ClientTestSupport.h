#pragma once

#include "Common/uQuorvelApplication.h"
#include "Source/clients/IClientWindowFactory.h"
#include "ui/Forms.h"

// The application of the tests: signed in at site "HQ", keys from a counter.
class TClientTestApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TClientTestApplication(TComponent* AOwner = nullptr) : TQuorvelApplication(AOwner) {}
    QString GetCurrentSiteID() const override { return QStringLiteral("HQ"); }
    QString GetNextID(const QString& ADefaultPrefix) override { return ADefaultPrefix + QStringLiteral("K%1").arg(++s_next); }
    static inline int s_next = 0;
};

// The client windows of later screens: plain forms named by their class, answered by the presenter.
class TTestClientWindows : public IClientWindowFactory
{
public:
    TForm* CreateClientWindow(const QString& AClassName, TdmClient*, const QVariantMap& AArgs) override
    {
        LastArgs = AArgs;
        auto* form = new TForm();
        form->setObjectName(AClassName);
        return form;
    }
    QVariantMap LastArgs;
};
