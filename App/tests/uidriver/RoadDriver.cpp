/*
 * Drives a Qt program's own windows from inside its process, step by step, and writes a verdict
 * for each step and a screenshot of those that ran. Steps are coroutines: Park stores the handle
 * of a waiting one, and Tick, fired by a timer, resumes it when its condition holds, a message box
 * intrudes or the deadline passes. Clicks and keys go through Act, which posts them to the event
 * loop, so a click that opens a modal dialog does not hold up the road. Failures travel as
 * TStepFailed up to WalkSteps. There is room for one parked handle, so waits must follow one
 * another.
 */
#include "RoadDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

// How often a parked wait is looked at again; a condition is noticed about this much late at worst
// while the event loop is free.
constexpr int TickMs = 20;

// The one time base for Park, which sets deadlines, and Tick, which compares against them; it
// starts at the first call.
QElapsedTimer& Clock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

// A caption as shown: "&Open" is "Open", "Select && Close" is "Select & Close".
QString Plain(QString AText)
{
    // "&&" is set aside as \x01 before the single "&" marks go, or both would vanish: "R&&D &List"
    // becomes "R\x01D &List", then "R\x01D List", then "R&D List".
    return AText.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&').simplified();
}

QString MessageText(const QMessageBox* ABox)
{
    QString text = ABox->text();
    if (!ABox->informativeText().isEmpty())
        text += u' ' + ABox->informativeText();
    return text.simplified();
}

// The first visible action whose plain caption equals AText exactly. Disabled ones are returned
// too, so callers test isEnabled themselves.
QAction* ActionNamed(const QList<QAction*>& AActions, const QString& AText)
{
    for (QAction* action : AActions)
        if (action->isVisible() && Plain(action->text()) == AText)
            return action;
    return nullptr;
}

} // namespace

TRoadDriver::TRoadDriver(const QString& AShotFolder, const QString& AResultFile)
    : m_shotFolder(AShotFolder), m_results(AResultFile)
{
    QDir().mkpath(m_shotFolder);
    // A result file that cannot be opened does not stop the walk; Report still prints its lines to
    // stdout.
    if (!m_results.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        std::fprintf(stderr, "the window driver cannot write %s\n", qPrintable(AResultFile));
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &TRoadDriver::Tick);
}

TRoadDriver::~TRoadDriver() = default;

void TRoadDriver::Walk(QList<TStep> ASteps, QMap<QString, QString> APending)
{
    // The member keeps the coroutine alive after Walk returns, while it is parked between ticks.
    m_walk = std::make_unique<TRoadTask>(WalkSteps(std::move(ASteps), std::move(APending)));
    // The walk begins once the event loop runs.
    QTimer::singleShot(0, this, [this] { m_walk->Start(); });
    // Ticks that come before the first wait is parked find no handle and do nothing.
    m_tick.start();
}

// The lists are taken by value because they must live as long as the coroutine: each step's Run
// stays in ASteps while its task is suspended. Once a step fails or is pending, no later step
// runs, since each builds on the state left by the ones before.
TRoadTask TRoadDriver::WalkSteps(QList<TStep> ASteps, QMap<QString, QString> APending)
{
    QString failedAt, pendingAt;
    for (int i = 0; i < ASteps.size(); ++i) {
        const TStep& step = ASteps[i];
        // Numbered from 1 with two digits, so results and screenshots sort in road order: the step
        // LogOn at i = 0 is "01-LogOn".
        const QString name = QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(step.Name);
        if (!failedAt.isEmpty()) {
            Report(name, QStringLiteral("not run"), QStringLiteral("after the failure of ") + failedAt);
            continue;
        }
        // APending is keyed by the bare step name, not the numbered one. A step with its own entry
        // gives that reason; the others after it say "needs" and the first pending step.
        if (APending.contains(step.Name) || !pendingAt.isEmpty()) {
            const QString reason = APending.value(step.Name, QStringLiteral("needs ") + pendingAt);
            Report(name, QStringLiteral("pending: ") + reason, QString());
            if (pendingAt.isEmpty())
                pendingAt = name;
            continue;
        }
        // What was seen belongs to a single step; without this, its report would carry the texts
        // of earlier ones.
        m_seen.clear();
        QString failure;
        try {
            TRoadTask task = step.Run();
            co_await task;
        } catch (const TStepFailed& e) {
            failure = e.Reason;
        } catch (const std::exception& e) {
            failure = QStringLiteral("the driver met an error: ") + QString::fromUtf8(e.what());
        }
        // Taken after success and failure alike, and before the next step can change the screen.
        Shot(name);
        if (failure.isEmpty()) {
            Report(name, QStringLiteral("pass"), m_seen.join(QStringLiteral("; ")));
        } else {
            Report(name, QStringLiteral("fail"), failure);
            failedAt = name;
        }
    }
    Finish();
}

