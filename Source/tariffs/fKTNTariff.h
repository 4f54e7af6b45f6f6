#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Currency.h"

#include <QMap>

#include <array>
#include <memory>

class QAction;
class QLabel;
class TDataGrid;
class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TDBLookupComboBox;
class TDescItem;
class TEdit;
class TGridColumn;
class TField;
class TkbmMemTable;
class TKTNItem;
class TKTNSpecificPeriods;
class TKTNTariff;
class TKTNTariffGroupItems;
class TKTNTariffItem;
class TKTNTariffItemPrice;
class TKTNTariffRate;
class TKTNTariffSpecificPeriods;
class TqmSecurityAction;
class TQuorvelBusinessObject;
class TToolBar;

VCL_DECLARE_EXCEPTION(EfrmKTNTariff, Exception)

// "Rate Card": prices a broker-network rate card per item and ACRISS group, by day count
// ("Daily Rates") and by specific period ("Specific Rates"), and publishes it. The rate
// card, rates and regions are the caller's; the card's children and look-ups are the form's.
class TfrmKTNTariff : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int MaxDays = 29;
    static inline const QString AllGroups = QStringLiteral("ALL GROUPS");

    explicit TfrmKTNTariff(QWidget* AOwner = nullptr);
    ~TfrmKTNTariff() override;

    // Binds, loads and shows modally: mrOk after Save or Publish, mrCancel after Cancel.
    int Execute(TKTNTariff* ATariff, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions);
    // Execute's steps up to the modal run.
    void Open(TKTNTariff* ATariff, TKTNTariffRate* ARates, TQuorvelBusinessObject* ARegions);

    void FillDailyGrid();
    void FillSpecificGrid();
    void CalculateTotals();
    Currency Total(int ADay) const { return m_totals[size_t(ADay - 1)]; }
    // On leaving Rate or Region, until the user has set the name.
    void AutoName();
    void NameEntered();
    void NameLeft();
    void WriteGridToRecords();
    // EfrmKTNTariff on a missing name, rate or region; the records stay in memory then.
    void Save();
    void Publish();
    void ShowGroupedItems(bool AWriteGrid = true);
    void ShowSpecificPeriods(bool AWriteGrid = true);
    void ShowQuote();
    void ExpandGroups(TDataGrid* AGrid);
    void CollapseGroups(TDataGrid* AGrid);
    bool HasChanges();
    // False where the rules keep a cell read-only: every cell of a KTN_ADJ row, and the
    // Default box of RENT.
    bool CanEditCell(TDataGrid* AGrid, int ARecord, const TGridColumn* AColumn);
    bool Published() const { return m_published; }

    // The grids' rows: KTN_GROUP, QUORVEL_GROUPS, TARIFF_ITEM, GROUP_INDEX and the price
    // cells (daily: QUOTE, FIVE_DAY, DEFAULT_ITEM, D1..D29; specific: one per period).
    TkbmMemTable* DailyRows() const { return m_dailyRows.get(); }
    TkbmMemTable* SpecificRows() const { return m_specificRows.get(); }
    static QString DayField(int ADay) { return QStringLiteral("D%1").arg(ADay); }
    // The specific grid's field of a period, empty when the card has no such period.
    QString PeriodField(const QString& APeriodKey) const { return m_periodFields.value(APeriodKey); }

    TKTNTariffItem* Items() const { return m_items.get(); }
    TKTNTariffItemPrice* Prices() const { return m_prices.get(); }
    TKTNTariffGroupItems* GroupItems() const { return m_groupItems.get(); }
    TKTNTariffSpecificPeriods* RateCardPeriods() const { return m_rateCardPeriods.get(); }
    TKTNSpecificPeriods* AllPeriods() const { return m_allPeriods.get(); }
    TDescItem* DescItems() const { return m_descItems.get(); }

    TToolBar* tbActions = nullptr;
    TqmSecurityAction* actPublishTariff = nullptr;
    QAction* actSave = nullptr;
    QAction* actCancel = nullptr;
    QAction* actGroupedItems = nullptr;
    QAction* actSpecificPeriods = nullptr;
    QAction* actQuote = nullptr;
    QAction* actExpandDailyGroups = nullptr;
    QAction* actCollapseDailyGroups = nullptr;
    QAction* actExpandSpecificGroups = nullptr;
    QAction* actCollapseSpecificGroups = nullptr;
    QAction* sepActions = nullptr;
    QWidget* pnlHeader = nullptr;
    TDBLookupComboBox* cboRate = nullptr;
    TDBLookupComboBox* cboRegion = nullptr;
    TEdit* edtName = nullptr;
    TDateTimePicker* dtpStartDate = nullptr;
    TDBEdit* edtXsNoCdw = nullptr;
    TDBEdit* edtXsWithCdw = nullptr;
    TDataGrid* grdDaily = nullptr;
    TDataGrid* grdSpecific = nullptr;
    QLabel* lblStatus = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LoadData();
    void ApplyState();
    // Rows of both grids: the all-groups block, then one block per ACRISS group.
    template <typename F>
    void ForEachGridRow(F&& AAddRow);
    QString ItemOfRow(TkbmMemTable* ARows) const;
    void PriceCellSet(TkbmMemTable* ARows, TField* AField, const QString& AText, bool ADaily);
    void DailyRowPosted();
    void QuoteChanged(const QString& AGroup, int ARecNo);
    void CloseEditor(int AResult);
    void PostGrids();

    TKTNTariff* m_tariff = nullptr;
    TKTNTariffRate* m_rates = nullptr;
    TQuorvelBusinessObject* m_regions = nullptr;
    std::unique_ptr<TKTNTariffItem> m_items;
    std::unique_ptr<TKTNTariffItemPrice> m_prices;
    std::unique_ptr<TKTNTariffGroupItems> m_groupItems;
    std::unique_ptr<TKTNTariffSpecificPeriods> m_rateCardPeriods;
    std::unique_ptr<TKTNSpecificPeriods> m_allPeriods;
    std::unique_ptr<TKTNItem> m_ktnItems;
    std::unique_ptr<TDescItem> m_descItems;
    std::unique_ptr<TQuorvelBusinessObject> m_acrissGroups;
    std::unique_ptr<TkbmMemTable> m_dailyRows, m_specificRows;
    std::unique_ptr<TDataSource> m_cardSource, m_rateSource, m_regionSource, m_dailySource, m_specificSource;
    QMap<QString, QString> m_periodFields; // specific-period key -> its grid field
    std::array<Currency, MaxDays> m_totals{};
    bool m_totalsEnabled = false;
    bool m_inQuote = false;
    bool m_quoteChanged = false;
    int m_internal = 0; // the form writes rows itself
    bool m_gridEdited = false;
    bool m_published = false;
    bool m_closing = false;
    bool m_userSetName = false;
    QString m_nameOnEnter;
};
