/*
 * Walks the client's windows as a clerk would, one coroutine per step, and checks what each window
 * shows. Walk hands the named steps to the driver, which runs them in order; a step clicks and
 * types through the driver, waits until the program has reacted, notes what it saw and states what
 * it expects. The steps lean on each other: windows are left open for the next one, and the
 * booking number, the booking window and the check-in window are kept in members. The grid and
 * sheet helpers at the top find rows by caption and text, so no step depends on row numbers or
 * column order.
 */
#include "ClerkRoad.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTabWidget>
#include <QPointer>
#include <QTabBar>
#include <QTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Steps that cannot pass yet, with what they wait for. The walk reports them, and every step
// after them, as pending instead of walking them.
const QMap<QString, QString> PendingSteps = {};

// A variable that is not set gives an empty string, not a failure.
QString Env(const char* AName)
{
    return qEnvironmentVariable(AName);
}

} // namespace

// The values are given by position: user, password, site, screenshot folder, result file. They
// must stay in the order of the struct's members, since all five are strings and a swap would
// still compile.
TClerkRoad::TCase TClerkRoad::TCase::FromEnvironment()
{
    return {Env("QUORVEL_UI_DRIVER_USER"), Env("QUORVEL_UI_DRIVER_PASSWORD"), Env("QUORVEL_UI_DRIVER_SITE"),
            Env("QUORVEL_UI_DRIVER_SHOTS"), Env("QUORVEL_UI_DRIVER_RESULTS")};
}

// The driver is built from m_case and not from ACase, which has been moved from by then. That
// needs m_case to be declared before m_driver in the class, because members are initialised in the
// order of their declaration.
TClerkRoad::TClerkRoad(TCase ACase) : m_case(std::move(ACase)), m_driver(m_case.ShotFolder, m_case.ResultFile) {}

// The names and their order must match the list Road in the test that reads the results: it
// compares line by line, number included, so a step added here has to be added there at the same
// place. The order also carries the data, for example the booking made in "new-booking" is
// confirmed, checked out, checked in, paid and invoiced by the steps after it.
void TClerkRoad::Walk()
{
    m_driver.Walk(
        {
            {QStringLiteral("log-on"), [this] { return LogOn(); }},
            {QStringLiteral("front-screen"), [this] { return FrontScreen(); }},
            {QStringLiteral("client-list"), [this] { return ClientList(); }},
            {QStringLiteral("client-window"), [this] { return ClientWindow(); }},
            {QStringLiteral("new-booking"), [this] { return NewBooking(); }},
            {QStringLiteral("quote"), [this] { return Quote(); }},
            {QStringLiteral("save-enquiry"), [this] { return SaveEnquiry(); }},
            {QStringLiteral("confirm"), [this] { return Confirm(); }},
            {QStringLiteral("pre-rental-check"), [this] { return PreRentalCheck(); }},
            {QStringLiteral("rental-agreement"), [this] { return RentalAgreement(); }},
            {QStringLiteral("check-in"), [this] { return CheckIn(); }},
            // A cash hire is paid before it is finished and its final invoice made.
            {QStringLiteral("payment"), [this] { return Payment(); }},
            {QStringLiteral("final-invoice"), [this] { return FinalInvoice(); }},
            {QStringLiteral("day-sheet"), [this] { return DaySheet(); }},
            {QStringLiteral("booking-totals"), [this] { return BookingTotals(); }},
            {QStringLiteral("changeover-hire"), [this] { return ChangeoverHire(); }},
            {QStringLiteral("vehicle-list"), [this] { return VehicleList(); }},
            {QStringLiteral("report-viewer"), [this] { return ReportViewer(); }},
            {QStringLiteral("booking-list-report"), [this] { return BookingListReport(); }},
            {QStringLiteral("group-questions"), [this] { return GroupQuestions(); }},
            {QStringLiteral("drivers-map"), [this] { return DriversMap(); }},
            {QStringLiteral("vehicle-tracker"), [this] { return VehicleTracker(); }},
            {QStringLiteral("booking-documents"), [this] { return BookingDocuments(); }},
            {QStringLiteral("tasks-daily-diary"), [this] { return TasksDailyDiary(); }},
            {QStringLiteral("email-templates"), [this] { return EmailTemplates(); }},
            {QStringLiteral("loan-calculator"), [this] { return LoanCalculator(); }},
            {QStringLiteral("standard-reports"), [this] { return StandardReports(); }},
            {QStringLiteral("grid-chart"), [this] { return GridChart(); }},
            {QStringLiteral("workshop-chart"), [this] { return WorkshopChart(); }},
            {QStringLiteral("management-reports"), [this] { return ManagementReports(); }},
            {QStringLiteral("import-account-data"), [this] { return ImportAccountData(); }},
            {QStringLiteral("custom-data-export"), [this] { return CustomDataExport(); }},
            {QStringLiteral("post-to-accounts"), [this] { return PostToAccounts(); }},
            {QStringLiteral("accident-reports"), [this] { return AccidentReports(); }},
        },
        PendingSteps);
}

// Looked up anew at each call, so no step holds on to a front screen from before the log-on.
QWidget* TClerkRoad::Front() const
{
    return TRoadDriver::TopWindow(QStringLiteral("frmFrontScreen"));
}

// ---------------------------------------------------------------- grids

QTableView* TClerkRoad::Grid(QWidget* ARoot, const QString& AName)
{
    // The name belongs to the widget around the table, and the table itself is searched among that
    // widget's descendants. Callers name the grid as the window does and get the view whose model
    // they can read.
    QWidget* grid = m_driver.Child<QWidget>(ARoot, AName);
    auto* view = grid->findChild<QTableView*>();
    m_driver.Expect(view != nullptr, AName + QStringLiteral(" shows rows"));
    return view;
}

// Finds the first row whose cell under ACaption contains AText, whatever the case; -1 when there
// is no such row or no such column. The caption must match exactly, but the text need not: "1" is
// also found in "10", so the row wanted has to come first. The waiting steps call this again and
// again until it gives 0 or more.
int TClerkRoad::Row(QTableView* AGrid, const QString& ACaption, const QString& AText)
{
    const QAbstractItemModel* model = AGrid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != ACaption)
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, c).data().toString().contains(AText, Qt::CaseInsensitive))
                return r;
    }
    return -1;
}

// The text as the grid shows it. A caption that no column has gives an empty string, the same as
// an empty cell, so a comparison with an expected value fails in both cases.
QString TClerkRoad::Cell(QTableView* AGrid, int ARow, const QString& ACaption)
{
    const QAbstractItemModel* model = AGrid->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == ACaption)
            return model->index(ARow, c).data().toString();
    return QString();
}

// Not a coroutine itself: it hands back the driver's wait, which the caller has to await. The
// mouse events go to the viewport, because that is the widget of a table view that receives them.
TWaitFor<bool> TClerkRoad::ClickRow(QTableView* AGrid, int ARow, bool ADouble)
{
    QPointer<QTableView> grid(AGrid);
    return m_driver.Act(
        [grid, ARow, ADouble] {
            // The grid may have been destroyed before the click is carried out; the guarded
            // pointer is then null and nothing is clicked.
            if (!grid)
                return;
            // Column 0 stands for the whole row. The grid scrolls first, as the rectangle of a row
            // out of view lies outside the viewport and a click there would miss it.
            const QModelIndex index = grid->model()->index(ARow, 0);
            grid->scrollTo(index);
            const QPoint at = grid->visualRect(index).center();
            if (ADouble)
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        },
        QStringLiteral("a click on row %1 of %2").arg(ARow).arg(TRoadDriver::Name(AGrid)));
}

namespace {

// Goes through the whole tree, so rows nested under a heading are found as well. The caption has
// to match exactly; the first match is taken, and null means there is none.
QTreeWidgetItem* SheetRow(QTreeWidget* ATree, const QString& ACaption)
{
    for (QTreeWidgetItemIterator it(ATree); *it; ++it)
        if ((*it)->text(0) == ACaption)
            return *it;
    return nullptr;
}

// The row as the sheet shows it now: the sheet builds its grids anew after every edit.
QTreeWidgetItem* ShownSheetRow(const QPointer<QWidget>& ARoot, const QString& AGrid, const QString& ACaption)
{
    // Null as long as the window is gone, the grid is not there or the row is missing. A wait
    // built on this simply goes on while the sheet is being rebuilt.
    auto* tree = ARoot ? ARoot->findChild<QTreeWidget*>(AGrid) : nullptr;
    return tree ? SheetRow(tree, ACaption) : nullptr;
}

} // namespace

// Column 0 of a sheet holds the caption and column 1 the value, so the cell to click or edit is
// always the second one. A missing row gives an invalid index after the failed expectation.
QModelIndex TClerkRoad::SheetCell(QTreeWidget* ATree, const QString& AGrid, const QString& ACaption)
{
    QTreeWidgetItem* row = SheetRow(ATree, ACaption);
    m_driver.Expect(row != nullptr, QStringLiteral("%1 has the row %2").arg(AGrid, ACaption));
    return row ? ATree->indexFromItem(row, 1) : QModelIndex();
}

// Edits one value as a person does: opens the cell's editor, types or picks the value, presses
// Return, and waits until the sheet shows it. The names and the text are taken by value because a
// coroutine keeps only its parameters across a wait; a reference to a caller's temporary could be
// dead by then.
TRoadTask TClerkRoad::EditCell(QWidget* ARoot, QString AGrid, QString ACaption, QString AText)
{
    TRoadDriver& d = m_driver;
    QPointer<QTreeWidget> tree = d.Child<QTreeWidget>(ARoot, AGrid);
    const QModelIndex cell = SheetCell(tree, AGrid, ACaption);
    ROAD_AWAIT(d.Act(
        [tree, cell] {
            if (!tree)
                return;
            // The cell has to be in view before its rectangle is asked for, which happens after
            // the scrolling.
            tree->scrollTo(cell);
            // A person works in the window in front.
            tree->window()->activateWindow();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cell).center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(cell).center());
        },
        QStringLiteral("a double click on ") + ACaption));
    // The cell's editor opens inside the grid.
    const auto openEditor = [tree]() -> QWidget* {
        // An item view makes its editors direct children of the viewport, so the first visible one
        // is the editor. Looking deeper would also find the parts an editor is built of, such as
        // the line edit inside a spin box.
        if (!tree)
            return nullptr;
        for (QWidget* w : tree->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                return w;
        return nullptr;
    };
    ROAD_AWAIT(d.Until([openEditor] { return openEditor() != nullptr; }, QStringLiteral("the editor of ") + ACaption));
    // The wait only says that an editor exists, so it is fetched once more. The pointer is guarded
    // because Return closes the editor, and the view then deletes it.
    QPointer<QWidget> editor = openEditor();
    ROAD_AWAIT(d.Act(
        [editor, AText] {
            if (!editor)
                return;
            // A list without free text cannot be typed into, so its entry is reached with the
            // arrow keys. Everything else, an editable list included, gets the text typed.
            if (auto* box = qobject_cast<QComboBox*>(editor.data()); box && !box->isEditable()) {
                // From entry 0 to an entry at 2 the loop presses Down twice. The entry must lie at
                // or below the current one; if it lies above, or the text is not in the list, no
                // key is pressed and the wait at the end reports the value that never came.
                const int at = box->findText(AText, Qt::MatchContains);
                // Down the list to the entry, as the arrow keys go.
                for (int i = box->currentIndex(); i < at; ++i)
                    QTest::keyClick(box, Qt::Key_Down);
            } else {
                // The old value is selected first, so the typed text replaces it instead of being
                // added to it.
                if (auto* edit = qobject_cast<QLineEdit*>(editor.data()))
                    edit->selectAll();
                else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor.data()))
                    spin->selectAll();
                QTest::keyClicks(editor, AText);
            }
            // Typing may already have closed the editor, so the guarded pointer is tested again
            // before Return is sent.
            if (editor)
                QTest::keyClick(editor, Qt::Key_Return);
        },
        QStringLiteral("typing in ") + ACaption));
    // The wait below starts from the window and not from the tree, which may be replaced when the
    // edit is taken over.
    QPointer<QWidget> root = ARoot;
    // The edit counts once the sheet itself shows the text. Containing it is enough, so a sheet
    // that writes "4" as "4.0" passes too.
    ROAD_AWAIT(d.Until(
        [root, AGrid, ACaption, AText] {
            QTreeWidgetItem* shown = ShownSheetRow(root, AGrid, ACaption);
            return shown && shown->text(1).contains(AText, Qt::CaseInsensitive);
        },
        QStringLiteral("%1 to show %2").arg(ACaption, AText)));
}

// Ticks a box in a sheet with one click and waits for the tick. A click turns the box over, so the
// row must be unticked when this is called; a ticked one would be cleared and the wait would run
// out.
TRoadTask TClerkRoad::TickCell(QWidget* ARoot, QString AGrid, QString ACaption)
{
    TRoadDriver& d = m_driver;
    QPointer<QTreeWidget> tree = d.Child<QTreeWidget>(ARoot, AGrid);
    const QModelIndex cell = SheetCell(tree, AGrid, ACaption);
    ROAD_AWAIT(d.Act(
        [tree, cell] {
            if (!tree)
                return;
            tree->scrollTo(cell);
            // The tick box sits at the start of the value cell.
            QStyleOptionViewItem option;
            // The style decides where in the cell the box is drawn, so it is asked for the place.
            // It needs the cell's rectangle and the flag that the item has a check box; without
            // the flag it would leave no room for one. A click in the middle of the cell would
            // miss the box.
            option.initFrom(tree->viewport());
            option.rect = tree->visualRect(cell);
            option.features = QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
        },
        QStringLiteral("a click on the tick of ") + ACaption));
    QPointer<QWidget> root = ARoot;
    // The row is looked up in the window again, for the same reason as after an edit: the item
    // clicked on may no longer exist.
    ROAD_AWAIT(d.Until(
        [root, AGrid, ACaption] {
            QTreeWidgetItem* shown = ShownSheetRow(root, AGrid, ACaption);
            return shown && shown->checkState(1) == Qt::Checked;
        },
        ACaption + QStringLiteral(" to be ticked")));
}

// ---------------------------------------------------------------- the steps

