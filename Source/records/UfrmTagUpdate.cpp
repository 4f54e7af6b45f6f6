/*
 * Finds clients by a tag answer, number, name and, if wanted, bookings, and lists them for further
 * action. Refresh hands the criteria to SearchClientTags and binds the query it returns; until
 * then the grid has no data. SelectedClientNumbers feeds the action states as well as EditTags and
 * ViewClient, so buttons and commands judge the selection alike. After a confirmed bulk update the
 * list is emptied, while viewing a client ends with a new search.
 */
#include "Source/records/UfrmTagUpdate.h"

#include "Source/clients/IClientUIManager.h"
#include "Source/records/UfrmTagBulkUpdate.h"
#include "Source/records/dTags.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmTagUpdate::TfrmTagUpdate(TdmTags* ATags, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_tags(ATags), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTagUpdate"));
    SetCaption(QStringLiteral("GDPR Marketing Tag Bulk Update"));
    setSizeGripEnabled(true);
    resize(900, 600);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actRefresh = action("actRefresh", QStringLiteral("Refresh"));
    actEditTags = action("actEditTags", QStringLiteral("Edit Tags"));
    actViewClient = action("actViewClient", QStringLiteral("View Client"));
    actClose = action("actClose", QStringLiteral("      Close      "));
    tbActions = new TToolBar(this);
    for (QAction* a : {actRefresh, actEditTags, actViewClient, actClose})
        tbActions->AddToolButton(a);
    connect(actRefresh, &QAction::triggered, this, &TfrmTagUpdate::Refresh);
    connect(actEditTags, &QAction::triggered, this, &TfrmTagUpdate::EditTags);
    connect(actViewClient, &QAction::triggered, this, &TfrmTagUpdate::ViewClient);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });

    cmbTag = new QComboBox(this);
    cmbTag->setObjectName(QStringLiteral("cmbTag"));
    TkbmMemTable* tags = m_tags->GetTagsAvailable(true);
    // Each item shows VALUE and carries ID as its data; Refresh passes the ID to the search. The
    // value box below works in the same way.
    for (tags->First(); !tags->Eof(); tags->Next())
        cmbTag->addItem(tags->FieldByName(QStringLiteral("VALUE"))->AsString(),
                        tags->FieldByName(QStringLiteral("ID"))->AsString());
    cmbOperator = new QComboBox(this);
    cmbOperator->setObjectName(QStringLiteral("cmbOperator"));
    // These texts are handed to the search as they stand, so they are values and not mere
    // captions.
    cmbOperator->addItems({QStringLiteral("="), QStringLiteral("<>")});
    cmbValue = new QComboBox(this);
    cmbValue->setObjectName(QStringLiteral("cmbValue"));
    TkbmMemTable* values = m_tags->mtRequired();
    for (values->First(); !values->Eof(); values->Next())
        cmbValue->addItem(values->FieldByName(QStringLiteral("VALUE"))->AsString(),
                          values->FieldByName(QStringLiteral("ID"))->AsString());
    edtClientNo = new QLineEdit(this);
    edtClientNo->setObjectName(QStringLiteral("edtClientNo"));
    edtClientName = new QLineEdit(this);
    edtClientName->setObjectName(QStringLiteral("edtClientName"));
    for (QLineEdit* e : {edtClientNo, edtClientName})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& AText) {
            const int at = e->cursorPosition();
            e->setText(AText.toUpper());
            e->setCursorPosition(at);
        });
    chkWithBookings = new QCheckBox(QStringLiteral("Search for Clients with Bookings"), this);
    chkWithBookings->setObjectName(QStringLiteral("chkWithBookings"));
    grpSearchCriteria = new QGroupBox(QStringLiteral("Search Criteria"), this);
    grpSearchCriteria->setObjectName(QStringLiteral("grpSearchCriteria"));
    // Matches the unchecked box above. toggled reports changes only, so the starting state has to
    // be set here; disabling the group disables the date fields and the enquiry box inside it.
    grpSearchCriteria->setEnabled(false);
    dtFrom = new QDateTimeEdit(QDateTime::currentDateTime(), grpSearchCriteria);
    dtTo = new QDateTimeEdit(QDateTime::currentDateTime(), grpSearchCriteria);
    chkIncludeEnquiries = new QCheckBox(QStringLiteral("Include Enquiries"), grpSearchCriteria);
    auto* dates = new QFormLayout(grpSearchCriteria);
    dates->addRow(QStringLiteral("Check Out Date between"), dtFrom);
    dates->addRow(QStringLiteral("and"), dtTo);
    dates->addRow(chkIncludeEnquiries);
    connect(chkWithBookings, &QCheckBox::toggled, grpSearchCriteria, &QWidget::setEnabled);

    grdClients = new TDataGrid(this);
    grdClients->setObjectName(QStringLiteral("grdClients"));
    grdClients->SetEditing(false);
    grdClients->SetMultiSelect(true);
    grdClients->SetDataSource(m_source.get());
    grdClients->AddColumn(QStringLiteral("CLIENT_NO"), QStringLiteral("Client No"), 80);
    grdClients->AddColumn(QStringLiteral("CLIENT_NAME"), QStringLiteral("Client Name"), 200)->SetSortOrder(soAscending);
    grdClients->AddColumn(QStringLiteral("TAGS"), QStringLiteral("Tags"), 250);
    // Refresh looks up these three columns by field name and shows them only for a search with
    // bookings.
    grdClients->AddColumn(QStringLiteral("BOOKING_NO"), QStringLiteral("Booking No"), 80, false);
    grdClients->AddColumn(QStringLiteral("BOOKING_FROM_DT"), QStringLiteral("Booking From"), 110, false);
    grdClients->AddColumn(QStringLiteral("BOOKING_TO_DT"), QStringLiteral("Booking To"), 110, false);
    connect(grdClients, &TDataGrid::SelectionChanged, this, &TfrmTagUpdate::UpdateActions);
    // A double click obeys the same rule as the View Client button, so it does nothing unless
    // exactly one client is selected.
    connect(grdClients, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        if (actViewClient->isEnabled())
            ViewClient();
    });
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto* criteria = new QFormLayout;
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(cmbTag, 2);
    tagRow->addWidget(cmbOperator);
    tagRow->addWidget(cmbValue, 1);
    criteria->addRow(QStringLiteral("Tag"), tagRow);
    criteria->addRow(QStringLiteral("Client No"), edtClientNo);
    criteria->addRow(QStringLiteral("Client Name"), edtClientName);
    criteria->addRow(chkWithBookings);
    auto* top = new QHBoxLayout;
    top->addLayout(criteria, 1);
    top->addWidget(grpSearchCriteria, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addLayout(top);
    layout->addWidget(grdClients);
    layout->addWidget(lblStatus);
    // No query is bound yet, so this starts with both selection-dependent actions disabled.
    UpdateActions();
}

