#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <QStringList>

VCL_DECLARE_EXCEPTION(EDaySheet, EQuorvelBusinessObject)

// A cursor over day sheets ("Banking Header"), keyed by the sheet reference, with its three
// posted flags.
class TDaySheet : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("Banking Sheet Ref"); }

    // EDaySheet "Unable to load DaySheet: %s" for any failure.
    void LoadUnpostedDaySheets();
    // Only the sheets of the sites in the list ('A','B'); a text that is not such a list raises.
    void LoadUnpostedDaySheetsForSites(const QString& ASiteList);

    bool GetAccCustInvsPosted() { return GetFieldAsBoolean(QStringLiteral("Acc Cust Invs Posted")); }
    void SetAccCustInvsPosted(bool AValue) { SetFlag("Acc Cust Invs Posted", AValue); }
    bool GetCashCustInvsPosted() { return GetFieldAsBoolean(QStringLiteral("Cash Cust Invs Posted")); }
    void SetCashCustInvsPosted(bool AValue) { SetFlag("Cash Cust Invs Posted", AValue); }
    bool GetPaymentsPosted() { return GetFieldAsBoolean(QStringLiteral("PAYMENTS_POSTED")); }
    void SetPaymentsPosted(bool AValue) { SetFlag("PAYMENTS_POSTED", AValue); }

protected:
    virtual QString LoadQueryName() const { return QStringLiteral("TDaySheet.LoadUnpostedDaySheets"); }

private:
    void Load(const QString& ACondition);
    void SetFlag(const char* AName, bool AValue) { SetFieldValue(QString::fromLatin1(AName), AValue ? -1 : 0); }
};

// The day sheets as the accounts export reads them, with the export file each was written to.
class TSunAccountDaySheet : public TDaySheet
{
    Q_OBJECT
public:
    using TDaySheet::TDaySheet;

    void SetExportFileName(const QString& AValue) { SetFieldAsString(QStringLiteral("EXPORT_FILE_NAME"), AValue); }

protected:
    QString LoadQueryName() const override { return QStringLiteral("TSunAccountDaySheet.LoadUnpostedDaySheets"); }
};

// The factory of the day sheet objects, which the caller frees.
class TDaySheetManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TDaySheetManager(TComponent* AOwner = nullptr);

    static TDaySheetManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return NewDaySheet(); }

    static TDaySheet* NewDaySheet() { return new TDaySheet(); }
    static TSunAccountDaySheet* NewSunAccountDaySheet() { return new TSunAccountDaySheet(); }

    // The sites of a list written as 'A','B' (quotes doubled inside); raises EDaySheet for any
    // other text, so nothing typed reaches the SQL unquoted.
    static QStringList ParseSiteList(const QString& ASiteList);
    // AColumn IN ('A','B'), each site quoted again; empty for "All" or an empty list.
    static QString SiteCondition(const QString& AColumn, const QString& ASiteList);
};