TRoadTask TClerkRoad::LogOn()
{
    // The first step, and the one the others rest on: it leaves the user logged on at the case's
    // site with the front screen in view.
    TRoadDriver& d = m_driver;
    // The form gets a limit of its own, 60000, as it is the first window of the walk and the
    // program may still be starting up.
    ROAD_AWAIT_INTO(login, d.Window(QStringLiteral("frmLogin"), 60000));
    d.Working(login);
    const QString version = TRoadDriver::Text(d.Child<QLabel>(login, QStringLiteral("StatusPanel0")));
    d.See(QStringLiteral("status"), version);
    d.Expect(version.startsWith(QStringLiteral("Version: ")), QStringLiteral("the form states the version"));
    ROAD_AWAIT(d.Type(d.Child<QWidget>(login, QStringLiteral("cbUserNames")), m_case.User));
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(login, QStringLiteral("edPassword")), m_case.Password));
    // Checked with the password already typed in, so the field is known to hide what it holds.
    d.Expect(d.Child<QLineEdit>(login, QStringLiteral("edPassword"))->echoMode() == QLineEdit::Password,
             QStringLiteral("the password is masked"));
    // The site is chosen from the list after the user and the password are in, in the order of the
    // form a clerk fills in from top to bottom.
    ROAD_AWAIT(d.Choose(d.Child<QWidget>(login, QStringLiteral("cbSite")), m_case.Site));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(login, QStringLiteral("btnOK"))));
    // The form going away is the sign that the log-on was accepted. When it stays open, this wait
    // is what fails.
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmLogin")); },
                       QStringLiteral("the log-on form to close")));
    d.Working(Front());
}

TRoadTask TClerkRoad::FrontScreen()
{
    // Only looks and changes nothing: the status bar, the menus, and what is open or closed to
    // this user. It finds out early when a later step could not start for want of its menu entry.
    TRoadDriver& d = m_driver;
    ROAD_AWAIT_INTO(front, d.Window(QStringLiteral("frmFrontScreen")));
    d.Working(front);
    const QString site = TRoadDriver::Text(d.Child<QLabel>(front, QStringLiteral("lblSite")));
    d.See(QStringLiteral("status bar"), site);
    // Both the name and the short id must appear, so a bar that shows another site with a similar
    // name does not pass.
    d.Expect(site.contains(m_case.SiteName()) && site.contains(m_case.SiteId()),
             QStringLiteral("the status bar names the site"));
    // The menus a clerk finds, and the entries of the road open to every user.
    for (const QString& menu :
         {QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Invoices"), QStringLiteral("Interim Billing"),
          QStringLiteral("Management"), QStringLiteral("Tools"), QStringLiteral("Tracker"), QStringLiteral("Help")}) {
        QAction* action = TRoadDriver::MenuAction(front, {menu});
        // The pointer is tested first: a missing menu and a disabled one both fail here, with the
        // menu's name in the message.
        d.Expect(action && action->isEnabled(), QStringLiteral("the menu %1 is there and open").arg(menu));
    }
    for (const QStringList& entry : {QStringList{QStringLiteral("View"), QStringLiteral("Clients")},
                                     QStringList{QStringLiteral("View"), QStringLiteral("Bookings")},
                                     QStringList{QStringLiteral("File"), QStringLiteral("LogOff")}}) {
        QAction* action = TRoadDriver::MenuAction(front, entry);
        d.Expect(action && action->isEnabled(), entry.join(QStringLiteral(" > ")) + QStringLiteral(" is enabled"));
    }
    // The counterpart of LogOff above: with a user logged on, one is open and the other is not.
    QAction* logon = TRoadDriver::MenuAction(front, {QStringLiteral("File"), QStringLiteral("Logon")});
    d.Expect(logon && !logon->isEnabled(), QStringLiteral("File > Logon is disabled once logged on"));
    // Set-up is the administrator's.
    QAction* setup = TRoadDriver::MenuAction(
        front, {QStringLiteral("Tools"), QStringLiteral("Setup"), QStringLiteral("System Setup")});
    d.Expect(setup != nullptr, QStringLiteral("Tools > Setup > System Setup is there"));
    d.See(QStringLiteral("System Setup"), setup->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // An equality, so it works in both directions: the administrator must find the entry enabled,
    // and the branch user must find it disabled. An entry open to everyone fails for the branch
    // user.
    d.Expect(setup->isEnabled() == m_case.Administrator(),
             QStringLiteral("System Setup is enabled for the administrator only"));
    co_return;
}

TRoadTask TClerkRoad::ClientList()
{
    // Finds one client and selects it. The list stays open with the row chosen, because the next
    // step opens the client from it.
    TRoadDriver& d = m_driver;
    const QStringList clients{QStringLiteral("View"), QStringLiteral("Clients")};
    ROAD_AWAIT(d.Menu(Front(), clients));
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmClientList")));
    d.Working(list);
    d.See(QStringLiteral("title"), list->windowTitle());
    // Taken before the search, so that the wait for Open further down proves a change made by
    // choosing a row.
    d.Expect(!d.Button(list, QStringLiteral("Open"))->isEnabled(),
             QStringLiteral("Open waits for a client to be chosen"));
    // The demonstration company's private hirer, by surname.
    ROAD_AWAIT(d.Type(d.Child<QWidget>(list, QStringLiteral("ClientName")), QStringLiteral("PARKER")));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Search"))));
    QTableView* grid = Grid(list, QStringLiteral("grdClients"));
    // The search's answer may come after the click has returned, so the row is waited for and not
    // read at once.
    ROAD_AWAIT(d.Until([grid] { return Row(grid, QStringLiteral("Client Name"), QStringLiteral("PARKER")) >= 0; },
                       QStringLiteral("PARKER in the list of clients")));
    auto* status = d.Child<QLabel>(list, QStringLiteral("lblStatus"));
    d.See(QStringLiteral("status"), TRoadDriver::Text(status));
    // The whole text is compared, which fixes the count at one: a second client of that name in
    // the demonstration data would fail here.
    d.Expect(TRoadDriver::Text(status) == QStringLiteral("1 Clients Found."), QStringLiteral("one client is found"));
    // Looked up again, since the wait gives no row number back.
    const int row = Row(grid, QStringLiteral("Client Name"), QStringLiteral("PARKER"));
    ROAD_AWAIT(ClickRow(grid, row, false));
    ROAD_AWAIT(d.Until([&d, list] { return d.Button(list, QStringLiteral("Open"))->isEnabled(); },
                       QStringLiteral("Open to be offered for the chosen client")));
    // Forename and surname are put together from two columns, so that ANNA and PARKER give "ANNA
    // PARKER".
    m_clientName = Cell(grid, row, QStringLiteral("Forename(s)")) + QStringLiteral(" ")
                   + Cell(grid, row, QStringLiteral("Client Name"));
    d.See(QStringLiteral("client"), m_clientName);
}

TRoadTask TClerkRoad::ClientWindow()
{
    // Continues with the list left open by the step before; its selected row decides whose window
    // opens. Both windows are closed again at the end, which leaves the front screen free for the
    // booking.
    TRoadDriver& d = m_driver;
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmClientList"));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Open"))));
    ROAD_AWAIT_INTO(client, d.Window(QStringLiteral("frmClientPersonal")));
    d.Working(client);
    d.See(QStringLiteral("title"), client->windowTitle());
    d.Expect(client->windowTitle() == QStringLiteral("Client Private"), QStringLiteral("the private client's window"));
    // What the clerk checks with the hirer.
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("edtClientNo"), QStringLiteral("#C1001")},
        {QStringLiteral("edtSurname"), QStringLiteral("PARKER")},
        {QStringLiteral("edtForename"), QStringLiteral("ANNA")},
        {QStringLiteral("edtLicenceNo"), QStringLiteral("PARKE853145A99XY")},
        {QStringLiteral("edtContactAddress1"), QStringLiteral("12 MILL LANE")},
        {QStringLiteral("edtContactPostCode"), QStringLiteral("NM1 2AB")},
    };
    // Each field is noted before it is checked, so the results show the value that was there even
    // when it is the wrong one. The comparison is exact, capitals included.
    for (const auto& [name, value] : fields) {
        const QString shown = TRoadDriver::Text(d.Child<QWidget>(client, name));
        d.See(name, shown);
        d.Expect(shown == value, QStringLiteral("%1 shows %2").arg(name, value));
    }
    // Both buttons have to be there for a window that can be edited; only Cancel is used, so the
    // client's record stays as it is.
    d.Expect(d.Button(client, QStringLiteral("Save"))->isEnabled()
                 && d.Button(client, QStringLiteral("Cancel"))->isEnabled(),
             QStringLiteral("Save and Cancel are offered"));
    // Nothing changed: Cancel closes the window, and the list closes after it.
    ROAD_AWAIT(d.Click(d.Button(client, QStringLiteral("Cancel"))));
    // The list's Close is clicked only after the client's window has gone, so the click does not
    // reach a window that still has another one open on top of it.
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmClientPersonal")); },
                       QStringLiteral("the client's window to close")));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Close"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmClientList")); },
                       QStringLiteral("the list of clients to close")));
    d.Working(Front());
}

TRoadTask TClerkRoad::NewBooking()
{
    // Creates the booking that most of the later steps work on and gives it its hirer. It keeps
    // the window in m_booking and the number in m_bookingNo; the number is what finds the booking
    // again once the window has been closed.
    TRoadDriver& d = m_driver;
    ROAD_AWAIT(d.Click(d.Button(Front(), QStringLiteral("New Booking"))));
    ROAD_AWAIT_INTO(create, d.Window(QStringLiteral("frmCreateBooking")));
    d.Working(create);
    d.See(QStringLiteral("title"), create->windowTitle());
    const QString site = TRoadDriver::Text(d.Child<QWidget>(create, QStringLiteral("cboSite")));
    d.See(QStringLiteral("site"), site);
    // The form writes a site as its name with the id in brackets. The clerk chose the site at
    // log-on, so it must be filled in here without being asked for.
    d.Expect(site == QStringLiteral("%1 (%2)").arg(m_case.SiteName(), m_case.SiteId()),
             QStringLiteral("the booking is for the user's site"));
    // Three days from today's morning.
    auto* from = d.Child<QDateEdit>(create, QStringLiteral("dtpFromDate"));
    auto* to = d.Child<QDateEdit>(create, QStringLiteral("dtpToDate"));
    // Only the number of days is typed; the form has to move the second date itself. From the 1st,
    // three days lead to the 4th, which is what daysTo counts as 3.
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(create, QStringLiteral("edtDays")), QStringLiteral("3")));
    d.See(QStringLiteral("charge"), from->text() + QStringLiteral(" to ") + to->text());
    d.Expect(from->date().daysTo(to->date()) == 3, QStringLiteral("three days move the Charge to Date three days on"));
    ROAD_AWAIT(d.Choose(d.Child<QWidget>(create, QStringLiteral("cboGroup")), QStringLiteral("SMALL HATCHBACK (A)")));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(create, QStringLiteral("btnCreateBooking"))));
    // Waits for any window besides the front screen and the form just used, so a message that
    // comes up instead of the booking also ends the wait. The fields read next then show whether
    // it is the booking.
    ROAD_AWAIT(d.Until(
        [] {
            return TRoadDriver::OpenWindowOtherThan(
                       {QStringLiteral("frmFrontScreen"), QStringLiteral("frmCreateBooking")})
                   != nullptr;
        },
        QStringLiteral("the booking window")));
    QWidget* next =
        TRoadDriver::OpenWindowOtherThan({QStringLiteral("frmFrontScreen"), QStringLiteral("frmCreateBooking")});
    // Kept for the steps that go on in this window: the quote and the saving.
    m_booking = next;
    d.Working(next);
    d.See(QStringLiteral("title"), next->windowTitle());
    auto* status = d.Child<QLineEdit>(next, QStringLiteral("dedStatus"));
    m_bookingNo = d.Child<QLineEdit>(next, QStringLiteral("dedBookingNo"))->text();
    d.See(QStringLiteral("booking"), m_bookingNo + QStringLiteral(" ") + status->text());
    // The leading # marks a number given out by the program, and the status shows that nothing is
    // confirmed yet. The number is read now because later steps search for it.
    d.Expect(m_bookingNo.startsWith(u'#') && status->text() == QStringLiteral("ENQUIRY"),
             QStringLiteral("a numbered enquiry"));
    // The hirer: the clerk types the surname and takes the one client found.
    auto* name = d.Child<QLineEdit>(next, QStringLiteral("edtClientName"));
    // The field starts with this request instead of being empty, so the text also proves that no
    // client has been set yet.
    d.Expect(name->text() == QStringLiteral("ALWAYS SEARCH FOR A CLIENT FIRST!"),
             QStringLiteral("the window asks for a client first"));
    ROAD_AWAIT(d.Click(name));
    ROAD_AWAIT(d.Type(name, QStringLiteral("PARKER")));
    ROAD_AWAIT(d.Key(name, Qt::Key_Return));
    // Return in the name field opens the same list window as View > Clients does. Here it works as
    // a picker, with "Select & Close" where the other use has Open.
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmClientList")));
    d.Working(list);
    QTableView* grid = Grid(list, QStringLiteral("grdClients"));
    ROAD_AWAIT(d.Until([grid] { return Row(grid, QStringLiteral("Client Name"), QStringLiteral("PARKER")) >= 0; },
                       QStringLiteral("PARKER in the list of clients")));
    ROAD_AWAIT(ClickRow(grid, Row(grid, QStringLiteral("Client Name"), QStringLiteral("PARKER")), false));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Select & Close"))));
    QPointer<QWidget> booking = next;
    // Two things must have happened: the list is gone and the name has arrived. The booking window
    // is tested first, because the name field belongs to it and may only be read while the window
    // exists.
    ROAD_AWAIT(d.Until(
        [booking, name] {
            return booking && !TRoadDriver::TopWindow(QStringLiteral("frmClientList"))
                   && name->text().contains(QStringLiteral("PARKER"));
        },
        QStringLiteral("the booking to name its client")));
    d.Working(next);
    d.See(QStringLiteral("client"), name->text());
    d.See(QStringLiteral("address"), TRoadDriver::Text(d.Child<QWidget>(next, QStringLiteral("dedAddress1"))));
}

TRoadTask TClerkRoad::Quote()
{
    // Reads the booking made before and compares it with the price worked out by hand. Nothing is
    // clicked, so the window goes to the next step as it is.
    TRoadDriver& d = m_driver;
    QWidget* booking = m_booking;
    d.Expect(booking != nullptr, QStringLiteral("the booking window is open"));
    d.Working(booking);
    // The demonstration tariff: 3 days x 45.00 RENT + 3 x 12.00 CDW = 171.00, VAT 34.20.
    const QList<QPair<QString, QString>> shown{
        {QStringLiteral("edNoOfDays"), QStringLiteral("3")},
        {QStringLiteral("cbGroup"), QStringLiteral("A")},
        {QStringLiteral("dedChargeRate"), QStringLiteral("STD")},
        {QStringLiteral("dedGrossTotal"), QStringLiteral("£205.20")},
        {QStringLiteral("edtBalance"), QStringLiteral("£205.20")},
    };
    // The parts add up as 135.00 + 36.00 = 171.00, and with 34.20 VAT to £205.20. The balance is
    // the same amount because nothing has been paid. The later steps expect this figure again at
    // check-out, payment and invoice.
    for (const auto& [name, value] : shown) {
        const QString text = TRoadDriver::Text(d.Child<QWidget>(booking, name));
        d.See(name, text);
        d.Expect(text == value, QStringLiteral("%1 shows %2").arg(name, value));
    }
    // An enquiry is saved, confirmed or printed; it does not go out yet.
    for (const QString& command : {QStringLiteral("btnOK"), QStringLiteral("btnCancel"), QStringLiteral("btnConfirm"),
                                   QStringLiteral("btnPrint")})
        d.Expect(d.Child<QWidget>(booking, command)->isEnabled(), command + QStringLiteral(" is offered"));
    // The buttons must exist, but each may be either hidden or disabled; both count as not
    // offered.
    for (const QString& command : {QStringLiteral("btnCheckOut"), QStringLiteral("btnCheckIn")}) {
        QWidget* button = d.Child<QWidget>(booking, command);
        d.Expect(!(button->isVisible() && button->isEnabled()),
                 command + QStringLiteral(" is not offered to an enquiry"));
    }
    // Nothing in this step waits, so this statement is what makes the function a coroutine and
    // lets it return a TRoadTask.
    co_return;
}

