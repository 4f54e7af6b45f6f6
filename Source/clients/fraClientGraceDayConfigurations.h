#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class TDataGrid;
class TResolveBatch;
class TDataSource;
class TGraceDayConfiguration;
class TGraceDayConfigurationAssignments;

// The "Grace Days" tab: which grace-day configurations apply to one client. Added ones are
// stored at once; removed ones with the window's save.
class TframeClientGraceDayConfigurations : public QWidget
{
    Q_OBJECT
public:
    explicit TframeClientGraceDayConfigurations(QWidget* AParent = nullptr);
    ~TframeClientGraceDayConfigurations() override;

    void LoadForClient(const QString& AClientNo);
    bool IsLoadedFor(const QString& AClientNo) const { return m_assignments && m_clientNo == AClientNo; }
    // The chosen configurations not yet assigned get an assignment each, stored at once.
    void Add();
    void Remove();
    void View();
    // Stores the assignments when they hold changes.
    void Save();
    // As Save, the rows joining a save of several parts.
    void AddToSave(TResolveBatch& ABatch);

    TGraceDayConfigurationAssignments* Assignments() const { return m_assignments.get(); }
    // The selection and the read-only view of configurations; the grace-day windows by default.
    std::function<int(QStringList& AIDs, TGraceDayConfiguration* AConfigurations)> SelectConfigurations;
    std::function<void(TGraceDayConfiguration* AConfiguration)> ViewConfiguration;

    TDataGrid* grdConfigurations = nullptr;

private:
    QString m_clientNo;
    std::unique_ptr<TGraceDayConfiguration> m_configurations;
    std::unique_ptr<TGraceDayConfigurationAssignments> m_assignments;
    std::unique_ptr<TDataSource> m_source;
};
