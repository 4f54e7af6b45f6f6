/*
 * Shows the hires due back in a grid and lets the user mark a decision on each before saving them
 * together. The window holds no booking data itself: it reads and moves the current row of the
 * module's list, and the module does the loading, marking and saving. Focusing a grid row moves
 * the list to that row, and the detail labels, the dialogs and View then work on it. After a load,
 * a decision or a save the button states are worked out again, because the number of visible rows
 * may have changed.
 */
#include "ExtensionForm.h"

#include "ExtensionDataMod.h"
#include "ExtensionReport.h"
#include "uBookingScreenCommands.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {} // namespace

// The module is borrowed, not owned, and its list must outlive the window. Signals are connected
// only after the controls have their starting values, so setting up the controls runs none of the
// handlers below.
TfrmExtensions::TfrmExtensions(TdmExtensions* AOwner, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_owner(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmExtensions"));
    SetCaption(QStringLiteral("Extensions"));
    resize(1200, 650);

    dtDate = new QDateEdit(Date().ToQDate(), this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    dtDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtDate->setCalendarPopup(true);
    cbCResOnly = new QCheckBox(QStringLiteral("C.Res Only"), this);
    cbCResOnly->setObjectName(QStringLiteral("cbCResOnly"));
    cbCResOnly->setChecked(true);
    // Any site or all of them: "name, id" as the list shows it.
    cbSite = new QComboBox(this);
    cbSite->setObjectName(QStringLiteral("cbSite"));
    // The entry shows a caption, but its data is what Refresh passes on: "All" here, the bare site
    // id for the others.
    cbSite->addItem(QStringLiteral("All Sites"), QStringLiteral("All"));
    if (TGlobalCC* cache = GlobalCC(); cache && cache->mtSite->Active()) {
        for (cache->mtSite->First(); !cache->mtSite->Eof(); cache->mtSite->Next()) {
            const QString id = cache->mtSite->FieldByName(QStringLiteral("Site ID"))->AsString();
            cbSite->addItem(
                cache->mtSite->FieldByName(QStringLiteral("Site Name"))->AsString() + QStringLiteral(", ") + id, id);
        }
    }
    // Starts on the user's own site. An id that is not in the combo gives -1 from findData, and
    // the first entry, All Sites, stays selected.
    const QString current = QuorvelApplicationClass() ? QuorvelApplication()->GetCurrentSiteID() : QString();
    if (const int at = cbSite->findData(current); at >= 0)
        cbSite->setCurrentIndex(at);
    // Hidden to match the ticked C.Res Only box. The toggled handler is not connected yet, so it
    // cannot do this.
    cbSite->setVisible(false);
    cbIncludeCashAccounts = new QCheckBox(QStringLiteral("Include Cash Accounts"), this);
    cbIncludeCashAccounts->setObjectName(QStringLiteral("cbIncludeCashAccounts"));
    pbRefresh = NewCommandButton(this, "Refresh", "pbRefresh");
    pbCommit = NewCommandButton(this, "Save", "pbCommit");
    pbReports = NewCommandButton(this, "Reports", "pbReports");
    pbView = NewCommandButton(this, "View", "pbView");
    pbExit = NewCommandButton(this, "Exit", "pbExit");
    pbExtend = NewCommandButton(this, "Extend", "pbExtend");
    pbReturn = NewCommandButton(this, "Return", "pbReturn");

    grdExtensions = new TDataGrid(this);
    grdExtensions->setObjectName(QStringLiteral("grdExtensions"));
    grdExtensions->SetEditing(false);
    Grid = grdExtensions;
    // Pairs of caption and field name. AddColumn takes them the other way round, field first.
    const std::pair<const char*, const char*> columns[] = {
        {"Reason Status", "BKREASONSTATUS"},
        {"Account No", "Account No"},
        {"Client", "Name"},
        {"Site", "ReturnSite"},
        {"Order Ref", "Order Ref"},
        {"Contact", "Contact Name"},
        {"Tel. No.", "Contact Telephone No"},
        {"Ext No", "Contact Ext No"},
        {"Due Date", "Required CI Date"},
        {"Reg / Model", "BKREASON"},
        {"Garage Name", "GARAGE_NAME"},
        {"Garage Tel. No.", "GARAGE_TELNO"},
        {"Booking No", "Booking No"},
    };
    for (const auto& [caption, field] : columns)
        grdExtensions->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption),
                                 QByteArray(field) == "Name" ? 180 : 90);
    // These fields are added as columns that start out hidden. Process and Extend are the two that
    // decide the row colour.
    for (const char* hidden : {"Extend", "Process", "Processed", "CResAssignStatus"})
        grdExtensions->AddColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden), 60, false);
    m_source->SetDataSet(m_owner->List());
    grdExtensions->SetDataSource(m_source.get());
    // clNone means the row has no colour of its own, so the background passed in is left as it
    // was.
    grdExtensions->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (const TColor colour = RowColour(ACell.Record); colour != clNone)
            ABackground = colour;
    };
    pmGrid = new QMenu(this);
    connect(pmGrid->addAction(QStringLiteral("Extend")), &QAction::triggered, this, [this] { Extend(); });
    connect(pmGrid->addAction(QStringLiteral("Return")), &QAction::triggered, this, [this] { Return(); });
    grdExtensions->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position within the grid, while a popup menu needs screen coordinates.
    connect(grdExtensions, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmGrid->popup(grdExtensions->mapToGlobal(APos)); });

    // The labels are created on the window, and the form layout moves them into the group box when
    // they are added to it.
    auto label = [this](const char* AName) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(AName));
        l->setWordWrap(true);
        return l;
    };
    lblGarage = label("lblGarage");
    lblDriver = label("lblDriver");
    lblClient = label("lblClient");
    lblContact = label("lblContact");
    lblReason = label("lblReason");
    auto* details = new QGroupBox(this);
    auto* detailsForm = new QFormLayout(details);
    detailsForm->addRow(QStringLiteral("Garage"), lblGarage);
    detailsForm->addRow(QStringLiteral("Driver"), lblDriver);
    detailsForm->addRow(QStringLiteral("Client"), lblClient);
    detailsForm->addRow(QStringLiteral("Contact"), lblContact);
    detailsForm->addRow(QStringLiteral("Reason"), lblReason);
    auto* decide = new QHBoxLayout;
    decide->addWidget(pbExtend);
    decide->addWidget(pbReturn);
    detailsForm->addRow(decide);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Date"), this));
    top->addWidget(dtDate);
    top->addWidget(cbCResOnly);
    top->addWidget(cbSite);
    top->addWidget(cbIncludeCashAccounts);
    top->addStretch(1);
    for (TQuorvelButton* b : {pbRefresh, pbCommit, pbReports, pbView, pbExit})
        top->addWidget(b);
    auto* middle = new QHBoxLayout;
    middle->addWidget(grdExtensions, 1);
    middle->addWidget(details);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);

    // A site can be chosen only when the list is not limited to central reservations.
    connect(cbCResOnly, &QCheckBox::toggled, this, [this](bool AOn) { cbSite->setVisible(!AOn); });
    connect(pbRefresh, &TQuorvelButton::Click, this, [this] { RunCommand([this] { Refresh(); }); });
    connect(pbCommit, &TQuorvelButton::Click, this, [this] { Save(); });
    connect(pbView, &TQuorvelButton::Click, this, [this] { RunCommand([this] { m_owner->ViewCurrentBooking(); }); });
    connect(pbReports, &TQuorvelButton::Click, this, [this] {
        RunCommand([this] {
            // The report window lives on the stack and filters the same list this grid shows. Its
            // destructor lifts the filter before control returns here.
            TfrmExtensionReport report(m_owner, this);
            report.ShowModal();
        });
    });
    connect(grdExtensions, &TDataGrid::RecordDoubleClicked, this,
            [this](int) { RunCommand([this] { m_owner->ViewCurrentBooking(); }); });
    connect(pbExit, &TQuorvelButton::Click, this, [this] { Exit(); });
    connect(pbExtend, &TQuorvelButton::Click, this, [this] { Extend(); });
    connect(pbReturn, &TQuorvelButton::Click, this, [this] { Return(); });
    // Grid records count from 0 and list record numbers from 1, so focusing record 0 moves the
    // list to record 1. The range test skips -1 and an index left over from a longer list.
    connect(grdExtensions, &TDataGrid::FocusedRecordChanged, this, [this](int, int ARecord) {
        if (ARecord >= 0 && ARecord < m_owner->List()->RecordCount())
            m_owner->List()->SetRecNo(ARecord + 1);
        ShowCurrentDetails();
    });
    // The list may be loaded or still closed when the window is built, so the first button states
    // come from the list itself.
    UpdateActions();
}