TRoadTask TClerkRoad::SaveEnquiry()
{
    // Stores the booking and lets its window close. From here on m_booking no longer stands for an
    // open window; the next step finds the booking by number and sets it anew.
    TRoadDriver& d = m_driver;
    QWidget* booking = m_booking;
    d.Expect(booking != nullptr, QStringLiteral("the booking window is open"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnOK"))));
    // An enquiry holds no vehicle on the chart: the clerk is asked, and goes on.
    ROAD_AWAIT_INTO(question, d.Message(QStringLiteral("Do you wish to continue saving as an Enquiry ?")));
    // The question is found by its text, so another message in its place would not be answered by
    // mistake.
    d.See(QStringLiteral("question"), question->text());
    ROAD_AWAIT(d.Click(d.Button(question, QStringLiteral("Yes"))));
    // Saved, the window closes with no word of failure.
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookingNew")); },
                       QStringLiteral("the booking window to close once saved")));
    d.Working(Front());
}

// Opens the list of bookings through the search form and waits until the booking is in it. The
// list stays open for the caller, who fetches it by its window name. Both texts are taken by
// value, since they are needed again after waits.
TRoadTask TClerkRoad::FindBooking(QString ABookingNo, QString AListed)
{
    // What is typed and what is waited for can differ: "DL*" is a pattern and never appears in the
    // list, so the caller names DL2001 as the row to expect. Without a second text the number
    // typed is also the one expected.
    const QString listed = AListed.isEmpty() ? ABookingNo : AListed;
    TRoadDriver& d = m_driver;
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("View"), QStringLiteral("Bookings")}));
    ROAD_AWAIT_INTO(search, d.Window(QStringLiteral("frmSearchBookList")));
    d.Working(search);
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(search, QStringLiteral("edBookingNo")), ABookingNo));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(search, QStringLiteral("pbOK"))));
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmBookList")));
    d.Working(list);
    QTableView* grid = Grid(list, QStringLiteral("grdBookings"));
    // The window can be open before its rows are there, so the row is what is waited for.
    ROAD_AWAIT(d.Until([grid, listed] { return Row(grid, QStringLiteral("Booking No"), listed) >= 0; },
                       QStringLiteral("%1 in the list of bookings").arg(listed)));
}