// The condition is tested before the message box, so a wait for that very message succeeds while
// any other message ends the wait at once, with its text as the reason, instead of running into
// the timeout.
void TRoadDriver::Tick()
{
    if (!m_parked)
        return;
    if (!m_ready()) {
        if (QMessageBox* box = OpenMessage())
            m_waitFailure =
                QStringLiteral("waiting for %1, the program said: \"%2\"").arg(m_waitingFor, MessageText(box));
        else if (Clock().elapsed() < m_deadline)
            return;
        else {
            // What is on the screen instead tells the reader where the road went.
            QStringList open;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w))
                    open << Name(w) + QStringLiteral(" \"") + w->windowTitle() + u'"';
            m_waitFailure =
                QStringLiteral("%1 did not come; open: %2").arg(m_waitingFor, open.join(QStringLiteral(", ")));
        }
    }
    // The handle and condition are cleared before resuming, because the resumed coroutine may park
    // its next wait before resume returns; clearing afterwards would wipe that wait out.
    const std::coroutine_handle<> handle = std::exchange(m_parked, {});
    m_ready = nullptr;
    handle.resume();
}

void TRoadDriver::Park(std::coroutine_handle<> AHandle, std::function<bool()> AReady, const QString& AWhat,
                       int ATimeoutMs)
{
    m_parked = AHandle;
    m_ready = std::move(AReady);
    m_waitingFor = AWhat;
    // A wait parked at 1500 ms with a timeout of 5000 gets the deadline 6500: a tick at 6480 goes
    // on waiting, one at 6500 gives up.
    m_deadline = Clock().elapsed() + ATimeoutMs;
    m_waitFailure.clear();
}

// Tick only notes a failure; here it becomes an exception. The text is emptied as it is taken, so
// that it is raised only once.
void TRoadDriver::RaiseIfFailed()
{
    if (!m_waitFailure.isEmpty())
        Fail(std::exchange(m_waitFailure, QString()));
}

TWaitFor<QWidget*> TRoadDriver::Window(const QString& AObjectName, int ATimeoutMs)
{
    return {*this, [AObjectName] { return TopWindow(AObjectName); }, QStringLiteral("the window ") + AObjectName,
            ATimeoutMs};
}

TWaitFor<bool> TRoadDriver::Until(std::function<bool()> AReady, const QString& AWhat, int ATimeoutMs)
{
    return {*this, std::move(AReady), AWhat, ATimeoutMs};
}

// AText need only be part of the message, which is the main text, a space and the informative
// text. A box with other words yields null here, and Tick then fails the wait.
TWaitFor<QMessageBox*> TRoadDriver::Message(const QString& AText, int ATimeoutMs)
{
    return {*this,
            [AText]() -> QMessageBox* {
                QMessageBox* box = OpenMessage();
                return box && MessageText(box).contains(AText) ? box : nullptr;
            },
            QStringLiteral("the message \"%1\"").arg(AText), ATimeoutMs};
}

