/*
 * Shows workshop jobs in a scheduler, with menus that change its view, options, grouping and
 * painting, export the jobs and exchange them with a calendar file. The constructor creates the
 * storages, the scheduler and the toolbar first, because BuildMenus uses them and captures the
 * scheduler in its handlers. An option item writes into the scheduler's options and then sets the
 * current view again. A custom draw item passes its caption path to SetCustomDraw, which installs
 * or clears a painter for one part of the scheduler. Export and both calendar exchanges work on
 * Jobs, the storage the scheduler displays.
 */
#include "Source/vehicleops-screens/fWorkshopAllocChart.h"

#include "Source/vehicleops-screens/dWorkshopAllocChart.h"
#include "scheduler/SchedulerControl.h"
#include "scheduler/SchedulerExport.h"
#include "scheduler/SchedulerStorage.h"
#include "ui/Bars.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The caption comes in by value, so dropping the ampersands that mark shortcut letters leaves the
// caller's text alone: "E&xit" gives "Exit".
QString Plain(QString ACaption) { return ACaption.remove(QLatin1Char('&')); }

// Takes the share AShare off red, green and blue, so it must lie between 0 (unchanged) and 1
// (black). The casts drop the fraction: 255 at a share of 0.85 becomes 38. Alpha is not carried
// over, so the result is opaque.
QColor Darkened(const QColor& AColour, double AShare)
{
    return QColor(int(AColour.red() * (1 - AShare)), int(AColour.green() * (1 - AShare)), int(AColour.blue() * (1 - AShare)));
}

QColor SeasonColour(int AMonth)
{
    if (AMonth >= 3 && AMonth <= 5)
        return QColor(208, 255, 208);
    if (AMonth >= 6 && AMonth <= 8)
        return QColor(255, 208, 208);
    if (AMonth >= 9 && AMonth <= 11)
        return QColor(255, 255, 208);
    // December, January and February match no range above and end here, as would the 0 that
    // QDate::month() gives for an invalid date.
    return QColor(231, 231, 255);
}

