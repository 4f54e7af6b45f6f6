/*
 * Keeps the one instance of the report manager: the constructor records itself or throws when one
 * exists, and the destructor clears the record so another can be created.
 */
#include "Source/reports/uEMailedReports.h"

namespace {
TEmailedCSVReportManager* instance = nullptr;
}

TEmailedCSVReportManager::TEmailedCSVReportManager()
{
    if (instance)
        throw EEmailedCSVReportManager(QStringLiteral("Singleton voilation for TEmailedCSVReportManager"));
    instance = this;
}

TEmailedCSVReportManager::~TEmailedCSVReportManager()
{
    if (instance == this)
        instance = nullptr;
}

TEmailedCSVReportManager* TEmailedCSVReportManager::Instance()
{
    return instance;
}

void TEmailedCSVReportManager::FreeInstance()
{
    delete instance;
}