TRoadTask TClerkRoad::Confirm()
{
    // Opens the stored enquiry and turns it into a booking. As the window was closed in between,
    // the status and the price checked here come back from what was saved.
    TRoadDriver& d = m_driver;
    // The clerk finds the saved enquiry by its number from View > Bookings.
    ROAD_AWAIT(FindBooking(m_bookingNo));
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"));
    QTableView* grid = Grid(list, QStringLiteral("grdBookings"));
    const QString no = m_bookingNo;
    // The grid was filled while FindBooking waited, so the row can be taken at once.
    const int row = Row(grid, QStringLiteral("Booking No"), no);
    d.See(QStringLiteral("listed"),
          Cell(grid, row, QStringLiteral("Booking No")) + u' ' + Cell(grid, row, QStringLiteral("Status")));
    ROAD_AWAIT(ClickRow(grid, row, false));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(list, QStringLiteral("pbView"))));
    ROAD_AWAIT_INTO(booking, d.Window(QStringLiteral("frmBookingNew")));
    // A new window for the same booking; the steps up to the closing in the day sheet step use
    // this one.
    m_booking = booking;
    d.Working(booking);
    auto* status = d.Child<QLineEdit>(booking, QStringLiteral("dedStatus"));
    d.See(QStringLiteral("status"), status->text());
    d.Expect(status->text() == QStringLiteral("ENQUIRY"), QStringLiteral("the enquiry was stored as an enquiry"));
    // The same £205.20 as in the quote: saving and loading again must not change the price.
    d.Expect(TRoadDriver::Text(d.Child<QWidget>(booking, QStringLiteral("dedGrossTotal"))) == QStringLiteral("£205.20"),
             QStringLiteral("the stored quote is £205.20"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnConfirm"))));
    QPointer<QLineEdit> shown = status;
    // Confirmed; once the morning pick-up time has passed the list calls it overdue for pick-up.
    ROAD_AWAIT(d.Until(
        [shown] {
            return shown
                   && (shown->text() == QStringLiteral("BOOKING") || shown->text() == QStringLiteral("OVERDUE_PU"));
        },
        QStringLiteral("the booking to be confirmed")));
    d.See(QStringLiteral("confirmed"), status->text());
    QWidget* checkOut = d.Child<QWidget>(booking, QStringLiteral("btnCheckOut"));
    // The enquiry was not offered this button, so its appearance shows that the confirmation
    // changed what the window allows.
    d.Expect(checkOut->isVisible() && checkOut->isEnabled(),
             QStringLiteral("Check Out is offered to the confirmed booking"));
}

// The steps below are not built yet: they stay on the pending list until the road reaches them.

TRoadTask TClerkRoad::PreRentalCheck()
{
    // Takes the booking from a confirmed one to a car ready to leave. Each window opens the next:
    // the vehicle search, the validation, the insurance questions, the check-out, the check sheet
    // and at last the choice of documents. That last window is left open for the agreement.
    TRoadDriver& d = m_driver;
    QWidget* booking = m_booking;
    d.Expect(booking != nullptr, QStringLiteral("the booking window is open"));
    d.Working(booking);
    // The car: the clerk takes the site's free car of the booked group.
    ROAD_AWAIT(d.Tab(d.Child<QWidget>(booking, QStringLiteral("pgeMisc")), QStringLiteral("Vehicle Details")));
    // The button sits on the vehicle tab, so the tab has to be in front before it can be clicked.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnSelectVehicle"))));
    ROAD_AWAIT_INTO(search, d.Window(QStringLiteral("frmBKVehSearch")));
    d.Working(search);
    QTableView* grid = Grid(search, QStringLiteral("grdVehicles"));
    const QString car = m_case.FreeCar();
    // Which car is free depends on the site, so it comes from the case and not from the road.
    ROAD_AWAIT(d.Until([grid, car] { return Row(grid, QStringLiteral("Current Reg No"), car) >= 0; },
                       QStringLiteral("%1 among the free cars").arg(car)));
    // Every row is noted with its status, so a failure shows what the search offered and not
    // merely that something was wrong.
    QStringList offered;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        offered << Cell(grid, r, QStringLiteral("Current Reg No")) + u' ' + Cell(grid, r, QStringLiteral("Status"));
    d.See(QStringLiteral("offered"), offered.join(QStringLiteral(", ")));
    // All rows are searched as one text; a single ON HIRE anywhere in it fails the check.
    d.Expect(!offered.join(u',').contains(QStringLiteral("ON HIRE")), QStringLiteral("no car on hire is offered"));
    ROAD_AWAIT(ClickRow(grid, Row(grid, QStringLiteral("Current Reg No"), car), false));
    ROAD_AWAIT(d.Click(d.Button(search, QStringLiteral("Select"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBKVehSearch")); },
                       QStringLiteral("the search to close")));
    d.Working(booking);
    // The click comes after the search has closed, when the booking has its car; the validation
    // that follows looks at that car.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnCheckOut"))));
    ROAD_AWAIT_INTO(validation, d.Window(QStringLiteral("BookingValidateCheckOut")));
    d.Working(validation);
    // Nothing conflicts with the free car: every acceptance is ticked already, and OK goes on.
    for (QCheckBox* tick : validation->findChildren<QCheckBox*>())
        if (tick->isVisible()) {
            // Only the visible boxes are looked at, and none is clicked: an unticked one means the
            // program found a conflict where there should be none.
            d.See(tick->text(), tick->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked"));
            d.Expect(tick->isChecked(), tick->text() + QStringLiteral(" is accepted"));
        }
    ROAD_AWAIT(d.Click(d.Button(validation, QStringLiteral("OK"))));
    // The hirer's insurance questions: no accidents, no convictions, No to each question.
    ROAD_AWAIT_INTO(insurance, d.Window(QStringLiteral("frmInsuranceQuestions")));
    d.Working(insurance);
    QTableView* questions = Grid(insurance, QStringLiteral("grdQuestions"));
    // Counted once before the answers, so the loop goes through the questions that were there at
    // the start.
    const int asked = questions->model()->rowCount();
    d.See(QStringLiteral("questions"), QString::number(asked));
    for (int r = 0; r < asked; ++r) {
        // The No button works on the selected question, so each row is chosen before it is
        // answered.
        ROAD_AWAIT(ClickRow(questions, r, false));
        ROAD_AWAIT(d.Click(d.Child<QWidget>(insurance, QStringLiteral("btnNo"))));
    }
    // The caption may hold an & that marks the shortcut letter; it is taken out, so "&Done" is
    // recognised too. Only an unticked box is clicked, as a click would clear one that is ticked.
    for (QCheckBox* done : insurance->findChildren<QCheckBox*>())
        if (done->isVisible() && done->text().remove(u'&') == QStringLiteral("Done") && !done->isChecked())
            ROAD_AWAIT(d.Click(done));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(insurance, QStringLiteral("btnOK"))));
    // The counter's check-out: what the hire costs, then Proceed to the check sheet.
    ROAD_AWAIT_INTO(checkOut, d.Window(QStringLiteral("frmCheckOut")));
    d.Working(checkOut);
    for (const QString& name :
         {QStringLiteral("edtChargeGroup"), QStringLiteral("edtGrossTotal"), QStringLiteral("edtBalance")})
        d.See(name, TRoadDriver::Text(d.Child<QWidget>(checkOut, name)));
    // The amount is looked for inside the text, so it passes with or without a pound sign. It is
    // the price of the quote, now shown by a third window.
    d.Expect(TRoadDriver::Text(d.Child<QWidget>(checkOut, QStringLiteral("edtGrossTotal")))
                 .contains(QStringLiteral("205.20")),
             QStringLiteral("the check-out shows the hire's £205.20"));
    // The demonstration company numbers its rental agreements by hand.
    if (auto* rentalNo = d.Child<QLineEdit>(checkOut, QStringLiteral("DBEdit1")); rentalNo->isVisible())
        ROAD_AWAIT(d.Type(rentalNo, QStringLiteral("RA9001")));
    // The hirer shows a passport as the second identification.
    if (auto* secondId = d.Child<QWidget>(checkOut, QStringLiteral("dedSecondID")); secondId->isVisible())
        ROAD_AWAIT(d.Choose(secondId, QStringLiteral("PASSPORT")));
    // Opens the check sheet first. The booking's status turns to ON HIRE later, and the agreement
    // step waits for that.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(checkOut, QStringLiteral("btnPrintRAAndPutOnHire"))));
    ROAD_AWAIT_INTO(sheet, d.Window(QStringLiteral("frmPreRentalCheckNew")));
    d.Working(sheet);
    // The check sheet: the car's readings come filled in; the clerk walks round it.
    const QString record = QStringLiteral("vgGrid0");
    // These rows are only read. An empty value is noted and not refused; a missing row is a
    // failure.
    for (const QString& reading : {QStringLiteral("MILES"), QStringLiteral("KMS"), QStringLiteral("Fuel Level")}) {
        QTreeWidgetItem* row = SheetRow(d.Child<QTreeWidget>(sheet, record), reading);
        d.Expect(row != nullptr, QStringLiteral("the sheet has %1").arg(reading));
        d.See(reading, row->text(1));
    }
    // The sheet and the grid are handed over by window and name, not as a tree pointer, because
    // each edit rebuilds the grids and would leave a pointer from before it dangling.
    ROAD_AWAIT(EditCell(sheet, record, QStringLiteral("Tyre Tread (mm)"), QStringLiteral("4")));
    ROAD_AWAIT(TickCell(sheet, record, QStringLiteral("Warning Triangle")));
    ROAD_AWAIT(EditCell(sheet, record, QStringLiteral("Condition"), QStringLiteral("Clean")));
    // The values above have to be in the sheet by now. Each edit waited until its value was shown,
    // so nothing is still open in an editor when this is clicked.
    ROAD_AWAIT(d.Click(d.Button(sheet, QStringLiteral("Proceed"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmPreRentalCheckNew")); },
                       QStringLiteral("the check sheet to be saved")));
    // Saved, the car goes out with its papers: the documents to print are offered.
    ROAD_AWAIT_INTO(documents, d.Window(QStringLiteral("frmChooseRA")));
    d.Working(documents);
    // Checked here, since the next step begins with a click on this button.
    d.Expect(d.Button(documents, QStringLiteral("Rental Agreement"))->isEnabled(),
             QStringLiteral("the rental agreement is offered"));
}

TRoadTask TClerkRoad::RentalAgreement()
{
    // Prints the agreement from the window the check-out left open, then checks that the booking
    // has become a hire.
    TRoadDriver& d = m_driver;
    QWidget* documents = TRoadDriver::TopWindow(QStringLiteral("frmChooseRA"));
    d.Expect(documents != nullptr, QStringLiteral("the documents are offered"));
    ROAD_AWAIT(d.Click(d.Button(documents, QStringLiteral("Rental Agreement"))));
    ROAD_AWAIT_INTO(charges, d.Message(QStringLiteral("Do you want to Print Charges ?")));
    ROAD_AWAIT(d.Click(d.Button(charges, QStringLiteral("Yes"))));
    const QStringList known{QStringLiteral("frmFrontScreen"), QStringLiteral("frmBookList"),
                            QStringLiteral("frmBookingNew"), QStringLiteral("frmChooseRA")};
    // The question about the charges may still be open for a moment after its answer, so message
    // boxes do not count. The wait ends with a real window that is not among the known ones.
    ROAD_AWAIT(d.Until(
        [known] {
            QWidget* w = TRoadDriver::OpenWindowOtherThan(known);
            return w && !qobject_cast<QMessageBox*>(w);
        },
        QStringLiteral("the rental agreement")));
    ROAD_AWAIT_INTO(layouts, d.Window(QStringLiteral("frmRAChoice")));
    d.Working(layouts);
    // The window has one table, which is found by its type.
    QTableView* choices = layouts->findChild<QTableView*>();
    d.Expect(choices != nullptr, QStringLiteral("the agreement layouts are listed"));
    // A row of -1 means that the layout is missing, which is checked before the click uses the
    // number.
    const int standard = Row(choices, QStringLiteral("RA Description"), QStringLiteral("Standard agreement"));
    d.Expect(standard >= 0, QStringLiteral("the standard agreement is offered"));
    ROAD_AWAIT(ClickRow(choices, standard, false));
    ROAD_AWAIT(d.Click(d.Button(layouts, QStringLiteral("OK"))));
    // The agreement is laid out from its layout beside the program.
    ROAD_AWAIT(PrintToPdf(QStringLiteral("rental-agreement.pdf"), QStringLiteral("the agreement")));
    // The car is out: the booking is on hire under the agreement's number.
    QPointer<QWidget> booking = m_booking;
    // The status field is looked up in the window at each turn, so the wait does not depend on the
    // field staying the same object. While the window or the field is missing, it goes on waiting.
    ROAD_AWAIT(d.Until(
        [booking] {
            auto* status = booking ? booking->findChild<QLineEdit*>(QStringLiteral("dedStatus")) : nullptr;
            return status && status->text() == QStringLiteral("ON HIRE");
        },
        QStringLiteral("the booking to be on hire")));
    d.Working(booking);
    const QString rentalNo = d.Child<QLineEdit>(booking, QStringLiteral("dedRentalNo"))->text();
    d.See(QStringLiteral("rental no"), rentalNo);
    // RA9001 was typed into the check-out; finding it in the booking shows that the number
    // travelled from that form to the stored hire.
    d.Expect(rentalNo == QStringLiteral("RA9001"), QStringLiteral("the hire carries the agreement's number"));
    QWidget* checkIn = d.Child<QWidget>(booking, QStringLiteral("btnCheckIn"));
    d.Expect(checkIn->isVisible() && checkIn->isEnabled(), QStringLiteral("Check In is offered to the hire"));
}

TRoadTask TClerkRoad::CheckIn()
{
    // Brings the car back and enters its readings. The check-in window stays open and is kept in
    // m_checkIn, since payment and final invoice both start from it.
    TRoadDriver& d = m_driver;
    QWidget* booking = m_booking;
    d.Expect(booking != nullptr, QStringLiteral("the booking window is open"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnCheckIn"))));
    const QStringList known{QStringLiteral("frmFrontScreen"), QStringLiteral("frmBookList"),
                            QStringLiteral("frmBookingNew")};
    // Any new window ends this wait; the next line then asks for the check-in by name.
    ROAD_AWAIT(d.Until([known] { return TRoadDriver::OpenWindowOtherThan(known) != nullptr; },
                       QStringLiteral("the check-in")));
    ROAD_AWAIT_INTO(checkIn, d.Window(QStringLiteral("frmCheckIn")));
    d.Working(checkIn);
    d.See(QStringLiteral("check-out odometer"),
          TRoadDriver::Text(d.Child<QWidget>(checkIn, QStringLiteral("PROdometer"))));
    // The car is back: Returned, then the readings at the counter.
    ROAD_AWAIT(d.Click(d.Button(checkIn, QStringLiteral("Returned"))));
    QPointer<QWidget> window = checkIn;
    const QStringList shown = known + QStringList{QStringLiteral("frmCheckIn")};
    // Returned can lead straight to the new status or put another window in between, so either of
    // them ends the wait. The list of known windows now includes the check-in, otherwise it would
    // end the wait itself.
    ROAD_AWAIT(d.Until(
        [window, shown] {
            auto* status = window ? window->findChild<QLineEdit*>(QStringLiteral("dedStatus")) : nullptr;
            return (status && status->text() == QStringLiteral("RETURNED")) || TRoadDriver::OpenWindowOtherThan(shown);
        },
        QStringLiteral("the return")));
    // Back before it is due: the clerk keeps the hire charged as booked.
    if (QWidget* dates = TRoadDriver::TopWindow(QStringLiteral("frmBookingCheckInDates"))) {
        // This window comes up only when the car is back early, so it is answered if it is there
        // and not demanded.
        d.Working(dates);
        ROAD_AWAIT(d.Click(d.Button(dates, QStringLiteral("OK"))));
    }
    // A second wait for the status, needed because the first one may have ended on the dates
    // window. When the status was already RETURNED, it is met at once.
    ROAD_AWAIT(d.Until(
        [window] {
            auto* status = window ? window->findChild<QLineEdit*>(QStringLiteral("dedStatus")) : nullptr;
            return status && status->text() == QStringLiteral("RETURNED");
        },
        QStringLiteral("the booking to be returned")));
    // Nothing happened on the road: no incident to report.
    if (QMessageBox* risk = TRoadDriver::OpenMessage();
        risk && risk->text().contains(QStringLiteral("Do you wish to report an incident with Quorvel Risk?"))) {
        // The question is optional as well: it is answered with No when it is open and skipped
        // when it is not.
        d.See(QStringLiteral("asked"), risk->text());
        ROAD_AWAIT(d.Click(d.Button(risk, QStringLiteral("No"))));
    }
    d.Working(checkIn);
    // The clerk works in the window in front and tabs out of the odometer, as the form expects.
    ROAD_AWAIT(d.Act(
        [window] {
            if (window)
                window->activateWindow();
        },
        QStringLiteral("the check-in in front")));
    // Activation is a request to the window system and may take effect later, so it is waited for
    // before anything is typed.
    ROAD_AWAIT(d.Until([window] { return window && window->isActiveWindow(); },
                       QStringLiteral("the check-in to be in front")));
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(checkIn, QStringLiteral("CIOdometer")), QStringLiteral("15250")));
    // Leaving the field is what makes the form take over the reading; the miles driven are read
    // only after that.
    ROAD_AWAIT(d.Key(d.Child<QLineEdit>(checkIn, QStringLiteral("CIOdometer")), Qt::Key_Tab));
    ROAD_AWAIT(d.Choose(d.Child<QWidget>(checkIn, QStringLiteral("CIFuelLevel")), QStringLiteral("3/4")));
    ROAD_AWAIT(d.Choose(d.Child<QWidget>(checkIn, QStringLiteral("CICondition")), QStringLiteral("Clean")));
    const QString driven = TRoadDriver::Text(d.Child<QWidget>(checkIn, QStringLiteral("lblMilesDriven")));
    d.See(QStringLiteral("miles driven"), driven);
    // With 15250 typed, 250 miles mean that the car left at 15000. The figure is worked out by the
    // form and never typed.
    d.Expect(driven == QStringLiteral("250"), QStringLiteral("the miles driven are the odometers' difference"));
    // Set last, so the member is filled only when the whole check-in went well.
    m_checkIn = checkIn;
}

TRoadTask TClerkRoad::FinalInvoice()
{
    // Runs after the payment: the invoice is expected to show the money as paid. It finishes the
    // hire, answers the questions on the way, reads the invoice and closes the windows down to the
    // booking.
    TRoadDriver& d = m_driver;
    // The same window twice: the guarded pointer is for the conditions that are tested again
    // later, the plain one for direct use here.
    QPointer<QWidget> window = m_checkIn;
    QWidget* checkIn = m_checkIn;
    d.Expect(checkIn != nullptr, QStringLiteral("the check-in window is open"));
    d.Working(checkIn);
    // Finished: the hire is finalised and checked in.
    ROAD_AWAIT(d.Click(d.Button(checkIn, QStringLiteral("Finished"))));
    ROAD_AWAIT_INTO(sure, d.Message(QStringLiteral("Are you sure you wish to finish this booking?")));
    ROAD_AWAIT(d.Click(d.Button(sure, QStringLiteral("Yes"))));
    // The questions on the way, answered as the clerk does: charged as booked, no incident.
    const QList<QPair<QString, QString>> answers{
        {QStringLiteral("by more than the predefined Grace Period"), QStringLiteral("No")},
        {QStringLiteral("Do you wish to report an incident with Quorvel Risk?"), QStringLiteral("No")},
        {QStringLiteral("Fuel Levels are different from Check Out To Check In"), QStringLiteral("Yes")},
        {QStringLiteral("Are you sure that all charges are complete and Correct ?"), QStringLiteral("Yes")},
    };
    // False as well when the window or its status field is gone, so a window that closes too early
    // shows up as a failed expectation and not as a crash.
    const auto checkedIn = [window] {
        auto* status = window ? window->findChild<QLineEdit*>(QStringLiteral("dedStatus")) : nullptr;
        return status && status->text() == QStringLiteral("CHECKED IN");
    };
    // How many questions come, and in which order, is left open. The loop answers them one at a
    // time until the status is reached, and stops after eight so that a question which keeps
    // coming back cannot hold the walk for ever.
    for (int asked = 0; asked < 8 && !checkedIn(); ++asked) {
        ROAD_AWAIT(d.Until([checkedIn] { return checkedIn() || TRoadDriver::OpenMessage() != nullptr; },
                           QStringLiteral("the booking to be checked in")));
        QMessageBox* box = TRoadDriver::OpenMessage();
        // The wait ended with no message open, so it was the status that ended it.
        if (!box)
            break;
        QString button;
        // The question is recognised by a part of its text, so amounts or names inside it do not
        // matter. One that matches nothing leaves the button empty, and the expectation below
        // reports its words.
        for (const auto& [text, answer] : answers)
            if (box->text().contains(text))
                button = answer;
        d.Expect(!button.isEmpty(), QStringLiteral("an expected question, not \"%1\"").arg(box->text().simplified()));
        // Sixty characters are enough to recognise the question in the results, and simplified()
        // puts it on one line.
        d.See(QStringLiteral("asked"), box->text().simplified().left(60) + QStringLiteral("… ") + button);
        ROAD_AWAIT(d.Click(d.Button(box, button)));
    }
    // Catches the case in which the loop used up its eight turns without reaching the status.
    d.Expect(checkedIn(), QStringLiteral("the booking is checked in"));
    // The final invoice the check-in made.
    ROAD_AWAIT(d.Click(d.Button(checkIn, QStringLiteral("View Invoice"))));
    const QStringList known{QStringLiteral("frmFrontScreen"), QStringLiteral("frmBookList"),
                            QStringLiteral("frmBookingNew"), QStringLiteral("frmCheckIn")};
    // The known windows include the check-in, which stays open behind the invoice.
    ROAD_AWAIT(d.Until([known] { return TRoadDriver::OpenWindowOtherThan(known) != nullptr; },
                       QStringLiteral("the final invoice")));
    ROAD_AWAIT_INTO(invoice, d.Window(QStringLiteral("frmInvoice")));
    d.Working(invoice);
    // The quote's money, paid in full.
    const QList<QPair<QString, QString>> totals{{QStringLiteral("edtGross"), QStringLiteral("205.20")},
                                                {QStringLiteral("edtTotalPayment"), QStringLiteral("205.20")},
                                                {QStringLiteral("edtBalance"), QStringLiteral("0.00")}};
    // The invoice writes its amounts without a pound sign, unlike the booking window. 205.20 less
    // the payment of 205.20 leaves 0.00.
    for (const auto& [name, value] : totals) {
        const QString shown = TRoadDriver::Text(d.Child<QWidget>(invoice, name));
        d.See(name, shown);
        d.Expect(shown == value, QStringLiteral("%1 shows %2").arg(name, value));
    }
    // Finished made it final: numbered, and not offered to finalise again.
    const QString invoiceNo = TRoadDriver::Text(d.Child<QWidget>(invoice, QStringLiteral("edtInvoiceNo")));
    d.See(QStringLiteral("invoice no"), invoiceNo);
    // What the number is does not matter, only that there is one; blanks alone do not count.
    d.Expect(!invoiceNo.trimmed().isEmpty(), QStringLiteral("the final invoice carries its number"));
    QWidget* finalise = d.Child<QWidget>(invoice, QStringLiteral("btnFinaliseInvoice"));
    // Hidden or disabled, either will do. A button still on offer would mean that the invoice is
    // not final yet.
    d.Expect(!(finalise->isVisible() && finalise->isEnabled()),
             QStringLiteral("a final invoice is not finalised again"));
    ROAD_AWAIT(d.Click(d.Button(invoice, QStringLiteral("OK"))));
    // The invoice goes first and the check-in after it, since Done belongs to the window
    // underneath.
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmInvoice")); },
                       QStringLiteral("the invoice to close")));
    ROAD_AWAIT(d.Click(d.Button(checkIn, QStringLiteral("Done"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmCheckIn")); },
                       QStringLiteral("the check-in to close")));
    // The booking window: checked in; nothing sends the car out again.
    QWidget* booking = m_booking;
    d.Working(booking);
    QPointer<QWidget> shown = booking;
    // The check-in window showed this status before, but the booking window has a field of its own
    // that must catch up. It is waited for, as the update may come after the check-in has closed.
    ROAD_AWAIT(d.Until(
        [shown] {
            auto* status = shown ? shown->findChild<QLineEdit*>(QStringLiteral("dedStatus")) : nullptr;
            return status && status->text() == QStringLiteral("CHECKED IN");
        },
        QStringLiteral("the booking window to say CHECKED IN")));
    QWidget* out = d.Child<QWidget>(booking, QStringLiteral("btnCheckOut"));
    // The same button was offered after the confirmation, so it has to have been withdrawn since.
    d.Expect(!(out->isVisible() && out->isEnabled()), QStringLiteral("Check Out is not offered to a checked-in hire"));
}

TRoadTask TClerkRoad::Payment()
{
    // Pays the hire from the check-in window, before the hire is finished. The check-in stays open
    // and is the working window again at the end, ready for the next step.
    TRoadDriver& d = m_driver;
    QWidget* checkIn = m_checkIn;
    d.Expect(checkIn != nullptr, QStringLiteral("the check-in window is open"));
    ROAD_AWAIT(d.Click(d.Button(checkIn, QStringLiteral("Payments"))));
    const QStringList known{QStringLiteral("frmFrontScreen"), QStringLiteral("frmBookList"),
                            QStringLiteral("frmBookingNew"), QStringLiteral("frmCheckIn")};
    ROAD_AWAIT_INTO(payments, d.Window(QStringLiteral("frmPayments")));
    d.Working(payments);
    // The amount owed is the whole price, which shows that the return and the new readings have
    // added no charge so far.
    const QString owed = TRoadDriver::Text(d.Child<QLabel>(payments, QStringLiteral("lblTotalBalance")));
    d.See(QStringLiteral("owed"), owed);
    d.Expect(owed == QStringLiteral("£205.20"), QStringLiteral("the hire owes its £205.20"));
    // The hirer pays the whole hire in cash.
    ROAD_AWAIT(d.Click(d.Button(payments, QStringLiteral("New Payment"))));
    // The method is chosen before the amount is typed, and Save comes last. The amount is the full
    // £205.20, so that the balance can come to nothing.
    ROAD_AWAIT(d.Choose(d.Child<QWidget>(payments, QStringLiteral("cmbMethodsOfPayment")), QStringLiteral("CASH")));
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(payments, QStringLiteral("dbPayment")), QStringLiteral("205.20")));
    ROAD_AWAIT(d.Click(d.Button(payments, QStringLiteral("Save"))));
    QPointer<QWidget> window = payments;
    // The balance tells that the payment was stored: £205.20 owed less £205.20 paid is £0.00. The
    // label is looked up each time, and no label counts as not paid yet.
    ROAD_AWAIT(d.Until(
        [window] {
            auto* balance = window ? window->findChild<QLabel*>(QStringLiteral("lblTotalBalance")) : nullptr;
            return balance && TRoadDriver::Text(balance) == QStringLiteral("£0.00");
        },
        QStringLiteral("the balance to come to £0.00")));
    d.See(QStringLiteral("paid"), TRoadDriver::Text(d.Child<QLabel>(payments, QStringLiteral("lblTotalPaid"))));
    ROAD_AWAIT(d.Click(d.Button(payments, QStringLiteral("Done"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmPayments")); },
                       QStringLiteral("the payments to close")));
    // The booking's own window says the same.
    QPointer<QWidget> booking = m_booking;
    // A different window with a balance field of its own. It was opened before the payment, so it
    // has to be brought up to date by the program, and that may take a moment.
    ROAD_AWAIT(d.Until(
        [booking] {
            auto* balance = booking ? booking->findChild<QWidget*>(QStringLiteral("edtBalance")) : nullptr;
            return balance && TRoadDriver::Text(balance) == QStringLiteral("£0.00");
        },
        QStringLiteral("the booking window's balance to come to £0.00")));
    d.Working(m_checkIn);
}

TRoadTask TClerkRoad::DaySheet()
{
    // Puts the day's takings on a sheet. The windows of the hire are closed first, so the step
    // starts from the front screen alone.
    TRoadDriver& d = m_driver;
    // The hire is done: the clerk closes its window and the list, and cashes up.
    if (QWidget* booking = m_booking) {
        // OK and not Cancel here, which ends the window's use the way a clerk ends a finished
        // booking.
        ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnOK"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookingNew")); },
                           QStringLiteral("the booking window to close")));
    }
    if (QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"))) {
        // The list was opened by the confirm step and has been behind the booking ever since. When
        // it is not open there is nothing to close.
        ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Done"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookList")); },
                           QStringLiteral("the booking list to close")));
    }
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("View"), QStringLiteral("Management"), QStringLiteral("Day Sheets")}));
    ROAD_AWAIT_INTO(sheets, d.Window(QStringLiteral("frmDaySheets")));
    d.Working(sheets);
    QTableView* grid = Grid(sheets, QStringLiteral("grdDaySheets"));
    // The count is taken before the sheet is generated, so that the wait below does not depend on
    // how many sheets the database already holds.
    const int before = grid->model()->rowCount();
    d.See(QStringLiteral("sheets"), QString::number(before));
    // Today's takings, the hire's £205.20 among them, go on a new sheet.
    ROAD_AWAIT(d.Click(d.Button(sheets, QStringLiteral("Generate Day Sheet"))));
    ROAD_AWAIT_INTO(done, d.Message(QStringLiteral("Day Sheet generated")));
    ROAD_AWAIT(d.Click(d.Button(done, QStringLiteral("OK"))));
    QPointer<QTableView> rows = grid;
    // Exactly one more: with two sheets before, three must be listed. A second new sheet would not
    // end the wait.
    ROAD_AWAIT(d.Until([rows, before] { return rows && rows->model()->rowCount() == before + 1; },
                       QStringLiteral("the new day sheet")));
    // Written the way the list writes its dates, with two digits for day and month, since the row
    // is found by comparing texts.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const int row = Row(grid, QStringLiteral("Date"), today);
    d.Expect(row >= 0, QStringLiteral("today's sheet is listed"));
    d.See(QStringLiteral("new sheet"), Cell(grid, row, QStringLiteral("Banking Sheet Ref")) + u' '
                                           + Cell(grid, row, QStringLiteral("Date")) + u' '
                                           + Cell(grid, row, QStringLiteral("Site ID")));
    // The sheet must belong to the site chosen at log-on, which is HQ in one case and NTH in the
    // other.
    d.Expect(Cell(grid, row, QStringLiteral("Site ID")) == m_case.SiteId(),
             QStringLiteral("the sheet is the site's own"));
}