// The vehicles the scheduler shows, ticked or not.
class TfrmResourceLayout : public TForm
{
public:
    // Takes a snapshot of the storage's resources. Ticks live in the list items until Apply writes
    // them back, so Cancel leaves the storage as it was. The storage is not owned and must outlive
    // the dialog.
    TfrmResourceLayout(TSchedulerStorage* AStorage, QWidget* AParent) : TForm(AParent), m_storage(AStorage)
    {
        setObjectName(QStringLiteral("frmResourceLayout"));
        SetCaption(QStringLiteral("Resources layout editor"));
        List = new QListWidget(this);
        for (const TSchedulerResource& r : AStorage->Resources()) {
            auto* item = new QListWidgetItem(r.Name, List);
            // Apply finds the resource again by this id; the row's text is only for display.
            item->setData(Qt::UserRole, r.Id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(r.Visible ? Qt::Checked : Qt::Unchecked);
        }
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // The modal result is what EditLayout tests. Connecting to lambdas needs no slots of its
        // own, so the class does without Q_OBJECT.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { SetModalResult(mrOk); });
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { SetModalResult(mrCancel); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(List);
        layout->addWidget(buttons);
    }
    // Writes the tick of every row, changed or not. It goes by id, so it does not depend on the
    // storage keeping its resources in the list's order.
    void Apply()
    {
        for (int i = 0; i < List->count(); ++i)
            m_storage->SetResourceVisible(List->item(i)->data(Qt::UserRole).toString(),
                                          List->item(i)->checkState() == Qt::Checked);
    }
    QListWidget* List = nullptr;

private:
    TSchedulerStorage* m_storage;
};

} // namespace

TfrmWorkshopAllocChart::TfrmWorkshopAllocChart(TdmWorkshopAllocChart* AData, QWidget* AParent)
    : TfrmBaseFormClass(AData, AParent), m_data(AData)
{
    setObjectName(QStringLiteral("frmWorkshopAllocChart"));
    SetCaption(QStringLiteral("Workshop Alloc Chart"));
    resize(1000, 680);
    Jobs = new TSchedulerStorage(this);
    Bays = new TSchedulerStorage(this);
    Bays->SetCustomFieldNames({SyncField()});
    // The ids count from 0 and the captions from 1, so id "0" is "Bay 1".
    Bays->SetResources({{QStringLiteral("0"), QStringLiteral("Bay 1")},
                        {QStringLiteral("1"), QStringLiteral("Bay 2")},
                        {QStringLiteral("2"), QStringLiteral("Bay 3")}});
    // Without a data module the window still opens, with no jobs loaded. The storage is filled
    // before the scheduler is attached to it below.
    if (m_data)
        m_data->FillStorage(*Jobs);

    Scheduler = new TSchedulerControl(this);
    Scheduler->setObjectName(QStringLiteral("Scheduler"));
    Scheduler->Options().EventHeight = 30;
    Scheduler->Options().WorkFinish = 0.75;
    // Agrees with the "Control Box" item, which BuildMenus creates unticked. Creating an item does
    // not apply its option, so change the two together.
    Scheduler->Options().ControlBox = false;
    Scheduler->SetStorage(Jobs);
    // The "Day" item of the View menu starts ticked to agree with this view.
    Scheduler->SetView(TSchedulerViewKind::Day);

    auto* close = new QAction(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("actClose"));
    // The local action is also called close and hides the widget's method of that name, so the
    // call has to go through this.
    connect(close, &QAction::triggered, this, [this] { this->close(); });
    tbMain = new TToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->AddToolButton(close);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // These captions also give the panels their object names, such as "pnlMOT".
    const std::pair<const char*, QColor> legend[] = {{"MOT", QColor(255, 0, 0)}, {"SERVICE", QColor(255, 255, 0)},
                                                     {"TYRES", QColor(0, 128, 0)}, {"DAMAGE", QColor(0, 255, 255)}};
    for (const auto& [text, colour] : legend) {
        auto* panel = new QLabel(QString::fromLatin1(text), StatusBar);
        panel->setObjectName(QStringLiteral("pnl") + QString::fromLatin1(text));
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumWidth(90);
        // A label does not fill its background by default; without this the Window colour set
        // below would not show.
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, colour);
        // Picks the text colour by HSL lightness, half the sum of the largest and smallest
        // channel. Red, yellow and cyan come to 127 and get black text; the green (0, 128, 0)
        // comes to 64 and gets white.
        p.setColor(QPalette::WindowText, colour.lightness() < 110 ? Qt::white : Qt::black);
        panel->setPalette(p);
        StatusBar->addWidget(panel);
    }
    // The empty label has the only stretch in the bar, so it takes the spare width and keeps the
    // legend together at the left.
    StatusBar->addWidget(new QLabel(StatusBar), 1);

    // Must come after Scheduler, Jobs and tbMain exist, since the menus use all three, and before
    // the layout takes MainMenu.
    BuildMenus();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(tbMain);
    layout->addWidget(Scheduler, 1);
    layout->addWidget(StatusBar);
}

TfrmWorkshopAllocChart::~TfrmWorkshopAllocChart() = default;

QAction* TfrmWorkshopAllocChart::MenuAction(const QString& APath) const { return m_items.value(APath); }

QString TfrmWorkshopAllocChart::CalendarFileName()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The application data folder need not exist yet. mkpath creates it with its missing parents
    // and does nothing when it is already there.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("WorkshopCalendar.ics"));
}

