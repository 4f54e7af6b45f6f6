#pragma once

#include "ClientServerTest.h"

#include <QString>

#include <memory>

class TGraceDayConfiguration;

// A logged-on client of an in-process server on a fresh SQLite database, with the test
// security manager (and so an error-controller class) in force.
class GraceDayServerTest : public ClientServerTest
{
protected:
    // Stores a configuration row as given, past the business object's string writing.
    static void StoreConfiguration(const QString& AKey, const QString& AName, int AType, const QString& AString);
    static void StoreSpecialDate(const QString& AKey, TDateTime ADate, const QString& ACategory);
    static void StoreAssignment(const QString& AConfigurationKey, const QString& AClientNo);
    // Every configuration, loaded and positioned on the key (when given).
    static std::unique_ptr<TGraceDayConfiguration> LoadAll(const QString& AKey = QString());
};

using GraceDayBackendTest = ClientServerBackendTest<GraceDayServerTest>;