TRoadTask TClerkRoad::BookingTotals()
{
    // Shows the totals under the list of bookings and checks that this does not disturb the chosen
    // row. The button is pressed three times in all, so the totals are shown again at the end.
    TRoadDriver& d = m_driver;
    if (QWidget* sheets = TRoadDriver::TopWindow(QStringLiteral("frmDaySheets"))) {
        ROAD_AWAIT(d.Click(d.Button(sheets, QStringLiteral("Close"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmDaySheets")); },
                           QStringLiteral("the day sheets to close")));
    }
    // The hire just done, in the list with its totals.
    ROAD_AWAIT(FindBooking(m_bookingNo));
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"));
    QTableView* grid = Grid(list, QStringLiteral("grdBookings"));
    ROAD_AWAIT(ClickRow(grid, Row(grid, QStringLiteral("Booking No"), m_bookingNo), false));
    QWidget* view = d.Child<QWidget>(list, QStringLiteral("pbView"));
    // The buttons depend on the selected row. View being enabled is the starting point that the
    // checks below must find unchanged.
    ROAD_AWAIT(
        d.Until([view] { return view->isEnabled(); }, QStringLiteral("View to be offered for the chosen booking")));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(list, QStringLiteral("pbShowTotals"))));
    auto* totals = d.Child<QAbstractButton>(list, QStringLiteral("pbShowTotals"));
    // The button's caption tells the state: it reads "Hide Totals" while they are shown. The
    // caption is waited for, so that the checks that follow look at the finished list.
    ROAD_AWAIT(d.Until([totals] { return totals->text() == QStringLiteral("Hide Totals"); },
                       QStringLiteral("the totals to be shown")));
    // The chosen booking is still chosen: View and Extend stay offered.
    for (const QString& command : {QStringLiteral("pbView"), QStringLiteral("pbExtend")}) {
        // These buttons go dead when the selection is lost, which makes them the sign that the row
        // is still chosen.
        QWidget* button = d.Child<QWidget>(list, command);
        d.Expect(button->isEnabled(), command + QStringLiteral(" is still offered with the totals shown"));
    }
    // The totals sit under their columns, and those columns are in view.
    const QHeaderView* header = grid->horizontalHeader();
    const auto* model = grid->model();
    for (const auto& [caption, total] : {std::pair{QStringLiteral("Sub Total"), QStringLiteral("171.00")}}) {
        // The column's number is found by its caption. A -1 left over means that the list has no
        // such column, and that is checked before the number is used.
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        d.Expect(column >= 0, QStringLiteral("the list has the column ") + caption);
        // The position is counted from the left edge of the visible part, so it is negative for a
        // column scrolled out to the left.
        const int left = header->sectionViewportPosition(column);
        d.See(caption + QStringLiteral(" column at"), QString::number(left));
        // The whole column must be inside. With 800 pixels in view, a column at 700 that is 80
        // wide ends at 780 and passes; one at 740 ends at 820 and does not.
        d.Expect(left >= 0 && left + header->sectionSize(column) <= grid->viewport()->width(),
                 QStringLiteral("the column %1 is in view").arg(caption));
        d.See(caption, Cell(grid, Row(grid, QStringLiteral("Booking No"), m_bookingNo), caption));
        // The sub total is the price before VAT: 205.20 less 34.20 is 171.00.
        d.Expect(Cell(grid, Row(grid, QStringLiteral("Booking No"), m_bookingNo), caption).contains(total),
                 QStringLiteral("the hire's %1 is %2").arg(caption, total));
    }
    // Hidden again and shown again, the chosen booking stays chosen.
    for (const QString& caption : {QStringLiteral("Show Totals"), QStringLiteral("Hide Totals")}) {
        // The totals are shown when the loop starts, so the first click hides them and the caption
        // becomes "Show Totals"; the second click brings them back.
        ROAD_AWAIT(d.Click(totals));
        ROAD_AWAIT(d.Until([totals, caption] { return totals->text() == caption; },
                           QStringLiteral("the button to read ") + caption));
        d.Expect(view->isEnabled(), QStringLiteral("View is still offered once the button reads ") + caption);
    }
    d.Working(list);
}

TRoadTask TClerkRoad::ChangeoverHire()
{
    // Works on a hire of the demonstration data, so its figures do not depend on what the walk has
    // done. The window stays open and is handed over in m_booking, for the next step to close.
    TRoadDriver& d = m_driver;
    // The demonstration van hire on the road for a week, its van changed half way.
    const QString no = QStringLiteral("DB1003");
    // The list from the step before is closed first, so that the one found by name afterwards is
    // the new list and not the old one.
    if (QWidget* done = TRoadDriver::TopWindow(QStringLiteral("frmBookList"))) {
        ROAD_AWAIT(d.Click(d.Button(done, QStringLiteral("Done"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookList")); },
                           QStringLiteral("the booking list to close")));
    }
    ROAD_AWAIT(FindBooking(no));
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"));
    QTableView* grid = Grid(list, QStringLiteral("grdBookings"));
    // FindBooking has waited for this row, so it is there when it is looked up.
    ROAD_AWAIT(ClickRow(grid, Row(grid, QStringLiteral("Booking No"), no), false));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(list, QStringLiteral("pbView"))));
    ROAD_AWAIT_INTO(booking, d.Window(QStringLiteral("frmBookingNew")));
    d.Working(booking);
    // What it was priced at is what its dates count: a re-price changes nothing.
    const QList<QPair<QString, QString>> shown{
        {QStringLiteral("dedBookingNo"), no},
        {QStringLiteral("edNoOfDays"), QStringLiteral("7")},
        {QStringLiteral("dedPrimaryDriver"), QStringLiteral("DAVID OKAFOR")},
        {QStringLiteral("dedGrossTotal"), QStringLiteral("£604.80")},
    };
    // The whole text has to match, but not its capitals, so a driver written as "David Okafor"
    // passes as well.
    for (const auto& [name, value] : shown) {
        const QString text = TRoadDriver::Text(d.Child<QWidget>(booking, name));
        d.See(name, text);
        d.Expect(text.compare(value, Qt::CaseInsensitive) == 0, QStringLiteral("%1 shows %2").arg(name, value));
    }
    // Replaces the window of the clerk's own booking, which was closed in the day sheet step; the
    // number in m_bookingNo still belongs to that earlier booking.
    m_booking = booking;
}

TRoadTask TClerkRoad::VehicleList()
{
    // Clears away the hire and its list, then opens the list of vehicles and checks what it shows.
    // The vehicle list is left open; the report viewer step closes it.
    TRoadDriver& d = m_driver;
    // The hire looked at is left as it was.
    if (QWidget* booking = m_booking) {
        // Cancel and not OK, since the booking was opened only to be read and must not be saved
        // again.
        ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnCancel"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookingNew")); },
                           QStringLiteral("the booking window to close")));
    }
    if (QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"))) {
        ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Done"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookList")); },
                           QStringLiteral("the booking list to close")));
    }
    ROAD_AWAIT(OpenVehicleList());
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmVehicleList"));
    // Opened from the front screen the list is not a picker: it offers its batch process and
    // closes with "Close".
    d.Button(list, QStringLiteral("Batch Process"));
    d.Button(list, QStringLiteral("Close"));
    QTableView* grid = Grid(list, QStringLiteral("grdVehicles"));
    // The list can be open before its rows are filled in, so one known vehicle is waited for. The
    // other rows are read only after that.
    ROAD_AWAIT(d.Until([grid] { return Row(grid, QStringLiteral("Current Reg No"), QStringLiteral("DM25 VAN")) >= 0; },
                       QStringLiteral("DM25 VAN in the list of vehicles")));
    // Each vehicle runs on its model's fuel.
    for (const auto& [reg, fuel] : {std::pair{QStringLiteral("DM25 VAN"), QStringLiteral("DIESEL")},
                                    std::pair{QStringLiteral("DM25 HAT"), QStringLiteral("PETROL")}}) {
        // The row is checked before the cells are read. One diesel and one petrol vehicle are
        // compared, so a column that shows the same fuel for every row fails on one of them.
        const int row = Row(grid, QStringLiteral("Current Reg No"), reg);
        d.Expect(row >= 0, reg + QStringLiteral(" is listed"));
        d.See(reg, Cell(grid, row, QStringLiteral("Model")) + u' ' + Cell(grid, row, QStringLiteral("Fuel Type")));
        d.Expect(Cell(grid, row, QStringLiteral("Fuel Type")) == fuel, QStringLiteral("%1 runs on %2").arg(reg, fuel));
    }
    // A site's code is short: its columns are not as wide as twenty characters make them.
    const QHeaderView* header = grid->horizontalHeader();
    // Measured in the header's own font, so the limit follows the font in use and is not a fixed
    // number of pixels.
    const QFontMetrics metrics(header->font());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        // Two columns hold a site and both are measured; a list that has neither passes without a
        // check.
        if (caption != QStringLiteral("Site") && caption != QStringLiteral("Base Site"))
            continue;
        d.See(caption + QStringLiteral(" width"), QString::number(header->sectionSize(c)));
        // The limit is the width of fourteen zeros. At 8 pixels each that is 112, while a column
        // made for twenty characters would take 160 and fail.
        d.Expect(header->sectionSize(c) <= metrics.horizontalAdvance(QString(14, u'0')),
                 QStringLiteral("the %1 column is not wider than it needs").arg(caption));
    }
}