// Builds the menu bar with small local helpers: item adds one action, radio a group of exclusive
// choices, setOption makes the handler for a yes/no option, and draw adds a custom draw item. The
// handlers run long after this method returns, so they capture pointers and values, not references
// to its locals.
void TfrmWorkshopAllocChart::BuildMenus()
{
    MainMenu = new QMenuBar(this);
    // Adds an action and files it under its path. AOn receives the new tick, which handlers of
    // plain commands ignore.
    auto item = [this](QMenu* AMenu, const QString& APath, const QString& ACaption, bool ACheckable,
                       std::function<void(bool)> AOn, bool AChecked = false) {
        QAction* a = AMenu->addAction(ACaption);
        a->setCheckable(ACheckable);
        // Sets only the tick shown. The handler hangs on triggered, which setChecked does not
        // emit, so a starting tick has to agree with the state the scheduler or storage already
        // has.
        a->setChecked(AChecked);
        // The key uses the caption without its ampersand, so "Wo&rk week" in the View menu is
        // found as "View/Work week". Two items with the same path and caption would overwrite one
        // another here.
        m_items.insert(APath + QLatin1Char('/') + Plain(ACaption), a);
        connect(a, &QAction::triggered, this, [AOn](bool AOnNow) { AOn(AOnNow); });
        return a;
    };
    // Adds one checkable item for each caption and hands AOn the index of the one chosen, so the
    // order of the captions carries meaning for the handler. AChosen is the index ticked at the
    // start.
    auto radio = [&](QMenu* AMenu, const QString& APath, const QStringList& ACaptions, int AChosen,
                     std::function<void(int)> AOn) {
        // An action group is exclusive by default, so ticking one item unticks the others. The
        // menu owns the group.
        auto* group = new QActionGroup(AMenu);
        for (int i = 0; i < ACaptions.size(); ++i)
            group->addAction(item(AMenu, APath, ACaptions[i], true, [AOn, i](bool) { AOn(i); }, i == AChosen));
    };
    TSchedulerControl* s = Scheduler;
    // Takes a pointer to a yes/no member of the options and returns a handler that stores the tick
    // in that member, so each such menu item needs no lambda of its own.
    auto setOption = [s](auto TSchedulerOptions::*AMember) {
        return [s, AMember](bool AOn) {
            s->Options().*AMember = AOn;
            s->SetView(s->View()); // lays the view out again
        };
    };

    QMenu* file = MainMenu->addMenu(QStringLiteral("&File"));
    QMenu* exportMenu = file->addMenu(QStringLiteral("Export"));
    // The index in this list is passed to Export, whose table of formats must keep the same order:
    // Excel 0, Text 1, Html 2, Xml 3.
    const QStringList kinds{QStringLiteral("Excel"), QStringLiteral("Text"), QStringLiteral("Html"), QStringLiteral("Xml")};
    for (int i = 0; i < kinds.size(); ++i)
        item(exportMenu, QStringLiteral("File/Export"), kinds[i], false, [this, i](bool) { Export(i); });
    QMenu* sync = file->addMenu(QStringLiteral("Synchronization"));
    // This direction reads the calendar file into the scheduler's jobs; the next item writes the
    // jobs out to the file.
    item(sync, QStringLiteral("File/Synchronization"), QStringLiteral("Scheduler with Outlook"), false,
         [this](bool) { SynchroniseSchedulerWithCalendar(); });
    item(sync, QStringLiteral("File/Synchronization"), QStringLiteral("Outlook with Scheduler"), false,
         [this](bool) { SynchroniseCalendarWithScheduler(); });
    file->addSeparator();
    item(file, QStringLiteral("File"), QStringLiteral("E&xit"), false, [this](bool) { close(); });

    QMenu* view = MainMenu->addMenu(QStringLiteral("&View"));
    // The view items have different handlers, so they join an exclusive group by hand instead of
    // going through radio.
    auto* views = new QActionGroup(view);
    views->addAction(item(view, QStringLiteral("View"), QStringLiteral("Day"), true,
                          [s](bool) { s->SetView(TSchedulerViewKind::Day); }, true));
    // Unlike its neighbours this item also passes a date, and it is today's date, not the selected
    // one.
    views->addAction(item(view, QStringLiteral("View"), QStringLiteral("Wo&rk week"), true,
                          [s](bool) { s->ShowWorkWeekOf(QDate::currentDate()); }));
    views->addAction(item(view, QStringLiteral("View"), QStringLiteral("Week"), true,
                          [s](bool) { s->SetView(TSchedulerViewKind::Week); }));
    views->addAction(item(view, QStringLiteral("View"), QStringLiteral("Month"), true,
                          [s](bool) { s->SetView(TSchedulerViewKind::Month); }));
    views->addAction(item(view, QStringLiteral("View"), QStringLiteral("TimeGrid"), true,
                          [s](bool) { s->SetView(TSchedulerViewKind::TimeGrid); }));
    views->addAction(item(view, QStringLiteral("View"), QStringLiteral("Year"), true,
                          [s](bool) { s->SetView(TSchedulerViewKind::Year); }));
    view->addSeparator();
    item(view, QStringLiteral("View"), QStringLiteral("Go to date..."), false, [this](bool) { GoToDate(); });
    item(view, QStringLiteral("View"), QStringLiteral("Date Navigator"), true, setOption(&TSchedulerOptions::DateNavigator),
         true);
    item(view, QStringLiteral("View"), QStringLiteral("Control Box"), true, setOption(&TSchedulerOptions::ControlBox), false);
    QMenu* position = view->addMenu(QStringLiteral("View position"));
    radio(position, QStringLiteral("View/View position"), {QStringLiteral("at Left"), QStringLiteral("at Right")}, 0,
          [s](int AChoice) {
              s->Options().NavigatorAtLeft = AChoice == 0;
              s->SetView(s->View());
          });

    QMenu* options = MainMenu->addMenu(QStringLiteral("&Options"));
    QMenu* day = options->addMenu(QStringLiteral("Day"));
    QMenu* allDay = day->addMenu(QStringLiteral("All day area"));
    radio(allDay, QStringLiteral("Options/Day/All day area"),
          {QStringLiteral("Default"), QStringLiteral("3 events"), QStringLiteral("5 events")}, 0, [s](int AChoice) {
              // Turns the choice into a number of events: index 1 gives 3, index 2 gives 5, and
              // "Default" is stored as 0.
              s->Options().AllDayAreaEvents = AChoice == 0 ? 0 : AChoice == 1 ? 3 : 5;
              s->SetView(s->View());
          });
    QMenu* scrollBar = day->addMenu(QStringLiteral("Scroll bar"));
    radio(scrollBar, QStringLiteral("Options/Day/Scroll bar"),
          {QStringLiteral("Default"), QStringLiteral("Never"), QStringLiteral("Always")}, 0, [s](int AChoice) {
              // The index is cast straight to the enum, so the captions must stay in the order of
              // TSchedulerScrollBar's values.
              s->Options().DayScrollBar = static_cast<TSchedulerScrollBar>(AChoice);
              s->SetView(s->View());
          });
    item(day, QStringLiteral("Options/Day"), QStringLiteral("Day header"), true, setOption(&TSchedulerOptions::DayHeader), true);
    QMenu* week = options->addMenu(QStringLiteral("Week"));
    item(week, QStringLiteral("Options/Week"), QStringLiteral("Compress weekends"), true,
         setOption(&TSchedulerOptions::CompressWeekends), true);
    item(week, QStringLiteral("Options/Week"), QStringLiteral("Single column"), true,
         setOption(&TSchedulerOptions::WeekSingleColumn));
    item(week, QStringLiteral("Options/Week"), QStringLiteral("Hide Weekends"), true,
         setOption(&TSchedulerOptions::WeekHideWeekends));
    QMenu* month = options->addMenu(QStringLiteral("Month"));
    item(month, QStringLiteral("Options/Month"), QStringLiteral("Hide Weekends"), true,
         setOption(&TSchedulerOptions::MonthHideWeekends));
    QMenu* grid = options->addMenu(QStringLiteral("TimeGrid"));
    item(grid, QStringLiteral("Options/TimeGrid"), QStringLiteral("Work time only"), true,
         setOption(&TSchedulerOptions::TimeGridWorkTimeOnly));
    QMenu* year = options->addMenu(QStringLiteral("Year"));
    item(year, QStringLiteral("Options/Year"), QStringLiteral("All day events only"), true,
         setOption(&TSchedulerOptions::YearAllDayEventsOnly));

    QMenu* events = MainMenu->addMenu(QStringLiteral("&Events"));
    item(events, QStringLiteral("Events"), QStringLiteral("Intersection"), true,
         [this](bool AOn) { Jobs->SetAllowIntersection(AOn); }, true);
    item(events, QStringLiteral("Events"), QStringLiteral("Sharing between resources"), true,
         [this](bool AOn) { Jobs->SetAllowSharing(AOn); }, true);

    QMenu* resources = MainMenu->addMenu(QStringLiteral("&Resources"));
    QMenu* groupBy = resources->addMenu(QStringLiteral("GroupBy"));
    // As with the scroll bar, the caption order must match the values of TSchedulerGroupBy,
    // because the index is cast.
    radio(groupBy, QStringLiteral("Resources/GroupBy"),
          {QStringLiteral("None"), QStringLiteral("Resource"), QStringLiteral("Date")}, 0,
          [s](int AChoice) { s->SetGroupBy(static_cast<TSchedulerGroupBy>(AChoice)); });
    item(resources, QStringLiteral("Resources"), QStringLiteral("Layout editor..."), false, [this](bool) { EditLayout(); });
    QMenu* perPage = resources->addMenu(QStringLiteral("Resources per page"));
    // A page shows fewer than all: the navigator's two buttons turn the pages.
    auto* previous = new QAction(QStringLiteral("< Resources"), this);
    auto* next = new QAction(QStringLiteral("Resources >"), this);
    previous->setObjectName(QStringLiteral("actPreviousResources"));
    next->setObjectName(QStringLiteral("actNextResources"));
    // Both buttons start hidden because the starting choice is "All", which leaves no pages to
    // turn.
    previous->setVisible(false);
    next->setVisible(false);
    // ResourcePage counts resources, not pages: a turn moves it by the number shown on a page. The
    // step is at least 1 because ResourcesPerPage is 0 for "All".
    connect(previous, &QAction::triggered, this,
            [s] { s->SetResourcePage(s->ResourcePage() - std::max(1, s->Options().ResourcesPerPage)); });
    connect(next, &QAction::triggered, this, [this, s] {
        const int step = std::max(1, s->Options().ResourcesPerPage);
        // Moves on only while a visible resource is left to start the next page. With 5 visible
        // and 2 per page the position goes 0, 2, 4 and stays there, since 4 + 2 is not below 5.
        if (s->ResourcePage() + step < Jobs->VisibleResources().size())
            s->SetResourcePage(s->ResourcePage() + step);
    });
    tbMain->AddToolButton(previous);
    tbMain->AddToolButton(next);
    // Here the index is the number itself: "All" is 0 and "1" to "3" are 1 to 3. A new choice goes
    // back to the first resource, since the old position need not be the start of a page of the
    // new size.
    radio(perPage, QStringLiteral("Resources/Resources per page"),
          {QStringLiteral("All"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 0,
          [s, previous, next](int AChoice) {
              s->Options().ResourcesPerPage = AChoice;
              previous->setVisible(AChoice > 0);
              next->setVisible(AChoice > 0);
              s->SetResourcePage(0);
          });

    QMenu* custom = MainMenu->addMenu(QStringLiteral("&Custom Draw"));
    // The key built here is what SetCustomDraw compares with its own texts. Changing a caption or
    // path in one place means changing it in the other, or the item does nothing.
    auto draw = [&](QMenu* AMenu, const QString& APath, const QString& ACaption) {
        const QString key = APath + QLatin1Char('/') + ACaption;
        item(AMenu, APath, ACaption, true, [this, key](bool AOn) { SetCustomDraw(key, AOn); });
    };
    for (const char* c : {"Events", "Content", "Headers", "Resources", "Group separator"})
        draw(custom, QStringLiteral("Custom Draw"), QString::fromLatin1(c));
    QMenu* viewDay = custom->addMenu(QStringLiteral("View Day"));
    draw(viewDay, QStringLiteral("Custom Draw/View Day"), QStringLiteral("Container"));
    draw(viewDay, QStringLiteral("Custom Draw/View Day"), QStringLiteral("Time Ruler"));
    QMenu* navigator = custom->addMenu(QStringLiteral("Date Navigator"));
    for (const char* c : {"Month Headers", "Day Caption", "Days", "Content"})
        draw(navigator, QStringLiteral("Custom Draw/Date Navigator"), QString::fromLatin1(c));
}

// Paints a two-colour gradient from a cached image. The cache holds one image, so painting parts
// of equal size and colours in a row reuses it, while alternating between two kinds rebuilds it at
// each change.
void TfrmWorkshopAllocChart::Gradient(QPainter& APainter, const QRect& ARect, const QColor& AFrom, const QColor& ATo,
                                      bool AHorizontal)
{
    // An image of empty size is null and cannot be painted on, so nothing is drawn or cached for
    // such a rectangle.
    if (ARect.isEmpty())
        return;
    // The position is not compared: the image is drawn from its own origin and placed by
    // drawImage, so equal rectangles in different places share it.
    if (m_gradient.size() != ARect.size() || m_gradientFrom != AFrom || m_gradientTo != ATo
        || m_gradientHorizontal != AHorizontal) {
        m_gradient = QImage(ARect.size(), QImage::Format_ARGB32);
        // This painter lives only in this block, so it has finished with the image before the
        // image is drawn below.
        QPainter p(&m_gradient);
        QLinearGradient g(0, 0, AHorizontal ? ARect.width() : 0, AHorizontal ? 0 : ARect.height());
        g.setColorAt(0, AFrom);
        g.setColorAt(1, ATo);
        p.fillRect(m_gradient.rect(), g);
        m_gradientFrom = AFrom;
        m_gradientTo = ATo;
        m_gradientHorizontal = AHorizontal;
        ++m_gradientBuilds;
    }
    APainter.drawImage(ARect.topLeft(), m_gradient);
}

// Turns the custom drawing of one menu item on or off; an AItem that matches no text here changes
// nothing. Parts that need just a gradient, a frame and centred text are rows of the table; the
// others have branches of their own further down.
void TfrmWorkshopAllocChart::SetCustomDraw(const QString& AItem, bool AOn)
{
    struct TPlain
    {
        const char* Item;
        TSchedulerPart Part;
        QColor From, To;
        bool Horizontal;
        // Minus one stands for no frame because 0 is itself a colour, black.
        int FrameRgb; // -1: none
        int Style;    // 0 none, 1 italic, 2 bold italic
        // Pixels added at the right edge before painting: with 1, a separator 3 pixels wide is
        // painted 4 wide.
        int Widen;
    };
    static const TPlain plain[] = {
        {"Custom Draw/Events", TSchedulerPart::Event, QColor(255, 255, 255), QColor(255, 0, 0), false, -1, 0, 0},
        {"Custom Draw/Headers", TSchedulerPart::DayHeader, QColor(160, 160, 160), QColor(112, 112, 112), false, 0x808080, 1, 0},
        {"Custom Draw/Resources", TSchedulerPart::ResourceHeader, QColor(240, 240, 80), QColor(144, 144, 0), false, -1, 2, 0},
        {"Custom Draw/Group separator", TSchedulerPart::GroupSeparator, QColor(240, 240, 80), QColor(144, 144, 0), true, -1, 0, 1},
        {"Custom Draw/View Day/Container", TSchedulerPart::DayContainer, QColor(192, 224, 192), QColor(112, 160, 112), false, -1, 0, 0},
        {"Custom Draw/View Day/Time Ruler", TSchedulerPart::TimeRuler, QColor(144, 144, 144), QColor(224, 224, 224), true, -1, 0, 0},
        {"Custom Draw/Date Navigator/Month Headers", TSchedulerPart::NavMonthHeader, QColor(224, 224, 255),
         QColor(128, 128, 255), false, 0x0000FF, 0, 0},
    };
    for (const TPlain& d : plain) {
        if (AItem != QLatin1String(d.Item))
            continue;
        if (!AOn) {
            Scheduler->ClearCustomDrawer(d.Part);
            return;
        }
        // The row is captured by value, so each installed painter keeps its own copy of the
        // colours and style.
        Scheduler->SetCustomDrawer(d.Part, [this, d](QPainter& p, const TSchedulerDrawItem& item) {
            const QRect r = item.Rect.adjusted(0, 0, d.Widen, 0);
            Gradient(p, r, d.From, d.To, d.Horizontal);
            if (d.FrameRgb >= 0) {
                p.setPen(QColor::fromRgb(QRgb(d.FrameRgb)));
                // A one-pixel outline covers one pixel more than its rectangle each way, so a 100
                // by 20 area is framed with 99 by 19 to stay inside.
                p.drawRect(r.adjusted(0, 0, -1, -1));
            }
            if (d.Style > 0) {
                QFont f = p.font();
                f.setItalic(true);
                // Style 1 gives italic and 2 adds bold. Style 0 does not get this far.
                f.setBold(d.Style == 2);
                p.save();
                p.setFont(f);
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignCenter, item.Text);
                p.restore();
            }
            // Events and the navigator's header keep the control's text.
            if (d.Part == TSchedulerPart::NavMonthHeader) {
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignCenter, item.Text);
            }
            return true;
        });
        return;
    }
    if (AItem == QLatin1String("Custom Draw/Content")) {
        if (!AOn)
            return Scheduler->ClearCustomDrawer(TSchedulerPart::Content);
        Scheduler->SetCustomDrawer(TSchedulerPart::Content, [this](QPainter& p, const TSchedulerDrawItem& item) {
            // Runs from the cell's own colour to a quarter of it, so a channel of 200 ends at 50.
            // Cells of different colours make Gradient rebuild its image.
            Gradient(p, item.Rect, item.Color, Darkened(item.Color, 0.75), true);
            return true;
        });
    } else if (AItem == QLatin1String("Custom Draw/Date Navigator/Day Caption")
               || AItem == QLatin1String("Custom Draw/Date Navigator/Days")) {
        // The two items share a painter but not a part. Only "Days" ends with that word; "Day
        // Caption" goes to NavDayCaption.
        const TSchedulerPart part = AItem.endsWith(QLatin1String("Days")) ? TSchedulerPart::NavDays : TSchedulerPart::NavDayCaption;
        if (!AOn)
            return Scheduler->ClearCustomDrawer(part);
        Scheduler->SetCustomDrawer(part, [](QPainter& p, const TSchedulerDrawItem& item) {
            // Days numbered below 6 are left without any painting here; from 6 up the text is
            // drawn in red.
            if (item.DayOfWeek < 6)
                return false;
            p.save();
            p.setPen(Qt::red);
            p.drawText(item.Rect, Qt::AlignCenter, item.Text);
            p.restore();
            return true;
        });
    } else if (AItem == QLatin1String("Custom Draw/Date Navigator/Content")) {
        if (!AOn)
            return Scheduler->ClearCustomDrawer(TSchedulerPart::NavContent);
        Scheduler->SetCustomDrawer(TSchedulerPart::NavContent, [](QPainter& p, const TSchedulerDrawItem& item) {
            const QColor fill = SeasonColour(item.Date.month());
            p.fillRect(item.Rect, fill);
            p.save();
            QFont f = p.font();
            // Leaves 4 pixels of the height free but does not go below 8, which also keeps the
            // size positive as QFont requires: a height of 20 gives 16, and a height of 10 gives
            // 8.
            f.setPixelSize(std::max(8, item.Rect.height() - 4));
            p.setFont(f);
            // The month number takes a much darker tone of its own background: a channel of 208
            // becomes 31.
            p.setPen(Darkened(fill, 0.85));
            p.drawText(item.Rect, Qt::AlignCenter, QString::number(item.Date.month()));
            p.restore();
            return true;
        });
    }
}