// The wait ends when the action has begun, not when it has returned: a click that runs a modal
// dialog returns only after the dialog closes, and the road must go on meanwhile to answer it. The
// flag is shared because the timer's lambda and the wait both hold it.
TWaitFor<bool> TRoadDriver::Act(std::function<void()> AAction, const QString& AWhat)
{
    auto begun = std::make_shared<bool>(false);
    QTimer::singleShot(0, this, [begun, AAction = std::move(AAction)] {
        *begun = true;
        AAction();
    });
    return {*this, [begun] { return *begun; }, AWhat, DefaultTimeoutMs};
}

// AWidget must not be null. It is checked now but clicked later from the event loop, so the
// QPointer covers its deletion in between; the click is then skipped and the wait still ends.
TWaitFor<bool> TRoadDriver::Click(QWidget* AWidget)
{
    Expect(AWidget->isVisible() && AWidget->isEnabled(), Name(AWidget) + QStringLiteral(" can be clicked"));
    QPointer<QWidget> widget(AWidget);
    return Act(
        [widget] {
            if (widget)
                QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        },
        QStringLiteral("a click on ") + Name(AWidget));
}

// A widget that is not a QTabWidget skips the loop, leaves index at -1 and fails the Expect before
// the null pointer is used. Hidden tabs do not count as offered.
TWaitFor<bool> TRoadDriver::Tab(QWidget* ATabs, const QString& AText)
{
    auto* tabs = qobject_cast<QTabWidget*>(ATabs);
    int index = -1;
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (QString(tabs->tabText(i)).remove(u'&') == AText && tabs->isTabVisible(i))
            index = i;
    Expect(index >= 0 && tabs->isTabEnabled(index), QStringLiteral("%1 offers the tab %2").arg(Name(ATabs), AText));
    QPointer<QTabWidget> widget(tabs);
    return Act(
        [widget, index] {
            if (!widget || index < 0)
                return;
            QTabBar* bar = widget->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        },
        QStringLiteral("a click on the tab ") + AText);
}

// In an editable combo box the keys go to its inner line edit. The old text of a line edit is
// selected first so that typing replaces it; an empty AText sends no keys and therefore leaves the
// old text standing.
TWaitFor<bool> TRoadDriver::Type(QWidget* AWidget, const QString& AText)
{
    Expect(AWidget->isVisible() && AWidget->isEnabled(), Name(AWidget) + QStringLiteral(" can be typed in"));
    QPointer<QWidget> widget(AWidget);
    return Act(
        [widget, AText] {
            if (!widget)
                return;
            QWidget* target = widget;
            if (auto* box = qobject_cast<QComboBox*>(widget.data()); box && box->lineEdit())
                target = box->lineEdit();
            target->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(target))
                edit->selectAll();
            QTest::keyClicks(target, AText);
        },
        QStringLiteral("typing in ") + Name(AWidget));
}

// Unlike Click and Type this checks nothing beforehand; a null widget gets no key and the wait
// still ends.
TWaitFor<bool> TRoadDriver::Key(QWidget* AWidget, int AKey)
{
    QPointer<QWidget> widget(AWidget);
    return Act(
        [widget, AKey] {
            if (widget)
                QTest::keyClick(widget, Qt::Key(AKey));
        },
        QStringLiteral("a key in ") + Name(AWidget));
}

TWaitFor<bool> TRoadDriver::Choose(QWidget* ABox, const QString& AText)
{
    auto* box = qobject_cast<QComboBox*>(ABox);
    Expect(box && box->isEnabled(), Name(ABox) + QStringLiteral(" is a list to choose from"));
    // The first entry containing AText wins, whatever its case: with "Large Van" before "Van", the
    // text "Van" picks "Large Van".
    const int index = box->findText(AText, Qt::MatchContains);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    Expect(
        index >= 0,
        QStringLiteral("%1 offers \"%2\" (it offers %3)").arg(Name(ABox), AText, entries.join(QStringLiteral(", "))));
    QPointer<QComboBox> target(box);
    // As a person does: the list opens, the entry is picked and Enter takes it.
    return Act(
        [target, index] {
            if (!target)
                return;
            target->showPopup();
            QAbstractItemView* view = target->view();
            view->setCurrentIndex(target->model()->index(index, target->modelColumn()));
            QTest::keyClick(view, Qt::Key_Return);
            // Closes the list should Enter have left it open, as an open popup would catch the
            // next clicks.
            if (view->isVisible())
                target->hidePopup();
        },
        QStringLiteral("choosing \"%1\" in %2").arg(AText, Name(ABox)));
}

