#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QListWidget;
class QRadioButton;
class TQuorvelButton;
class TdmExtensions;

// "Extension Report": the extension list's reports by account, by site or as fax sheets, for
// all entries or the one picked, and its spreadsheet.
class TfrmExtensionReport : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmExtensionReport(TdmExtensions* AOwner, QWidget* AParent = nullptr);
    ~TfrmExtensionReport() override;

    enum TReportType { rtByAccount, rtBySite, rtFaxSheet };
    TReportType ReportType() const;
    bool Single() const;
    // By Site: each distinct return site of the list; otherwise each distinct client as its
    // number, a comma, a blank and its name.
    void FillSelector();
    void RunReport();
    void Spreadsheet();

    QRadioButton *rbByAccount, *rbBySite, *rbFaxSheet, *rbAll, *rbSingle;
    QListWidget* lbSelector;
    TQuorvelButton *pbRunReport, *pbSpreadsheet, *pbClose;

private:
    void UpdateSelector();
    // The client number of a selector entry ("#C1, NAME").
    static QString ClientOf(const QString& AEntry);
    void FilterBy(const QString& AField, const QString& AValue);
    void ClearFilter();

    TdmExtensions* m_owner;
};