// A menu entry the administrator's role is granted and the branch role is not: whether the
// walk goes on into it (the administrator).
bool TClerkRoad::AdministratorsEntry(const QStringList& AEntry)
{
    // Checks one menu entry for both kinds of user and tells the caller whether to go on. The
    // steps of the administrator's windows begin with it and end at once on false, so for the
    // branch user the refusal is all that is checked.
    TRoadDriver& d = m_driver;
    const QString caption = AEntry.last();
    QAction* action = TRoadDriver::MenuAction(Front(), AEntry);
    d.Expect(action != nullptr, AEntry.join(QStringLiteral(" > ")) + QStringLiteral(" is there"));
    d.See(caption, action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // Compared with the role in both directions: an entry open to the branch user is as wrong as
    // one closed to the administrator.
    d.Expect(action->isEnabled() == m_case.Administrator(),
             caption + QStringLiteral(" is enabled for the administrator only"));
    // The answer comes from the case and not from the menu, so a wrongly enabled entry does not
    // send the branch user into the window.
    return m_case.Administrator();
}

// The report browser from the front screen: the server's reports in their folders.
TRoadTask TClerkRoad::ReportViewer()
{
    // Looks at the reports the server offers and closes the viewer again; none of them is run.
    TRoadDriver& d = m_driver;
    // The list from the vehicle step may still be open. Both names are tried, and a window that is
    // not open is passed over.
    for (const char* open : {"frmVehicleList", "frmVehicleSearch"})
        if (QWidget* w = TRoadDriver::TopWindow(QLatin1String(open)))
            w->close();
    const QStringList entry = {QStringLiteral("Management"), QStringLiteral("Reports"),
                               QStringLiteral("Run Report Viewer")};
    // The viewer is the administrator's: the branch role is not granted it.
    if (!AdministratorsEntry(entry))
        co_return;
    // Reached only by the administrator; for the branch user the step has ended above and counts
    // by its menu check alone.
    ROAD_AWAIT(d.Menu(Front(), entry));
    ROAD_AWAIT_INTO(viewer, d.Window(QStringLiteral("frmQuorvelReportViewerkbmMWClientMain")));
    d.Working(viewer);
    auto* tree = d.Child<QTreeWidget>(viewer, QStringLiteral("tvReports"));
    // The tree is filled after the window has opened, so its first entry is waited for.
    ROAD_AWAIT(d.Until([tree] { return tree && tree->topLevelItemCount() > 0; },
                       QStringLiteral("the server's reports in the tree")));
    QStringList reports;
    // Items without children are the reports, and those with children are the folders around them.
    // Only the former are collected.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->childCount() == 0)
            reports << (*it)->text(0);
    d.See(QStringLiteral("reports"), reports.join(QStringLiteral(", ")));
    // Each name must be in the list as a whole; a report that merely has "note" in its name does
    // not count.
    d.Expect(reports.contains(QStringLiteral("deliverycollection")) && reports.contains(QStringLiteral("note")),
             QStringLiteral("the delivery and collection report and the note are listed"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(viewer, QStringLiteral("btnClose"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmQuorvelReportViewerkbmMWClientMain")); },
                       QStringLiteral("the report viewer to close")));
    d.Working(Front());
}

// The booking list printed through its shipped layout: the output options, then the preview.
TRoadTask TClerkRoad::BookingListReport()
{
    // Prints the list of bookings as it stands. The search is by a pattern, so the report can hold
    // more than one line.
    TRoadDriver& d = m_driver;
    // The list is filled with everything that begins with DL, and DL2001 is the row that shows the
    // search has answered.
    ROAD_AWAIT(FindBooking(QStringLiteral("DL*"), QStringLiteral("DL2001")));
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Print Report"))));
    ROAD_AWAIT_INTO(options, d.Window(QStringLiteral("frmOutputOptions")));
    d.Working(options);
    d.See(QStringLiteral("options"), options->windowTitle());
    // The title is checked as well as the window's name, since it is what the clerk reads.
    d.Expect(options->windowTitle() == QStringLiteral("Output Options"), QStringLiteral("the output options are asked"));
    ROAD_AWAIT(d.Click(d.Button(options, QStringLiteral("OK"))));
    ROAD_AWAIT_INTO(preview, d.Window(QStringLiteral("frmReportPreview")));
    d.Working(preview);
    d.See(QStringLiteral("preview"), preview->windowTitle());
    d.Expect(preview->windowTitle() == QStringLiteral("Report Preview"), QStringLiteral("the list is previewed"));
    // Closed from here and not by a button. The wait that follows makes sure it has gone before
    // the list is used again.
    preview->close();
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmReportPreview")); },
                       QStringLiteral("the preview to close")));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Done"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookList")); },
                       QStringLiteral("the booking list to close")));
    d.Working(Front());
}

// The questions a vehicle group asks at check-out, from the group setup window.
TRoadTask TClerkRoad::GroupQuestions()
{
    // Follows one vehicle group to its linked question. It does not use AdministratorsEntry,
    // because here a branch user who has been granted the entry may walk on.
    TRoadDriver& d = m_driver;
    // Windows of the steps before are closed if they are still open, so that the front screen is
    // free to be worked in.
    for (const char* open : {"frmQuorvelReportViewerkbmMWClientMain", "frmVehicleList", "frmVehicleSearch"})
        if (QWidget* w = TRoadDriver::TopWindow(QLatin1String(open)))
            w->close();
    const QStringList entry = {QStringLiteral("Tools"), QStringLiteral("Advanced Setup"),
                               QStringLiteral("Vehicle Groups")};
    QAction* action = TRoadDriver::MenuAction(Front(), entry);
    d.Expect(action != nullptr, QStringLiteral("Tools > Advanced Setup > Vehicle Groups is there"));
    d.See(QStringLiteral("Vehicle Groups"), action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // A disabled entry ends the step. That is in order for the branch user and a failure for the
    // administrator.
    if (!action->isEnabled()) {
        d.Expect(!m_case.Administrator(), QStringLiteral("the administrator may set up vehicle groups"));
        co_return;
    }
    ROAD_AWAIT(d.Menu(Front(), entry));
    ROAD_AWAIT_INTO(setup, d.Window(QStringLiteral("frmVehicleSetup")));
    d.Working(setup);
    QTableView* groups = Grid(setup, QStringLiteral("grdGroups"));
    // The list of groups is filled after the window opens; the group is waited for and then looked
    // up again for the click.
    ROAD_AWAIT(d.Until([groups] { return Row(groups, QStringLiteral("GroupName"), QStringLiteral("LWB")) >= 0; },
                       QStringLiteral("the LWB group in the list")));
    ROAD_AWAIT(ClickRow(groups, Row(groups, QStringLiteral("GroupName"), QStringLiteral("LWB")), false));
    // The questions shown are those of the group selected in the list, which is why the row is
    // clicked first.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(setup, QStringLiteral("btnGroupQuestions"))));
    ROAD_AWAIT_INTO(questions, d.Window(QStringLiteral("frmGroupQuestions")));
    d.Working(questions);
    QTableView* linked = Grid(questions, QStringLiteral("grdLinked"));
    const QString question = QStringLiteral("Has the driver held a full licence for three years?");
    // The question is found by its full text. It is one of the demonstration data, so its
    // appearance shows that the link to this group was loaded.
    ROAD_AWAIT(d.Until([linked, question] { return Row(linked, QStringLiteral("Question"), question) >= 0; },
                       QStringLiteral("the LWB group's question among the linked ones")));
    d.See(QStringLiteral("linked"), Cell(linked, 0, QStringLiteral("Question")));
    ROAD_AWAIT(d.Click(d.Button(questions, QStringLiteral("Done"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmGroupQuestions")); },
                       QStringLiteral("the group questions to close")));
    // The setup is closed only after the questions opened from it have gone. Nothing was changed
    // in either.
    setup->close();
    d.Working(Front());
}
// Tools > Mobile: the mobile daily diary for a site that uses the mobile application only, and
// the drivers' map with its legend.
TRoadTask TClerkRoad::DriversMap()
{
    // Checks an entry that depends on the site and then opens the map, which both users may do.
    TRoadDriver& d = m_driver;
    QAction* diary =
        TRoadDriver::MenuAction(Front(), {QStringLiteral("Tools"), QStringLiteral("Mobile"), QStringLiteral("Mobile Daily Diary")});
    const bool mobileSite = m_case.Administrator(); // the head office uses it, the Northam branch does not
    d.See(QStringLiteral("Mobile Daily Diary"), diary && diary->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    // An entry that is missing counts as hidden. At the head office it has to be visible, at the
    // branch it must not be.
    d.Expect((diary && diary->isVisible()) == mobileSite,
             QStringLiteral("the mobile daily diary is offered only at a mobile site"));
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("Tools"), QStringLiteral("Mobile"), QStringLiteral("Where are my drivers?")}));
    ROAD_AWAIT_INTO(map, d.Window(QStringLiteral("frmDisplayDelivery")));
    d.Working(map);
    d.See(QStringLiteral("caption"), map->windowTitle());
    d.Expect(map->windowTitle() == QStringLiteral("Where are my drivers?"), QStringLiteral("the drivers' map opens"));
    auto* legend = d.Child<QWidget>(map, QStringLiteral("gbLegend"));
    // The legend exists from the start and is only made visible later, so it can be looked up
    // before the button is clicked.
    d.Expect(legend && !legend->isVisible(), QStringLiteral("the legend is hidden at first"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(map, QStringLiteral("btnShowDrivers"))));
    // The same widget as above, now expected to be visible: together the two checks show that the
    // button is what brings it up.
    ROAD_AWAIT(d.Until([legend] { return legend && legend->isVisible(); }, QStringLiteral("the drivers' legend")));
    ROAD_AWAIT(ClickToClose(d.Child<QWidget>(map, QStringLiteral("btnClose")), QStringLiteral("frmDisplayDelivery"),
                            QStringLiteral("the drivers' map to close")));
    d.Working(Front());
}

// A vehicle's trackers from its window: the portal asks who acts, then shows one tab a tracker.
TRoadTask TClerkRoad::VehicleTracker()
{
    // Goes from the vehicle list through a vehicle's window to its trackers, and closes all of
    // them on the way back.
    TRoadDriver& d = m_driver;
    const QString registration = QStringLiteral("DM24 ABC");
    ROAD_AWAIT(OpenVehicleList());
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmVehicleList"));
    QTableView* grid = Grid(list, QStringLiteral("grdVehicles"));
    ROAD_AWAIT(d.Until([grid, registration] { return Row(grid, QStringLiteral("Current Reg No"), registration) >= 0; },
                       registration + QStringLiteral(" in the list of vehicles")));
    // A double click here, which opens the vehicle at once instead of only selecting its row.
    ROAD_AWAIT(ClickRow(grid, Row(grid, QStringLiteral("Current Reg No"), registration), true));
    ROAD_AWAIT_INTO(vehicle, d.Window(QStringLiteral("frmVehicleDets")));
    d.Working(vehicle);
    // The command is found as an action and not as a button, so it does not matter where the
    // window shows it. The pointer is guarded, as the action belongs to the window.
    QPointer<QAction> tracker = vehicle->findChild<QAction*>(QStringLiteral("acViewTracker"));
    d.Expect(tracker && tracker->isEnabled(), QStringLiteral("View Tracker is offered"));
    // The failed expectation is already noted; without the action there is nothing to go on with.
    if (!tracker || !tracker->isEnabled())
        co_return;
    ROAD_AWAIT(d.Act(
        [tracker] {
            if (tracker)
                tracker->trigger();
        },
        QStringLiteral("View Tracker")));
    // The portal's calls act for a person who says who he is.
    ROAD_AWAIT_INTO(password, d.Window(QStringLiteral("frmPassword")));
    d.Working(password);
    // The password is the one used at log-on, as it is the same person who is asked again.
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(password, QStringLiteral("edPassword")), m_case.Password));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(password, QStringLiteral("pkOK"))));
    ROAD_AWAIT_INTO(details, d.Window(QStringLiteral("frmTrackerDetails")));
    d.Working(details);
    auto* tabs = d.Child<QTabWidget>(details, QStringLiteral("pcTrackers"));
    QStringList captions;
    // The pointer is part of the loop's condition, so a missing tab widget gives an empty list and
    // fails the count below.
    for (int i = 0; tabs && i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    d.See(QStringLiteral("trackers"), captions.join(QStringLiteral(", ")));
    // The demonstration vehicle has two trackers, so two tabs are expected. The captions are noted
    // above and not compared.
    d.Expect(captions.size() == 2, QStringLiteral("the fitted unit and the plug-in each have a tab"));
    ROAD_AWAIT(ClickToClose(d.Child<QWidget>(details, QStringLiteral("btnClose")), QStringLiteral("frmTrackerDetails"),
                            QStringLiteral("the tracker window to close")));
    // The window is captured as a guarded pointer under the same name. Its Cancel action is looked
    // up at the moment it is needed, and nothing happens when either has gone.
    ROAD_AWAIT(d.Act(
        [vehicle = QPointer<QWidget>(vehicle)] {
            if (auto* cancel = vehicle ? vehicle->findChild<QAction*>(QStringLiteral("acCancel")) : nullptr)
                cancel->trigger();
        },
        QStringLiteral("Cancel")));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmVehicleDets")); },
                       QStringLiteral("the vehicle window to close")));
    // The list comes back after the vehicle.
    if (QWidget* again = TRoadDriver::TopWindow(QStringLiteral("frmVehicleList"))) {
        // Only when the list is open. It is looked up again instead of using the pointer from the
        // start of the step, since the list may have been closed and made anew in the meantime.
        ROAD_AWAIT(ClickToClose(d.Button(again, QStringLiteral("Close")), QStringLiteral("frmVehicleList"),
                                QStringLiteral("the vehicle list to close")));
    }
    d.Working(Front());
}

// View › Vehicles and its search: the list of vehicles is left open.
TRoadTask TClerkRoad::OpenVehicleList()
{
    // Shared by the vehicle list and the tracker step. Callers fetch the list by its window name
    // and have to wait for the row they need, since this waits for the window only.
    TRoadDriver& d = m_driver;
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("View"), QStringLiteral("Vehicles")}));
    ROAD_AWAIT_INTO(search, d.Window(QStringLiteral("frmVehicleSearch")));
    d.Working(search);
    // No search term is typed, so the search runs with what the form starts with.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(search, QStringLiteral("btnSearch"))));
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmVehicleList")));
    d.Working(list);
}

// The button's click and the closing of its window belong together; AWhat is the text a failed
// wait reports. The window is named and not passed as a pointer, so nothing is held on to that the
// click may destroy.
TRoadTask TClerkRoad::ClickToClose(QWidget* AButton, QString AWindow, QString AWhat)
{
    TRoadDriver& d = m_driver;
    ROAD_AWAIT(d.Click(AButton));
    ROAD_AWAIT(d.Until([AWindow] { return !TRoadDriver::TopWindow(AWindow); }, AWhat));
}

