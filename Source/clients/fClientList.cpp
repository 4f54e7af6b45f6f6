/*
 * Shows a searchable grid of clients, either as a browsing window or as a picker that hands one
 * client number back. The constructor wires the actions to the grid and to a helper that runs the
 * searches; the form reads the found rows through the data source it shares with that helper.
 * ShowList sets the mode, runs an optional first search and then blocks in the modal loop.
 * Whatever is opened, created or chosen meanwhile goes through the grid's selection or the data
 * source's current record, and a newly created client takes precedence in the result.
 */
#include "fClientList.h"

#include "IClientTagBulkUpdate.h"
#include "UdmClientImport.h"
#include "uClientListUIHelper.h"
#include "uClientUIManager.h"

#include "Common/qmUtils.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QPrinter>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmClientList::TfrmClientList(QWidget* AOwner) : TfrmQuorvelForm(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientList"));
    SetCaption(QStringLiteral("Clients"));
    resize(1000, 600);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSearch = action("actSearch", QStringLiteral("&Search"));
    actOpen = action("actOpen", QStringLiteral("&Open"));
    actNewPrivate = action("actNewPrivate", QStringLiteral("New Private"));
    actNewCompany = action("actNewCompany", QStringLiteral("New Company"));
    actFind = action("actFind", QStringLiteral("Find"));
    // Checked before the toggled signal is connected below, so the button starts in step with the
    // search panel, which is visible at first.
    actFind->setCheckable(true);
    actFind->setChecked(true);
    actImportClients = action("actImportClients", QStringLiteral("Import Clients"));
    actUpdateMarketingTags = action("actUpdateMarketingTags", QStringLiteral("Update GDPR Marketing Tags"));
    actPrintGrid = action("actPrintGrid", QStringLiteral("Print Grid"));
    actClose = action("actClose", QStringLiteral("&Close"));
    tbActions = new TToolBar(this);
    tbActions->setObjectName(QStringLiteral("tbActions"));
    // actSearch is left out here because it gets its own bar inside the search panel and so
    // disappears together with the search pages.
    for (QAction* a : {actFind, actOpen, actNewPrivate, actNewCompany, actImportClients, actUpdateMarketingTags,
                       actPrintGrid, actClose})
        tbActions->AddToolButton(a);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setFixedHeight(220);
    pcSearch = new QTabWidget(pnlSearch);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));
    auto* searchLayout = new QVBoxLayout(pnlSearch);
    searchLayout->addWidget(pcSearch);
    auto* searchButton = new TToolBar(pnlSearch);
    searchButton->AddToolButton(actSearch);
    searchLayout->addWidget(searchButton);

    grdClients = new TDataGrid(this);
    grdClients->setObjectName(QStringLiteral("grdClients"));
    grdClients->SetEditing(false);
    grdClients->SetMultiSelect(true);
    grdClients->SetFilterRowVisible(false);
    grdClients->SetDataSource(m_source.get());
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    // The helper is handed the grid, the data source and the status label, so all three must exist
    // by now; it then sets up the search pages in pcSearch.
    m_helper = std::make_unique<TClientListUIHelper>(grdClients, m_source.get(), lblStatus);
    m_helper->Initialise(pcSearch);

    // A search can replace the rows under the selection, so the actions that depend on it are
    // evaluated again afterwards.
    connect(actSearch, &QAction::triggered, this, [this] {
        m_helper->RunSearch();
        UpdateActions();
    });
    connect(actOpen, &QAction::triggered, this, &TfrmClientList::OpenClient);
    // The kind passed on is 0 for a private client and 1 for a company.
    connect(actNewPrivate, &QAction::triggered, this, [this] { NewClient(0); });
    connect(actNewCompany, &QAction::triggered, this, [this] { NewClient(1); });
    connect(actImportClients, &QAction::triggered, this, &TfrmClientList::ImportClients);
    connect(actUpdateMarketingTags, &QAction::triggered, this, &TfrmClientList::UpdateMarketingTags);
    connect(actPrintGrid, &QAction::triggered, this, &TfrmClientList::PrintGrid);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actFind, &QAction::toggled, pnlSearch, &QWidget::setVisible);
    connect(grdClients, &TDataGrid::SelectionChanged, this, &TfrmClientList::UpdateActions);
    // Double-clicking accepts the row in a picker, by the same route as the close button, and
    // opens the client when browsing.
    connect(grdClients, &TDataGrid::RecordDoubleClicked, this, [this](int) {
        if (m_selectMode)
            actClose->trigger();
        else
            OpenClient();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbActions);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdClients);
    layout->addWidget(lblStatus);
}

TfrmClientList::~TfrmClientList()
{
    // The grid lets go of the helper's query before the helper frees it.
    m_source->SetDataSet(nullptr);
}