void TfrmWorkshopAllocChart::Export(int AFormat)
{
    static const struct
    {
        const char* Filter;
        const char* Ext;
        TSchedulerExportFormat Format;
    } kinds[] = {{"Excel files (*.xlsx)|*.xlsx", "xlsx", TSchedulerExportFormat::Xlsx},
                 {"Text files (*.txt)|*.txt", "txt", TSchedulerExportFormat::Text},
                 {"HTML files (*.html)|*.html", "html", TSchedulerExportFormat::Html},
                 {"XML files (*.xml)|*.xml", "xml", TSchedulerExportFormat::Xml}};
    // Keeps the index inside the table: a number below 0 picks Excel, one above 3 picks Xml.
    const auto& kind = kinds[std::clamp(AFormat, 0, 3)];
    TFileDialogRequest request;
    request.Save = true;
    request.Title = QStringLiteral("Export");
    request.Filter = QString::fromLatin1(kind.Filter);
    request.DefaultExt = QString::fromLatin1(kind.Ext);
    const QString fileName = PromptForFileName(request);
    // An empty name means no file was chosen, so the export ends without a message.
    if (fileName.isEmpty())
        return;
    QString error;
    if (!ExportSchedulerEvents(*Jobs, fileName, kind.Format, &error))
        ShowMessage(error);
}

