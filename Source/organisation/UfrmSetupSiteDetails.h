#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTimeEdit;
class TDataSet;
class TDataSource;
class TSiteOperatingHours;

// The current site's own row, its bank, company and accounting details, the e-mail texts and
// its opening hours per week day. The caller stores the site row after OK; the opening hours
// are stored here.
class TfrmSetupSiteDetails : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // ASiteRow: the caller's "Site Details" row of the current site.
    explicit TfrmSetupSiteDetails(TDataSet* ASiteRow, QWidget* AOwner = nullptr);
    ~TfrmSetupSiteDetails() override;

    int ShowSetup();
    // The window over the row of site ASiteID, its rate lists filled from the tariff rates with
    // the site's own chosen; the window stores the row with its hours. The modal result.
    static int EditSite(const QString& ASiteID);
    // The site's opening hours, made on first use; a site without rows gets seven from the
    // web-bookings weekly hours.
    TSiteOperatingHours* OperatingHours();
    // Shows the day of the tab (index 0 Monday), adding its row when missing.
    void ShowDay(int ATabIndex);
    // Writes the editors into the shown day's row.
    void StoreDay();
    void Save();

    QTabBar* tabDays = nullptr;
    QTimeEdit* edtOpeningTime = nullptr;
    QTimeEdit* edtClosingTime = nullptr;
    QCheckBox* chkSiteOpen = nullptr;
    QComboBox* cbDefaultWebRate = nullptr;
    QComboBox* cbDefaultTariffRate = nullptr;
    QTabWidget* pcDetails = nullptr;
    QWidget* tsSunExport = nullptr;
    QWidget* tsSagePayments = nullptr;
    QCheckBox* chkMobileEnabled = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void AppendDefaultDay(int AWeekDay);

    TDataSet* m_siteRow;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TSiteOperatingHours> m_hours;
    int m_shownDay = -1;
};
