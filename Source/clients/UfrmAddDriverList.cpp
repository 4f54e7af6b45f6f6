/*
 * Shows the clients held by the client module so that one can be opened, entered or searched for
 * as a booking's additional driver. View, New, Search and the grid's double click all run through
 * Act, which shows the message of a std::exception instead of letting it escape. View and New set
 * m_driverChosen once the module's call has returned, and Done turns that flag into the window's
 * result.
 */
#include "UfrmAddDriverList.h"

#include "UdmClient.h"
#include "UfrmClientListSearch.h"

#include "Common/qmUtils.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TQuorvelButton* NewListButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new TQuorvelButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(ACaption);
    return button;
}

} // namespace

TfrmAddDriverList::TfrmAddDriverList(TdmClient* ADataModule, const QString& ABookingNo, const QString& AAddDrvNo,
                                     int ALevel, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent),
      m_clients(ADataModule),
      m_bookingNo(ABookingNo),
      m_addDrvNo(AAddDrvNo),
      m_level(ALevel),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAddDriverList"));
    SetCaption(QStringLiteral("Additional Driver List"));
    m_source->SetDataSet(ADataModule->qClientList());
    grdClients = new TDataGrid(this);
    grdClients->setObjectName(QStringLiteral("grdClients"));
    grdClients->SetEditing(false);
    grdClients->SetFilterRowVisible(false);
    const std::pair<const char*, const char*> columns[] = {
        {"Client No", "Client No"},         {"Name", "Name"},
        {"Name2", "Forename(s)"},           {"Licence No", "Licence No"},
        {"ClientStatus", "On Stop"},        {"Contact Address1", "Address 1"},
        {"Contact Post Code", "Post Code"}, {"Account No", "Account No"}};
    for (const auto& [field, caption] : columns) {
        TGridColumn* column = grdClients->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption), 100);
        // ClientStatus is a number in which non-zero means on stop, so it is drawn as a check box
        // under that caption.
        if (QLatin1String(field) == QLatin1String("ClientStatus"))
            column->SetKind(gckCheckBox);
        if (QLatin1String(field) == QLatin1String("Account No"))
            column->SetSortOrder(soAscending);
    }
    grdClients->SetDataSource(m_source.get());
    btnView = NewListButton(this, "btnView", QStringLiteral("View"));
    btnNew = NewListButton(this, "btnNew", QStringLiteral("New"));
    btnSearch = NewListButton(this, "btnSearch", QStringLiteral("Search"));
    btnDone = NewListButton(this, "btnDone", QStringLiteral("Done"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnView);
    buttons->addWidget(btnNew);
    buttons->addWidget(btnSearch);
    buttons->addStretch();
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdClients, 1);
    layout->addLayout(buttons);
    connect(btnView, &TQuorvelButton::Click, this, [this] { Act(&TfrmAddDriverList::View); });
    connect(grdClients, &TDataGrid::RecordDoubleClicked, this, [this](int) { Act(&TfrmAddDriverList::View); });
    connect(btnNew, &TQuorvelButton::Click, this, [this] { Act(&TfrmAddDriverList::New); });
    connect(btnSearch, &TQuorvelButton::Click, this, [this] { Act(&TfrmAddDriverList::Search); });
    // Closing gives mrOk once at least one driver was opened or entered, whatever was done
    // afterwards, and mrCancel otherwise.
    connect(btnDone, &TQuorvelButton::Click, this, [this] { SetModalResult(m_driverChosen ? mrOk : mrCancel); });
    resize(820, 360);
}

TfrmAddDriverList::~TfrmAddDriverList()
{
    // The list dataset comes from the client module and not from this window, so the source lets
    // go of it before being destroyed.
    m_source->SetDataSet(nullptr);
}

// Takes a member pointer so that one handler serves all three actions. An exception skips the rest
// of the action, so m_driverChosen keeps its earlier value.
void TfrmAddDriverList::Act(void (TfrmAddDriverList::*AAction)())
{
    try {
        (this->*AAction)();
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
    }
}

void TfrmAddDriverList::View()
{
    TDataSet* list = m_clients->qClientList();
    const int record = grdClients->FocusedRecord();
    if (!list->Active() || list->IsEmpty() || record < 0)
        return;
    // The grid counts rows from 0 and the dataset from 1: focused row 0 is record 1, row 4 is
    // record 5. The move must come before Client No is read, as that is taken from the current
    // record.
    list->SetRecNo(record + 1);
    const QString clientNo = list->FieldByName(QStringLiteral("Client No"))->AsString().trimmed();
    m_clients->IsPhotoPresent(clientNo);
    m_clients->EditAdditionalDriver(clientNo, m_bookingNo, m_level, false, m_addDrvNo);
    m_driverChosen = true;
}

void TfrmAddDriverList::New()
{
    m_clients->NewBookingDriver(m_bookingNo, m_level, m_addDrvNo);
    m_driverChosen = true;
}

void TfrmAddDriverList::Search()
{
    // New is called directly, so an exception in it ends in the same Act that started the search.
    if (m_clients->ShowClientSearch(3) == TfrmClientListSearch::NewAddDriverResult)
        New();
}