// AItems is the path from the menu bar down, such as "View", "Bookings": entry 0 is opened on the
// bar and each further one is clicked in the menu opened last.
TRoadTask TRoadDriver::Menu(QWidget* AWindow, QStringList AItems)
{
    auto* bar = AWindow ? AWindow->findChild<QMenuBar*>() : nullptr;
    Expect(bar != nullptr, Name(AWindow) + QStringLiteral(" has a menu bar"));
    QAction* top = ActionNamed(bar->actions(), AItems.value(0));
    Expect(top && top->isEnabled() && top->menu(),
           QStringLiteral("the menu \"%1\" can be opened").arg(AItems.value(0)));
    QPointer<QMenuBar> barGuard(bar);
    const QPoint at = bar->actionGeometry(top).center();
    auto open = Act(
        [barGuard, at] {
            if (barGuard)
                QTest::mouseClick(barGuard, Qt::LeftButton, {}, at);
        },
        QStringLiteral("opening the menu ") + AItems.value(0));
    co_await open;
    QMenu* menu = top->menu();
    // Entries are looked up only once the menu is shown, so those the program adds or enables
    // while opening it are counted.
    ROAD_AWAIT(Until([menu] { return menu->isVisible(); }, QStringLiteral("the menu ") + AItems.value(0)));
    for (int i = 1; i < AItems.size(); ++i) {
        QAction* item = ActionNamed(menu->actions(), AItems[i]);
        QStringList offered;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                offered << Plain(a->text()) + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        Expect(item != nullptr,
               QStringLiteral("the menu %1 offers \"%2\" (it offers %3)")
                   .arg(AItems.mid(0, i).join(QStringLiteral(" > ")), AItems[i], offered.join(QStringLiteral(", "))));
        Expect(item->isEnabled(),
               QStringLiteral("\"%1\" is enabled").arg(AItems.mid(0, i + 1).join(QStringLiteral(" > "))));
        QPointer<QMenu> menuGuard(menu);
        const QPoint point = menu->actionGeometry(item).center();
        auto choose = Act(
            [menuGuard, point] {
                if (menuGuard)
                    QTest::mouseClick(menuGuard, Qt::LeftButton, {}, point);
            },
            QStringLiteral("choosing ") + AItems[i]);
        co_await choose;
        // An entry with a submenu becomes the menu in which the next item is sought, once it is
        // visible.
        if (QMenu* sub = item->menu()) {
            ROAD_AWAIT(Until([sub] { return sub->isVisible(); }, QStringLiteral("the menu ") + AItems[i]));
            menu = sub;
        }
    }
}

// Null when no visible top-level widget has the name; among several, the last in Qt's list is
// returned.
QWidget* TRoadDriver::TopWindow(const QString& AObjectName)
{
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == AObjectName)
            found = w;
    return found;
}

// An active modal window comes first because it blocks the others. Menus are left out, since an
// open popup is a top-level window too.
QWidget* TRoadDriver::OpenWindowOtherThan(const QStringList& AOthers)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !AOthers.contains(modal->objectName()))
        return modal;
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w) && !AOthers.contains(w->objectName()))
            found = w;
    return found;
}

