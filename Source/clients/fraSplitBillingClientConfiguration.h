#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class TDataGrid;
class TResolveBatch;
class TDataSource;
class TSplitBillingClientConfiguration;
class TkbmMemTable;

// The "Split Billing" tab: the chargeable items a third party pays for one client. Ticking
// "Will Pay" adds the client's row for the item, unticking removes it; the rows are stored
// with the window's save.
class TframeSplitBillingClientConfiguration : public QWidget
{
    Q_OBJECT
public:
    explicit TframeSplitBillingClientConfiguration(QWidget* AParent = nullptr);
    ~TframeSplitBillingClientConfiguration() override;

    void LoadForClient(const QString& AClientNo);
    bool IsLoadedFor(const QString& AClientNo) const { return m_configuration && m_clientNo == AClientNo; }
    // Ticks or unticks the item, as a click on its "Will Pay" box does.
    void SetWillPay(const QString& AItemRef, bool AWillPay);
    void Save();
    // As Save, the rows joining a save of several parts.
    void AddToSave(TResolveBatch& ABatch);

    TSplitBillingClientConfiguration* Configuration() const { return m_configuration.get(); }
    TkbmMemTable* Items() const { return m_items; }

    TDataGrid* grdItems = nullptr;

private:
    void ItemChanged();

    QString m_clientNo;
    std::unique_ptr<TSplitBillingClientConfiguration> m_configuration;
    TkbmMemTable* m_items = nullptr;
    std::unique_ptr<TDataSource> m_source;
    bool m_filling = false;
};