TfrmExtensions::~TfrmExtensions()
{
    // m_source is destroyed before the base class deletes its child widgets. Without this the grid
    // would outlive the data source it still points to.
    grdExtensions->SetDataSource(nullptr);
}

// ARecord counts from 0. Rows are read by index, so painting does not move the list's current
// record. Process tells whether a decision was made, and Extend is looked at only when it was:
// Process true with Extend false gives red.
TColor TfrmExtensions::RowColour(int ARecord) const
{
    TkbmMemTable* list = m_owner->List();
    if (ARecord < 0 || ARecord >= list->RecordCount())
        return clNone;
    const QVariant process = list->RowValue(ARecord, list->FieldByName(QStringLiteral("Process")));
    if (!process.toBool())
        return clNone;
    return list->RowValue(ARecord, list->FieldByName(QStringLiteral("Extend"))).toBool() ? clLime : clRed;
}

void TfrmExtensions::Refresh()
{
    const QString site = cbSite->currentData().toString();
    // With C.Res Only ticked the site is passed as empty, even if the hidden combo still holds a
    // choice. When the user cancels the question about pending decisions the old rows remain, and
    // the two calls below simply show them again.
    m_owner->LoadExtensionsData(cbCResOnly->isChecked(), cbCResOnly->isChecked() ? QString() : site,
                                cbIncludeCashAccounts->isChecked(), TDateTime::FromQDate(dtDate->date()));
    UpdateActions();
    ShowCurrentDetails();
}