// The active modal box is preferred; the search through all windows also finds boxes that are not
// modal or lie beneath another modal window.
QMessageBox* TRoadDriver::OpenMessage()
{
    if (auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Never returns null: a missing root or button fails the step. A disabled button is returned, and
// Click then refuses it.
QAbstractButton* TRoadDriver::Button(QWidget* ARoot, const QString& AText) const
{
    if (ARoot)
        for (QAbstractButton* button : ARoot->findChildren<QAbstractButton*>())
            if (button->isVisible() && Plain(button->text()) == AText)
                return button;
    Fail(QStringLiteral("%1 shows no button \"%2\"").arg(Name(ARoot), AText));
}

// Label and message texts have their white space collapsed, while line edits and combo boxes give
// their content untouched. Other widgets answer with their window title, null with an empty text.
QString TRoadDriver::Text(const QWidget* AWidget)
{
    if (auto* label = qobject_cast<const QLabel*>(AWidget))
        return label->text().simplified();
    if (auto* edit = qobject_cast<const QLineEdit*>(AWidget))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(AWidget))
        return Plain(button->text());
    if (auto* box = qobject_cast<const QComboBox*>(AWidget))
        return box->currentText();
    if (auto* message = qobject_cast<const QMessageBox*>(AWidget))
        return MessageText(message);
    return AWidget ? AWidget->windowTitle() : QString();
}

QString TRoadDriver::Name(const QWidget* AWidget)
{
    if (!AWidget)
        return QStringLiteral("(no window)");
    return AWidget->objectName().isEmpty() ? QString::fromLatin1(AWidget->metaObject()->className())
                                           : AWidget->objectName();
}

// Finds the action without opening any menu, so a step can check what is offered. Null means that
// a level is missing, hidden or has no submenu; a disabled action is still returned.
QAction* TRoadDriver::MenuAction(QWidget* AWindow, const QStringList& AItems)
{
    auto* bar = AWindow ? AWindow->findChild<QMenuBar*>() : nullptr;
    if (!bar || AItems.isEmpty())
        return nullptr;
    QAction* action = ActionNamed(bar->actions(), AItems[0]);
    for (int i = 1; action && i < AItems.size(); ++i)
        action = action->menu() ? ActionNamed(action->menu()->actions(), AItems[i]) : nullptr;
    return action;
}

// Notes a text for the step's report: it becomes the details of a pass, or is added in brackets to
// the reason of a failure.
void TRoadDriver::See(const QString& AWhat, const QString& AValue)
{
    m_seen << AWhat + QStringLiteral(" \"") + AValue + u'"';
}

void TRoadDriver::Expect(bool ACondition, const QString& AWhat) const
{
    if (!ACondition)
        Fail(QStringLiteral("expected: ") + AWhat);
}

// Throws, so it belongs in the step's coroutine, where WalkSteps catches it. The lambdas given to
// Act return quietly instead, because an exception there would pass through Qt's event loop.
void TRoadDriver::Fail(const QString& AReason) const
{
    QString reason = AReason;
    if (!m_seen.isEmpty())
        reason += QStringLiteral(" (seen: ") + m_seen.join(QStringLiteral("; ")) + u')';
    throw TStepFailed{reason};
}

// One line per step with three fields parted by tabs; line breaks inside a message become spaces
// to keep it so. Flushing each line preserves the verdicts so far if the program dies in a later
// step.
void TRoadDriver::Report(const QString& AStep, const QString& AVerdict, const QString& ADetails)
{
    QString line = AStep + u'\t' + AVerdict + u'\t' + ADetails;
    line.replace(u'\n', u' ');
    m_results.write(line.toUtf8() + '\n');
    m_results.flush();
    std::fprintf(stdout, "road: %s\n", qPrintable(line));
    std::fflush(stdout);
}

void TRoadDriver::Shot(const QString& AStep)
{
    // A message box goes first, as it most likely explains a failure; then the driver's own
    // window, the active modal one and the active one. With none of them, no picture is written.
    QWidget* window = OpenMessage();
    if (!window)
        window = m_window;
    if (!window)
        window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (window)
        window->grab().save(QDir(m_shotFolder).filePath(AStep + QStringLiteral(".png")));
}

void TRoadDriver::Finish()
{
    // Marks a walk that reached its end; results without this line come from one that was cut
    // short. The exit code is 0 even after a failed step, so the verdicts must be read from the
    // lines.
    m_results.write("END\n");
    m_results.flush();
    m_tick.stop();
    // Every window's loop ends, and no new one starts.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}