TRoadTask TClerkRoad::BookingDocuments()
{
    // Opens the clerk's first booking again, by the number kept since it was made, and prints a
    // document from it. This shows that a finished hire can still be opened and printed.
    TRoadDriver& d = m_driver;
    // The clerk's own hire, back and invoiced: its vehicles and extensions sheet is printed.
    const QString no = m_bookingNo;
    // Searches anew, since the lists of the earlier steps have been closed.
    ROAD_AWAIT(FindBooking(no));
    QWidget* list = TRoadDriver::TopWindow(QStringLiteral("frmBookList"));
    QTableView* grid = Grid(list, QStringLiteral("grdBookings"));
    ROAD_AWAIT(ClickRow(grid, Row(grid, QStringLiteral("Booking No"), no), false));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(list, QStringLiteral("pbView"))));
    ROAD_AWAIT_INTO(booking, d.Window(QStringLiteral("frmBookingNew")));
    d.Working(booking);
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnPrint"))));
    ROAD_AWAIT_INTO(documents, d.Window(QStringLiteral("frmChooseRA")));
    d.Working(documents);
    // The same window offered the rental agreement at check-out; this is another of its documents.
    ROAD_AWAIT(d.Click(d.Button(documents, QStringLiteral("Changeovers/Extensions"))));
    ROAD_AWAIT(PrintToPdf(QStringLiteral("vehicles-and-extensions.pdf"), QStringLiteral("the sheet")));
    const QStringList known{QStringLiteral("frmFrontScreen"), QStringLiteral("frmBookList"),
                            QStringLiteral("frmBookingNew")};
    // The wait is for the absence of any further window, so it covers the output options and the
    // choice of documents, whichever of them closes last.
    ROAD_AWAIT(d.Until([known] { return TRoadDriver::OpenWindowOtherThan(known) == nullptr; },
                       QStringLiteral("the documents to be done")));
    // The booking was opened for printing only, so it is left without saving.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(booking, QStringLiteral("btnCancel"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookingNew")); },
                       QStringLiteral("the booking window to close")));
    if (QWidget* done = TRoadDriver::TopWindow(QStringLiteral("frmBookList"))) {
        ROAD_AWAIT(d.Click(d.Button(done, QStringLiteral("Done"))));
        ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmBookList")); },
                           QStringLiteral("the booking list to close")));
    }
    d.Working(Front());
}

// Sends a document to a file through the output options and checks that a PDF came of it. The
// caller must already have started the print, because the first thing here is to wait for the
// options window. The file goes into the screenshot folder under the given name.
TRoadTask TClerkRoad::PrintToPdf(QString AFileName, QString AWhat)
{
    TRoadDriver& d = m_driver;
    ROAD_AWAIT_INTO(output, d.Window(QStringLiteral("frmOutputOptions")));
    d.Working(output);
    const QString pdf = QDir(m_case.ShotFolder).filePath(AFileName);
    // A file left from an earlier print would satisfy the check of the size at once, so it is
    // removed before the print begins.
    QFile::remove(pdf);
    // The choice is a radio button as wide as the window: it is chosen by its key, not by a
    // click in its middle, which lies beside its label.
    ROAD_AWAIT(d.Key(d.Button(output, QStringLiteral("File")), Qt::Key_Space));
    // The name is typed after File has been chosen, since it belongs to that choice.
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(output, QStringLiteral("edFileName")), pdf));
    ROAD_AWAIT(d.Click(d.Button(output, QStringLiteral("OK"))));
    // A new QFileInfo is made at each turn, so the size is read from the disk and not remembered.
    // A file that does not exist has size 0, and one that has only been created stays below the
    // limit until its content is written.
    ROAD_AWAIT(
        d.Until([pdf] { return QFileInfo(pdf).size() > 1000; }, AWhat + QStringLiteral(" to be printed"), 60000));
    QFile printed(pdf);
    // Every PDF begins with these five characters; a file of another kind with the right name and
    // size fails here.
    d.Expect(printed.open(QIODevice::ReadOnly) && printed.read(5) == "%PDF-",
             AWhat + QStringLiteral(" is a PDF document"));
    d.See(QStringLiteral("printed"),
          QStringLiteral("%1 (%2 bytes)").arg(QFileInfo(pdf).fileName()).arg(QFileInfo(pdf).size()));
}

TRoadTask TClerkRoad::TasksDailyDiary()
{
    // Opens the diary of tasks, reads its row count, changes to the first tab and closes it. Both
    // users may do this.
    TRoadDriver& d = m_driver;
    // The button's action is found by its object name on the front screen, as it is not reached
    // through a menu here.
    auto* action = Front()->findChild<QAction*>(QStringLiteral("acTasksDailyDiary"));
    d.Expect(action && action->isEnabled(), QStringLiteral("the tasks diary's button is there and enabled"));
    if (!action || !action->isEnabled())
        co_return;
    ROAD_AWAIT(d.Act([action] { action->trigger(); }, QStringLiteral("the tasks diary's button")));
    ROAD_AWAIT_INTO(diary, d.Window(QStringLiteral("frmDailyDiaryTasks")));
    d.Working(diary);
    auto* rows = d.Child<QLabel>(diary, QStringLiteral("pnlRowCount"));
    d.See(QStringLiteral("tasks"), rows ? rows->text() : QString());
    // The ending is compared and not the number, so any count of tasks passes. The text itself
    // shows that the query has been answered.
    d.Expect(rows && rows->text().endsWith(QStringLiteral("returned.")), QStringLiteral("the tasks diary counts its rows"));
    auto* tabs = d.Child<QTabBar>(diary, QStringLiteral("tabDiaries"));
    if (tabs) {
        // The tab is set by its index, 0, and not by a click.
        ROAD_AWAIT(d.Act([tabs] { tabs->setCurrentIndex(0); }, QStringLiteral("the Daily Diary tab")));
        d.Working(diary);
        // Noted only: how many bookings the day has depends on the data, so nothing is expected of
        // it.
        d.See(QStringLiteral("bookings"), rows ? rows->text() : QString());
    }
    // Taken from the diary and not from the front screen, so that it is this window's Close that
    // is triggered.
    auto* close = diary->findChild<QAction*>(QStringLiteral("actClose"));
    ROAD_AWAIT(d.Act([close] { close->trigger(); }, QStringLiteral("Close")));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmDailyDiaryTasks")); },
                       QStringLiteral("the tasks diary to close")));
    d.Working(Front());
}

// The e-mail templates from the front screen: the stored templates listed, one opened in the
// editor with its name and text.
TRoadTask TClerkRoad::EmailTemplates()
{
    // Lists the stored templates and opens one of them in the editor. Nothing is changed, and both
    // windows are closed again.
    TRoadDriver& d = m_driver;
    const QStringList entry = {QStringLiteral("Tools"), QStringLiteral("Advanced Setup"),
                               QStringLiteral("Email Templates")};
    // The templates are set up by the administrator: the branch role is not granted them.
    QAction* action = TRoadDriver::MenuAction(Front(), entry);
    d.Expect(action != nullptr, QStringLiteral("Tools > Advanced Setup > Email Templates is there"));
    d.See(QStringLiteral("Email Templates"), action->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // Both directions are checked: the branch user must find the entry disabled, and the step ends
    // there for him.
    d.Expect(action->isEnabled() == m_case.Administrator(),
             QStringLiteral("Email Templates is enabled for the administrator only"));
    if (!m_case.Administrator())
        co_return;
    ROAD_AWAIT(d.Menu(Front(), entry));
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmTemplateList")));
    d.Working(list);
    QTableView* grid = Grid(list, QStringLiteral("grdList"));
    // Any row ends the wait. The template looked for is then demanded separately, so its absence
    // is reported as such and not as a list that never came.
    ROAD_AWAIT(d.Until([grid] { return grid->model() && grid->model()->rowCount() > 0; },
                       QStringLiteral("the stored templates listed")));
    d.See(QStringLiteral("status"), TRoadDriver::Text(d.Child<QWidget>(list, QStringLiteral("lblStatus"))));
    const int row = Row(grid, QStringLiteral("Template Type"), QStringLiteral("General Booking Email Body"));
    d.Expect(row >= 0, QStringLiteral("the general booking body carried over from the earlier texts is listed"));
    // A double click opens the editor on this row.
    ROAD_AWAIT(ClickRow(grid, row, true));
    ROAD_AWAIT_INTO(editor, d.Window(QStringLiteral("frmTemplateEditor")));
    d.Working(editor);
    auto* text = d.Child<QTextEdit>(editor, QStringLiteral("RichViewEdit1"));
    d.See(QStringLiteral("template name"), TRoadDriver::Text(d.Child<QWidget>(editor, QStringLiteral("edtTemplateName"))));
    // The tag must still stand in the text as it was stored. A booking number in its place would
    // mean that the template had been filled in already.
    d.Expect(text->toPlainText().contains(QStringLiteral("<% BOOKING.BOOKING_NO %>")),
             QStringLiteral("the template's text shows its booking number tag"));
    editor->close();
    // The editor was opened from the list, so it is gone before the list is closed.
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmTemplateEditor")); },
                       QStringLiteral("the editor to close")));
    list->close();
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmTemplateList")); },
                       QStringLiteral("the template list to close")));
    d.Working(Front());
}

// The loan calculator from the Tools menu: the example loan's schedule to the penny.
TRoadTask TClerkRoad::LoanCalculator()
{
    // Works out a loan with the values the form starts with; nothing is typed, so the expected
    // figures depend on those values alone.
    TRoadDriver& d = m_driver;
    // The report viewer is closed if an earlier step left it open; when it is not there, nothing
    // happens.
    if (QWidget* viewer = TRoadDriver::TopWindow(QStringLiteral("frmQuorvelReportViewerkbmMWClientMain")))
        viewer->close();
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("Tools"), QStringLiteral("Calculators"), QStringLiteral("Loan")}));
    ROAD_AWAIT_INTO(loan, d.Window(QStringLiteral("frmLoan")));
    d.Working(loan);
    ROAD_AWAIT(d.Click(d.Child<QWidget>(loan, QStringLiteral("btnCalculate"))));
    QTableView* grid = Grid(loan, QStringLiteral("grdPayments"));
    // Exactly 36 rows, one for each month, so a schedule that is still being filled does not end
    // the wait early.
    ROAD_AWAIT(d.Until([grid] { return grid->model()->rowCount() == 36; }, QStringLiteral("36 monthly payments")));
    // The search finds the first ID that contains a 1. Payment 1 stands above 10 to 19 in the
    // schedule, so the first hit is the right one.
    const int first = Row(grid, QStringLiteral("ID"), QStringLiteral("1"));
    d.Expect(first >= 0, QStringLiteral("the first payment is listed"));
    d.See(QStringLiteral("first payment"), Cell(grid, first, QStringLiteral("Monthly Payment")));
    // The amount is looked for inside the text, whether or not it has a currency sign. The
    // rounding difference of the schedule is put on this payment, so it is the one to compare.
    d.Expect(Cell(grid, first, QStringLiteral("Monthly Payment")).contains(QLatin1String("321.85")),
             QStringLiteral("the first payment carries the penny left over"));
    ROAD_AWAIT(d.Click(d.Button(loan, QStringLiteral("Close"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmLoan")); },
                       QStringLiteral("the loan calculator to close")));
    d.Working(Front());
}

// The standard reports from the front screen: the booking revenue page's start, and one report
// previewed.
TRoadTask TClerkRoad::StandardReports()
{
    // Looks at the starting state of one page, then prints the report of another to a file. The
    // branch user is done after the menu check.
    TRoadDriver& d = m_driver;
    const QStringList entry = {QStringLiteral("Management"), QStringLiteral("Reports"),
                               QStringLiteral("Run Standard Reports")};
    if (!AdministratorsEntry(entry))
        co_return;
    ROAD_AWAIT(d.Menu(Front(), entry));
    ROAD_AWAIT_INTO(window, d.Window(QStringLiteral("frmStandardReports")));
    d.Working(window);
    // Finds a side bar button by its caption, or null when there is none. It searches inside the
    // side bar only, so a button with the same caption elsewhere in the window is not taken.
    const auto sideBarItem = [window](const QString& ACaption) -> QWidget* {
        for (auto* button : window->findChild<QWidget*>(QStringLiteral("sbReports"))->findChildren<QToolButton*>())
            if (button->text() == ACaption)
                return button;
        return nullptr;
    };
    ROAD_AWAIT(d.Click(sideBarItem(QStringLiteral("Booking Revenue Report"))));
    auto* site = d.Child<QLineEdit>(window, QStringLiteral("edSite27"));
    // The field is found even while its page is hidden, so its becoming visible is the sign that
    // the page is in front.
    ROAD_AWAIT(d.Until([site] { return site->isVisible(); }, QStringLiteral("the booking revenue page")));
    d.See(QStringLiteral("booking revenue site"), site->text());
    // Only the ending is compared; what stands before the comma is not part of the check.
    d.Expect(site->text().endsWith(QLatin1String(", All")), QStringLiteral("the booking revenue page starts on all sites"));
    // No analysis has been made at this point, so the button that would print its summary must not
    // be on offer.
    d.Expect(!d.Child<QWidget>(window, QStringLiteral("btnAnalysisSummary"))->isEnabled(),
             QStringLiteral("the analysis reports wait for an analysis"));
    ROAD_AWAIT(d.Click(sideBarItem(QStringLiteral("Vehicle By Group"))));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(window, QStringLiteral("btnVehicleByGroup"))));
    ROAD_AWAIT_INTO(options, d.Window(QStringLiteral("frmOutputOptions")));
    d.Working(options);
    // No preview module beside the walked program: the report goes to a PDF beside the screenshots.
    QPointer<QAbstractButton> toFile(d.Child<QAbstractButton>(options, QStringLiteral("rbFile")));
    // The button is clicked through its own function and not with the mouse, so the place of its
    // label does not matter.
    ROAD_AWAIT(d.Act(
        [toFile] {
            if (toFile)
                toFile->click();
        },
        QStringLiteral("choosing File")));
    d.Expect(toFile && toFile->isChecked(), QStringLiteral("the report goes to a file"));
    const QString pdf = QDir(m_case.ShotFolder).filePath(QStringLiteral("vehicles-by-group.pdf"));
    // As in PrintToPdf, an old file must not be mistaken for the new one.
    QFile::remove(pdf);
    ROAD_AWAIT(d.Type(d.Child<QLineEdit>(options, QStringLiteral("edFileName")), pdf));
    QWidget* ok = nullptr;
    // The button is found by its caption without the shortcut mark, so "&OK" and "OK" are the
    // same.
    for (auto* b : options->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == QLatin1String("OK"))
            ok = b;
    d.Expect(ok != nullptr, QStringLiteral("the output options have OK"));
    ROAD_AWAIT(d.Click(ok));
    // More than 1000 bytes means that the content has been written and not just the file created.
    // The limit of 60000 leaves time for the report to be made.
    ROAD_AWAIT(d.Until([pdf] { return QFileInfo(pdf).size() > 1000; }, QStringLiteral("the report to be written"),
                       60000));
    QFile written(pdf);
    // The first five characters tell a PDF from any other file.
    d.Expect(written.open(QIODevice::ReadOnly) && written.read(5) == "%PDF-",
             QStringLiteral("the vehicles by group report is a PDF document"));
    d.See(QStringLiteral("printed"),
          QStringLiteral("%1 (%2 bytes)").arg(QFileInfo(pdf).fileName()).arg(QFileInfo(pdf).size()));
    d.Working(window);
    // The report window stays open behind the output options, so it is closed here, after the file
    // has been checked.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(window, QStringLiteral("pbClose"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmStandardReports")); },
                       QStringLiteral("the standard reports to close")));
    d.Working(Front());
}