void TfrmExtensions::Save()
{
    // The module shows its own failures.
    m_owner->Commit();
    // Saved rows are hidden from the list, so a save can empty it and the row buttons must then go
    // off.
    UpdateActions();
}

void TfrmExtensions::Exit()
{
    if (m_owner->AskSaveChanges())
        SetModalResult(mrOk);
}

// Cancelling the dialog takes the same path as the Exit button, so pending decisions are not
// dropped without the question being asked.
void TfrmExtensions::reject()
{
    Exit();
}

// Puts the focus back after a decision. If the list has become shorter, the last row is used: with
// AFocused 4 and 3 rows left, record 2 gets the focus. An empty list gets no focus, and the direct
// call to ShowCurrentDetails then blanks the labels.
void TfrmExtensions::KeepPosition(int AFocused)
{
    const int count = m_owner->List()->RecordCount();
    if (count > 0)
        grdExtensions->SetFocusedRecord(std::min(AFocused, count - 1));
    UpdateActions();
    ShowCurrentDetails();
}

void TfrmExtensions::Extend()
{
    // Read before the dialog opens, since marking the row can change the grid. No focused record
    // counts as the first one.
    const int focused = std::max(0, grdExtensions->FocusedRecord());
    RunCommand([this] { m_owner->ExtendCurrent(this); });
    KeepPosition(focused);
}

void TfrmExtensions::Return()
{
    const int focused = std::max(0, grdExtensions->FocusedRecord());
    RunCommand([this] { m_owner->ReturnCurrent(this); });
    KeepPosition(focused);
}

void TfrmExtensions::UpdateActions()
{
    // Active is tested first, so a list that was never loaded counts as having no rows. Refresh,
    // Save and Exit are left out because they do not need a row.
    const bool rows = m_owner->List()->Active() && !m_owner->List()->IsEmpty();
    for (TQuorvelButton* b : {pbReturn, pbExtend, pbReports, pbView})
        b->setEnabled(rows);
}

// Reads the list's current record, not the grid's focus, so the list must be moved before this is
// called.
void TfrmExtensions::ShowCurrentDetails()
{
    TkbmMemTable* list = m_owner->List();
    const bool row = list->Active() && !list->IsEmpty();
    // Without a current row each label gets empty text, which clears the details of the row shown
    // before.
    auto text = [&](const char* AField) {
        return row ? list->FieldByName(QString::fromLatin1(AField))->AsString() : QString();
    };
    // Blank parts are left out together with their comma: "Garage A", "" and "555" become "Garage
    // A, 555".
    auto joined = [](const QStringList& AParts) {
        QStringList parts;
        for (const QString& p : AParts)
            if (!p.trimmed().isEmpty())
                parts.append(p.trimmed());
        return parts.join(QStringLiteral(", "));
    };
    lblGarage->setText(joined({text("GARAGE_NAME"), text("GARAGE_TOWN"), text("GARAGE_TELNO")}));
    lblDriver->setText(joined({text("FullName"), text("AD_TEL"), text("AD_EXT")}));
    lblClient->setText(joined({text("Name"), text("Account No")}));
    lblContact->setText(joined({text("Contact Name"), text("Contact Telephone No"), text("Contact Ext No")}));
    lblReason->setText(joined({text("BKREASON"), text("BKREASONSTATUS")}));
}
