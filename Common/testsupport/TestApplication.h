#pragma once

#include "Common/uQuorvelApplication.h"

#include <QString>

#include <optional>

struct QMetaObject;

// The application class of the tests. What the fixture sets before the application is made
// holds for it; what it leaves unset is the program's own.
class TTestApplication : public TQuorvelApplication
{
    Q_OBJECT
public:
    struct TSetup
    {
        // The site it is signed in at.
        std::optional<QString> SiteID;
        // Set: new keys are the caller's prefix, this text and the next number of the counter.
        std::optional<QString> KeyInfix;
    };

    // Keeps ASetup for the applications made from now on and returns the class to register.
    static const QMetaObject* Class(const TSetup& ASetup);

    Q_INVOKABLE explicit TTestApplication(TComponent* AOwner = nullptr);

    QString GetCurrentSiteID() const override;
    QString GetNextID(const QString& ADefaultPrefix) override;

    // The last number drawn for a key, one counter for the process; tests name keys by it.
    static inline int s_next = 0;

private:
    static inline TSetup s_setup;
    TSetup m_setup;
};
