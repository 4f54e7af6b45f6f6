#pragma once

#include <QString>

class TDataSet;

// Where the multi-select dialogs read their rows: the global lookup tables, registered by
// the composition root. Each answer may be nullptr (nothing to list).
class ICriteriaLookups
{
public:
    virtual ~ICriteriaLookups();
    // The sites managed from ASiteID: fields "Site Name" and "MANAGED_SITE_ID".
    virtual TDataSet* ManagedSites(const QString& ASiteID) = 0;
    // Every site: fields "Site Name" and "Site ID".
    virtual TDataSet* Sites() = 0;
    // Vehicle groups, without the archived ones when asked: fields "Group" and "DESCRIPTION".
    virtual TDataSet* Groups(bool AHideArchived) = 0;
    // Rates: field "Rate".
    virtual TDataSet* Rates() = 0;
};

// The lookups in force, nullptr until one is set; the caller keeps ownership.
ICriteriaLookups* CriteriaLookups();
void SetCriteriaLookups(ICriteriaLookups* ALookups);

// The lookups of the program: the tables of the global lookup cache (nothing while the
// cache does not exist).
class TGlobalCCCriteriaLookups : public ICriteriaLookups
{
public:
    // The cache's managed-sites query, opened for ASiteID.
    TDataSet* ManagedSites(const QString& ASiteID) override;
    TDataSet* Sites() override;
    TDataSet* Groups(bool AHideArchived) override;
    TDataSet* Rates() override;
};
