#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/DateTime.h"

#include <functional>

class TDataSet;
class TkbmMemTable;
class TMWClientQuery;
struct TReportInputs;

// The management reports: the rental agreement register and its site summary, built on the
// client from the register's base statement and shown through the program's Rave layouts
// "RA_register.rav" and "RA_registerSiteSum.rav" over dscRA_Register.
class TdmMngReports : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmMngReports(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmMngReports() override;

    // The selection of both reports, as the window passes it.
    struct TSelection
    {
        QString Site = QStringLiteral("All"), AgreementStatus = QStringLiteral("All"),
                InsuranceType = QStringLiteral("All"), ClientType = QStringLiteral("All"),
                AccountNumber = QStringLiteral("All"), ClientID = QStringLiteral("All");
        TDateTime From, To;
        bool IncludeEnquiries = false;
        QString Exclude;
    };

    // Shows "Management Reports" modally for this data module.
    void ShowReports();
    void RunRARegisterReport(const TSelection& ASelection);
    void RunRARegisterSiteSummaryReport(const TSelection& ASelection);

    // The register's statement for a selection: the base statement, a WHERE line, then one line
    // per condition joined by AND lines, and the order.
    static QString RegisterStatement(const QString& ABase, const TSelection& ASelection);
    // The days from one moment to another, to one decimal place, halves away from zero.
    static double HireDuration(TDateTime AFrom, TDateTime ATo);

    // How a layout is run (the shared Rave system by default). Replaceable (tests).
    using TOutput = std::function<void(const QString& AProjectFile, const TReportInputs& AInputs)>;
    TOutput Output;

    TMWClientQuery *qryBaseRA_Register, *qryRA_Register, *qryBookVehicles;
    TkbmMemTable* memBookVehicles;

private:
    void BuildBookVehicles();
    void OpenRegister(const TSelection& ASelection);
    void CalcRegisterFields(TDataSet* ADataSet);
    void RunProject(const QString& AProjectFile, const TSelection& ASelection);

    // The period of the last run, whole days.
    TDateTime m_from, m_to;
};