// Reads the calendar file into Jobs. It uses the same file and SyncField as the opposite
// direction, and the two methods must keep agreeing on both.
void TfrmWorkshopAllocChart::SynchroniseSchedulerWithCalendar()
{
    QString error;
    if (!ReadEventsFromCalendar(*Jobs, CalendarFileName(), SyncField(), &error))
        ShowMessage(error);
}

void TfrmWorkshopAllocChart::SynchroniseCalendarWithScheduler()
{
    QString error;
    if (!WriteEventsToCalendar(*Jobs, CalendarFileName(), SyncField(), &error))
        ShowMessage(error);
}

// Offers the selected date for editing and reads the answer in three formats, in order; the first
// that gives a valid date wins. Cancelling or typing something unreadable leaves the selected date
// alone.
void TfrmWorkshopAllocChart::GoToDate()
{
    QString value = QLocale().toString(Scheduler->SelectedDate(), QLocale::ShortFormat);
    if (!InputQuery(QStringLiteral("Go to date"), QStringLiteral("Date"), value))
        return;
    QDate date = QLocale().toDate(value.trimmed(), QLocale::ShortFormat);
    // Reached when the locale's short format fails. Where the month comes first, 25/12/2024 fails
    // there and is read here; 2024-12-25 goes on to the ISO attempt.
    if (!date.isValid())
        date = QDate::fromString(value.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(value.trimmed(), Qt::ISODate);
    if (!date.isValid()) {
        ShowMessage(QStringLiteral("'%1' is not a valid date").arg(value));
        return;
    }
    Scheduler->SetSelectedDate(date);
}

void TfrmWorkshopAllocChart::EditLayout()
{
    // The dialog is a local, so it is destroyed on return, before its parent. Only OK copies its
    // ticks to Jobs.
    TfrmResourceLayout editor(Jobs, this);
    if (editor.ShowModal() == mrOk)
        editor.Apply();
}