// Returns the number of the client created last while the list was open, otherwise that of the
// current row, or an empty string without rows. For example, creating 501 and then 502 while
// browsing returns 502, whichever row is current.
QString TfrmClientList::ShowList(bool ASelectMode, const QString& ASearchText, const QString& ATypeFilter)
{
    m_selectMode = ASelectMode;
    m_createdClientNo.clear();
    if (ASelectMode)
        actClose->setText(QStringLiteral("Select && Close"));
    // A list restricted to one client type must not offer creating the other; any other filter
    // text leaves both buttons as they are.
    if (ATypeFilter == QLatin1String("P"))
        actNewCompany->setEnabled(false);
    else if (ATypeFilter == QLatin1String("C"))
        actNewPrivate->setEnabled(false);
    m_helper->SetClientTypeFilter(ATypeFilter);
    UpdateActions();
    if (!ASearchText.isEmpty()) {
        // Unchecking hides the search panel through the toggled signal, leaving the room to the
        // results of the search already given.
        actFind->setChecked(false);
        m_helper->SearchByText(ASearchText);
        UpdateActions();
    }
    ShowModal();
    return m_createdClientNo.isEmpty() ? CurrentClientNo() : m_createdClientNo;
}

// The checks come first because a client number can be read only from an open dataset with a
// current row; before any search the result is simply empty.
QString TfrmClientList::CurrentClientNo() const
{
    TDataSet* ds = m_source->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    return ds->FieldByName(QStringLiteral("Client No"))->AsString();
}

// Takes the numbers from the grid's first column, so that column must stay the client number.
// Selected rows 101 and 102 give "101, 102"; no columns or no selection gives an empty string.
QString TfrmClientList::SelectedClientNumbers() const
{
    QStringList numbers;
    TGridColumn* first = grdClients->ColumnCount() > 0 ? grdClients->Column(0) : nullptr;
    if (first)
        for (int record : grdClients->SelectedRecords())
            numbers.append(grdClients->CellValue(record, first).toString());
    return numbers.join(QStringLiteral(", "));
}

void TfrmClientList::OpenClient()
{
    // Double-clicks arrive here without passing through actOpen, so its enabled state does not
    // protect this method and the single selection is checked again.
    if (grdClients->SelectedRecords().size() != 1)
        return;
    TDataSet* ds = m_source->DataSet();
    try {
        TClientUIManager::GetInstance()->EditClient(ds->FieldByName(QStringLiteral("Client No"))->AsString(),
                                                    ds->FieldByName(QStringLiteral("Client Type"))->AsString(), true);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        // This one message is swallowed and the list just stays open; every other standard
        // exception is shown to the user instead of leaving the slot.
        if (message != QLatin1String("Failed to validate Client"))
            ShowMessage(message);
    }
}

void TfrmClientList::NewClient(int AKind)
{
    QString number;
    TClientUIManager::GetInstance()->NewClientOfKind(AKind, number);
    // An empty number means no client was created, so an earlier one from this session is kept.
    if (number.isEmpty())
        return;
    m_createdClientNo = number;
    // A picker hands the new client back; the browsing list stays open for the next search.
    if (m_selectMode)
        SetModalResult(mrOk);
}

void TfrmClientList::UpdateMarketingTags()
{
    const QString numbers = SelectedClientNumbers();
    if (numbers.isEmpty())
        return;
    TUIManagerRegistry::Require<IClientTagBulkUpdate>()->ShowTagBulkUpdateForClients(numbers);
}

void TfrmClientList::ImportClients()
{
    TdmClientImport import;
    import.ShowImport();
}

void TfrmClientList::PrintGrid()
{
    QPrintPreviewDialog preview(this);
    preview.setWindowTitle(Caption());
    QTextDocument document;
    document.setHtml(PrintableGrid());
    // The preview may ask for painting repeatedly, for instance after a change of page settings.
    // The document is captured by reference, which holds because exec blocks until the preview is
    // closed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* APrinter) { document.print(APrinter); });
    preview.exec();
}

// Goes through a file because the grid exports to a path. The text is read in full before
// returning, since the temporary folder is deleted with its contents at the end of the scope.
QString TfrmClientList::PrintableGrid()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Clients.html"));
    grdClients->ExportToHtml(file);
    QFile html(file);
    html.open(QIODevice::ReadOnly);
    return QString::fromUtf8(html.readAll());
}

// Opening needs exactly one selected row, tagging at least one: with three selected, only tagging
// is enabled.
void TfrmClientList::UpdateActions()
{
    actOpen->setEnabled(grdClients->SelectedRecords().size() == 1);
    actUpdateMarketingTags->setEnabled(!grdClients->SelectedRecords().isEmpty());
}

void TfrmClientList::keyPressEvent(QKeyEvent* AEvent)
{
    // Enter accepts the current row in a picker and is consumed here; while browsing, or with no
    // current client, the key goes on to the base form.
    if (m_selectMode && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        && !CurrentClientNo().isEmpty()) {
        actClose->trigger();
        return;
    }
    TfrmQuorvelForm::keyPressEvent(AEvent);
}