TfrmTagUpdate::~TfrmTagUpdate()
{
    // The result query comes from the tag module and is not owned here, so it is let go before the
    // data source is destroyed.
    m_source->SetDataSet(nullptr);
}

void TfrmTagUpdate::Refresh()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Gives the normal cursor back on every way out, including an exception from the search.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    const bool withBookings = chkWithBookings->isChecked();
    // The grid is unbound while the search runs, so it does not follow a query that is being
    // changed. If the search throws, the list stays empty.
    m_source->SetDataSet(nullptr);
    // The dates and the enquiry flag are passed even when the group is disabled; withBookings goes
    // along to tell the two kinds of search apart.
    TMWClientQuery* found = m_tags->SearchClientTags(
        cmbTag->currentData().toString(), cmbOperator->currentText(), cmbValue->currentData().toString(), withBookings,
        TDateTime::FromQDateTime(dtFrom->dateTime()), TDateTime::FromQDateTime(dtTo->dateTime()),
        chkIncludeEnquiries->isChecked(), edtClientNo->text(), edtClientName->text());
    m_source->SetDataSet(found);
    // Uses the flag read before the search, so the columns fit the result that is shown.
    for (const char* name : {"BOOKING_NO", "BOOKING_FROM_DT", "BOOKING_TO_DT"})
        grdClients->ColumnForField(QString::fromLatin1(name))->SetVisible(withBookings);
    lblStatus->setText(QString::number(found->RecordCount()) + QStringLiteral(" Clients"));
    // The new result may have changed the selection, so the actions are set again.
    UpdateActions();
}

// Returns one number for each selected record, in the order the grid reports them. With no query
// bound the result is empty and the grid is not asked.
QStringList TfrmTagUpdate::SelectedClientNumbers()
{
    QStringList numbers;
    TGridColumn* column = grdClients->ColumnForField(QStringLiteral("CLIENT_NO"));
    if (m_source->DataSet())
        for (int record : grdClients->SelectedRecords())
            numbers.append(grdClients->CellValue(record, column).toString());
    return numbers;
}

// Editing tags takes one or more clients, viewing takes exactly one: with three selected, Edit
// Tags is on and View Client is off.
void TfrmTagUpdate::UpdateActions()
{
    const int selected = int(SelectedClientNumbers().size());
    actEditTags->setEnabled(selected >= 1);
    actViewClient->setEnabled(selected == 1);
}

void TfrmTagUpdate::EditTags()
{
    // Checked again although the action is disabled without a selection, since the method is
    // public and can be called directly.
    const QStringList numbers = SelectedClientNumbers();
    if (numbers.isEmpty())
        return;
    TfrmTagBulkUpdate dialog(m_tags, numbers.join(QStringLiteral(", ")));
    // Cancelling keeps the list and its selection. OK empties the list even if no tag was given an
    // action, because the dialog returns mrOk in that case too.
    if (DialogPresenter().ShowModalForm(dialog) == mrOk) {
        // The answers changed: the list empties until the next search.
        m_source->SetDataSet(nullptr);
        // Closed only after the grid has let go of it.
        m_tags->qClientTags()->Close();
        // With nothing bound the selection counts as empty, so both actions go off.
        UpdateActions();
    }
}

void TfrmTagUpdate::ViewClient()
{
    const QStringList numbers = SelectedClientNumbers();
    if (numbers.size() != 1)
        return;
    // A failure to open the client is shown as a message and does not leave this method. The one
    // text left out is compared exactly, so a change in its wording would make it appear.
    try {
        TUIManagerRegistry::Require<IClientUIManager>()->EditClient(numbers.first(), true);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        if (message != QLatin1String("Failed to validate Client"))
            ShowMessage(message);
    }
    // Runs after success and after a caught error alike. It searches with what the criteria fields
    // hold now, which may differ from the search that produced the old list.
    Refresh();
}
