#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QHash>
#include <QImage>

class QAction;
class QMenuBar;
class QPainter;
class QStatusBar;
class TdmWorkshopAllocChart;
class TSchedulerControl;
class TSchedulerStorage;
class TToolBar;
struct TSchedulerDrawItem;

// "Workshop Alloc Chart": the workshop's jobs on its vehicles. Moves and resizes change only
// the window's copy of the jobs.
class TfrmWorkshopAllocChart : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmWorkshopAllocChart(TdmWorkshopAllocChart* AData, QWidget* AParent = nullptr);
    ~TfrmWorkshopAllocChart() override;

    // A menu item by its caption path, e.g. "View/Month"; nullptr when none.
    QAction* MenuAction(const QString& APath) const;

    TSchedulerControl* Scheduler = nullptr;
    TSchedulerStorage* Jobs = nullptr;
    // Unbound: the bays and the synchronisation field, not shown.
    TSchedulerStorage* Bays = nullptr;
    QMenuBar* MainMenu = nullptr;
    TToolBar* tbMain = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The calendar file the two synchronisation items exchange with.
    static QString CalendarFileName();
    static QString SyncField() { return QStringLiteral("SyncIDField"); }

    // How many times the gradient bitmap was rebuilt (it is kept while size and colours stay).
    int GradientBuilds() const { return m_gradientBuilds; }

private:
    void BuildMenus();
    void Export(int AFormat);
    void SynchroniseSchedulerWithCalendar();
    void SynchroniseCalendarWithScheduler();
    void GoToDate();
    void EditLayout();
    void SetCustomDraw(const QString& AItem, bool AOn);
    void Gradient(QPainter& APainter, const QRect& ARect, const QColor& AFrom, const QColor& ATo, bool AHorizontal);

    TdmWorkshopAllocChart* m_data;
    QHash<QString, QAction*> m_items;
    QImage m_gradient;
    QColor m_gradientFrom, m_gradientTo;
    bool m_gradientHorizontal = false;
    int m_gradientBuilds = 0;
};