TRoadTask TClerkRoad::GridChart()
{
    // Opens the allocation chart by vehicle and checks that it is filled. Both users are expected
    // to have its button.
    TRoadDriver& d = m_driver;
    auto* action = Front()->findChild<QAction*>(QStringLiteral("acAllocationChart_ByVehicle"));
    d.Expect(action && action->isEnabled(), QStringLiteral("the By Vehicle chart's button is there and enabled"));
    // Without the button the step ends here, after the failure has been noted; the lines below
    // would use a null pointer.
    if (!action || !action->isEnabled())
        co_return;
    ROAD_AWAIT(d.Act([action] { action->trigger(); }, QStringLiteral("the By Vehicle chart's button")));
    ROAD_AWAIT_INTO(chart, d.Window(QStringLiteral("frmAllocChartVehicle")));
    d.Working(chart);
    QTableView* vehicles = Grid(chart, QStringLiteral("grdVehicles"));
    // Read as soon as the window is found, with no wait for rows: the chart has to be filled by
    // the time it is shown.
    const int rows = vehicles ? vehicles->model()->rowCount() : 0;
    d.See(QStringLiteral("vehicles"), QString::number(rows));
    d.Expect(rows > 0, QStringLiteral("the chart lists the site's vehicles"));
    auto* unallocated = d.Child<QLabel>(chart, QStringLiteral("pnlUnallocated"));
    d.See(QStringLiteral("unallocated"), unallocated ? unallocated->text() : QString());
    // The ending begins with a blank, so something must stand before it, as in "3 Unallocated
    // Bookings". The number itself depends on the data and is noted only.
    d.Expect(unallocated && unallocated->text().endsWith(QStringLiteral(" Unallocated Bookings")),
             QStringLiteral("the chart counts its unallocated bookings"));
    auto* ok = d.Child<QAbstractButton>(chart, QStringLiteral("btnOK"));
    // The button is clicked through its own function. OK closes the chart, and nothing on it has
    // been moved.
    ROAD_AWAIT(d.Act([ok] { ok->click(); }, QStringLiteral("OK")));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmAllocChartVehicle")); },
                       QStringLiteral("the chart to close")));
    d.Working(Front());
}

TRoadTask TClerkRoad::WorkshopChart()
{
    // Opens the workshop's chart from the menu and checks only that its scheduler is visible. What
    // is planned on it is not looked at.
    TRoadDriver& d = m_driver;
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("View"), QStringLiteral("Allocation Chart"),
                                QStringLiteral("Workshop Alloc Chart")}));
    ROAD_AWAIT_INTO(chart, d.Window(QStringLiteral("frmWorkshopAllocChart")));
    d.Working(chart);
    QWidget* scheduler = d.Child<QWidget>(chart, QStringLiteral("Scheduler"));
    // The widget must be visible as well as present, since a hidden one would leave the window
    // empty.
    d.Expect(scheduler && scheduler->isVisible(), QStringLiteral("the workshop's scheduler is shown"));
    d.See(QStringLiteral("chart caption"), chart->windowTitle());
    ROAD_AWAIT(d.Click(d.Button(chart, QStringLiteral("Close"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmWorkshopAllocChart")); },
                       QStringLiteral("the workshop chart to close")));
    d.Working(Front());
}

// The management reports (the register printed to a file) and the utilisation reports (the
// period's vehicle statistics) from the front screen: the administrator's, refused to the branch.
TRoadTask TClerkRoad::ManagementReports()
{
    // Two windows in one step: the register of rental agreements, printed to a file, and the
    // utilisation figures, worked out for the period the form starts with.
    TRoadDriver& d = m_driver;
    const QStringList management = {QStringLiteral("Management"), QStringLiteral("Reports"), QStringLiteral("Run Reports")};
    const QStringList utilization = {QStringLiteral("Management"), QStringLiteral("Reports"),
                                     QStringLiteral("Run Utilization Reports")};
    // Both entries are checked before either is opened, so the branch user's refusal is tested for
    // each of them. The answer depends only on the role, so one result serves for both.
    const bool administrator = AdministratorsEntry(management);
    AdministratorsEntry(utilization);
    if (!administrator)
        co_return;
    ROAD_AWAIT(d.Menu(Front(), management));
    ROAD_AWAIT_INTO(reports, d.Window(QStringLiteral("frmMngReports")));
    d.Working(reports);
    auto* site = d.Child<QLineEdit>(reports, QStringLiteral("edSite"));
    d.See(QStringLiteral("register site"), site ? site->text() : QString());
    // Any site passes as long as the field is filled; the register needs one, and none is typed
    // here.
    d.Expect(site && !site->text().isEmpty(), QStringLiteral("the register starts on the current site"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(reports, QStringLiteral("btnViewRA_Register"))));
    // The button has started the print, and the helper takes it from the output options to the
    // finished file.
    ROAD_AWAIT(PrintToPdf(QStringLiteral("ra-register.pdf"), QStringLiteral("the rental agreement register")));
    d.Working(reports);
    ROAD_AWAIT(ClickToClose(d.Child<QWidget>(reports, QStringLiteral("btnDone")), QStringLiteral("frmMngReports"),
                            QStringLiteral("the management reports")));
    d.Working(Front());

    // Starts only after the first window has closed and the front screen is the working window
    // again.
    ROAD_AWAIT(d.Menu(Front(), utilization));
    ROAD_AWAIT_INTO(window, d.Window(QStringLiteral("frmUtilizationReports")));
    d.Working(window);
    ROAD_AWAIT(d.Click(d.Child<QWidget>(window, QStringLiteral("btnGenerateVehicleData"))));
    QTableView* vehicles = Grid(window, QStringLiteral("grdVehicles"));
    // The figures are made after the click, so the first row is waited for.
    ROAD_AWAIT(d.Until([vehicles] { return vehicles && vehicles->model()->rowCount() > 0; },
                       QStringLiteral("the week's vehicle statistics")));
    d.See(QStringLiteral("vehicles"), QString::number(vehicles ? vehicles->model()->rowCount() : 0));
    // The first vehicle's days are noted as an example of the figures; with no rows or no such
    // column the text would be empty.
    d.See(QStringLiteral("first available days"), vehicles ? Cell(vehicles, 0, QStringLiteral("AvailableDays")) : QString());
    ROAD_AWAIT(ClickToClose(d.Child<QWidget>(window, QStringLiteral("pbClose")), QStringLiteral("frmUtilizationReports"),
                            QStringLiteral("the utilisation reports")));
    d.Working(Front());
}

// Tools > Import Account Balances: the administrator's; the file chooser opens, and cancelled it
// imports nothing and says so.
TRoadTask TClerkRoad::ImportAccountData()
{
    // Goes only as far as the file chooser and cancels it, so no balances are changed by the walk.
    TRoadDriver& d = m_driver;
    const QStringList entry = {QStringLiteral("Tools"), QStringLiteral("Import Account Balances")};
    if (!AdministratorsEntry(entry))
        co_return;
    ROAD_AWAIT(d.Menu(Front(), entry));
    // The chooser is found by its type as the modal window in front, not by an object name as the
    // program's own windows are.
    ROAD_AWAIT_INTO(open, d.Until([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
                                  QStringLiteral("the balance file chooser")));
    (void)open;
    // The wait says only that the chooser is there, so it is fetched here for use.
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    d.Working(chooser);
    d.See(QStringLiteral("filter"), chooser->nameFilters().join(QStringLiteral(";;")));
    // The filters are compared with capitals as written, so "*.csv" alone would not pass.
    d.Expect(chooser->nameFilters().join(QString()).contains(QLatin1String("*.CSV")),
             QStringLiteral("the chooser offers the balance files"));
    QPointer<QFileDialog> dialog(chooser);
    // Rejecting is what the Cancel button of a file dialog does. The pointer is guarded, as the
    // dialog is gone once it has been rejected.
    ROAD_AWAIT(d.Act([dialog] { if (dialog) dialog->reject(); }, QStringLiteral("Cancel")));
    // The program has to say that nothing was chosen; ending in silence would let this wait run
    // out.
    ROAD_AWAIT_INTO(refused, d.Message(QStringLiteral("No File Selected")));
    d.See(QStringLiteral("message"), refused->text());
    ROAD_AWAIT(d.Click(d.Button(refused, QStringLiteral("OK"))));
    d.Working(Front());
}

// Tools > Custom Data Export: the stored queries, the demonstration company's pivot query run
// into the cube and arranged by site. The administrator's only: the branch role is not granted it.
TRoadTask TClerkRoad::CustomDataExport()
{
    // Runs a stored query into the cube and arranges it. The query list stays open behind the
    // cube, so the two are closed in turn at the end.
    TRoadDriver& d = m_driver;
    const QStringList entry = {QStringLiteral("Tools"), QStringLiteral("Custom Data Export")};
    if (!AdministratorsEntry(entry))
        co_return;
    ROAD_AWAIT(d.Menu(Front(), entry));
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmUserDefinedQueryList")));
    d.Working(list);
    auto* name = d.Child<QLineEdit>(list, QStringLiteral("edName"));
    d.See(QStringLiteral("query"), name ? name->text() : QString());
    // The query is already selected when the list opens, so Execute can be clicked without
    // choosing a row.
    d.Expect(name && name->text() == QStringLiteral("Fleet by site and group"),
             QStringLiteral("the demonstration pivot query is listed"));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(list, QStringLiteral("btnExecute"))));
    ROAD_AWAIT_INTO(cube, d.Window(QStringLiteral("frmExecutePivotCube")));
    d.Working(cube);
    QPointer<QComboBox> rows(d.Child<QComboBox>(cube, QStringLiteral("cboRowField")));
    // The entry is set by its text. In a list without free text this selects the matching entry,
    // and changes nothing when there is none.
    ROAD_AWAIT(d.Act(
        [rows] {
            if (rows)
                rows->setCurrentText(QStringLiteral("Site"));
        },
        QStringLiteral("sites down the rows")));
    QTableView* grid = Grid(cube, QStringLiteral("grdCube"));
    // More than one row, because the company has more than one site; a cube not yet arranged by
    // site could show a single one.
    ROAD_AWAIT(d.Until([grid] { return grid && grid->model()->rowCount() > 1; },
                       QStringLiteral("the fleet's sites in the cube")));
    d.See(QStringLiteral("cube rows"), QString::number(grid->model()->rowCount()));
    d.Working(cube);
    // The cube first, then the list it was opened from.
    ROAD_AWAIT(d.Click(d.Child<QWidget>(cube, QStringLiteral("btnDone"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmExecutePivotCube")); },
                       QStringLiteral("the cube to close")));
    ROAD_AWAIT(d.Click(d.Child<QWidget>(list, QStringLiteral("btnClose"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmUserDefinedQueryList")); },
                       QStringLiteral("the queries to close")));
    d.Working(Front());
}

// Tools > Post to Accounts: the Postings window, the administrator's only.
TRoadTask TClerkRoad::PostToAccounts()
{
    // Opens the posting window without a configuration and checks that it says so. Nothing is
    // posted.
    TRoadDriver& d = m_driver;
    const QStringList entry = {QStringLiteral("Tools"), QStringLiteral("Post to Accounts")};
    if (!AdministratorsEntry(entry))
        co_return;
    ROAD_AWAIT(d.Menu(Front(), entry));
    // The road's program folder names no posting configuration: the window asks for one.
    ROAD_AWAIT_INTO(question, d.Message(QStringLiteral("No posting configuration specified.")));
    d.See(QStringLiteral("asked"), question->text());
    // No turns down the choice of a configuration; the window is expected to open all the same.
    ROAD_AWAIT(d.Click(d.Button(question, QStringLiteral("No"))));
    ROAD_AWAIT_INTO(window, d.Window(QStringLiteral("frmPostingMain")));
    d.Working(window);
    d.See(QStringLiteral("caption"), window->windowTitle());
    d.Expect(window->windowTitle() == QLatin1String("Postings"), QStringLiteral("the Postings window is open"));
    auto* status = d.Child<QLabel>(window, QStringLiteral("StatusBar"));
    d.See(QStringLiteral("status"), status->text());
    // Only the beginning is compared, so the rest of the sentence may change without breaking the
    // step.
    d.Expect(status->text().startsWith(QLatin1String("Attention: Please specify a valid posting configuration")),
             QStringLiteral("the status asks for a posting configuration"));
    d.Expect(d.Button(window, QStringLiteral("Nominal Codes")) != nullptr, QStringLiteral("Nominal Codes is offered"));
    // Closed straight away, since without a configuration there is nothing more to walk through.
    ROAD_AWAIT(d.Click(d.Button(window, QStringLiteral("Close"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmPostingMain")); },
                       QStringLiteral("the Postings window to close")));
    d.Working(Front());
}

// The submitted accident details reports of every booking, from the Tools menu: a list to view,
// without "New Accident" (a new report is raised from a booking's own windows).
TRoadTask TClerkRoad::AccidentReports()
{
    // The last step, and open to both users, so the entry is not checked against the role. The
    // list may well be empty; only the window and its buttons are looked at.
    TRoadDriver& d = m_driver;
    ROAD_AWAIT(d.Menu(Front(), {QStringLiteral("Tools"), QStringLiteral("Submitted Accident Details Report")}));
    ROAD_AWAIT_INTO(list, d.Window(QStringLiteral("frmPersonalInjuryClaimReportedList")));
    d.Working(list);
    d.See(QStringLiteral("caption"), list->windowTitle());
    QTableView* grid = Grid(list, QStringLiteral("grdReports"));
    // A grid without a model is noted as -1, which keeps it apart from an empty list with 0.
    d.See(QStringLiteral("reports"), QString::number(grid->model() ? grid->model()->rowCount() : -1));
    // Becomes true as soon as one visible button has this caption. A hidden one does not count,
    // since the same window may hold the button and not show it.
    bool newAccident = false;
    for (QAbstractButton* button : list->findChildren<QAbstractButton*>())
        newAccident = newAccident || (button->isVisible() && button->text() == QLatin1String("New Accident"));
    d.Expect(!newAccident, QStringLiteral("the list of all reports offers no new report"));
    ROAD_AWAIT(d.Click(d.Button(list, QStringLiteral("Close"))));
    ROAD_AWAIT(d.Until([] { return !TRoadDriver::TopWindow(QStringLiteral("frmPersonalInjuryClaimReportedList")); },
                       QStringLiteral("the report list to close")));
    d.Working(Front());
}
