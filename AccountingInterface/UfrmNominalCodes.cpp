/*
 * Builds a two-grid editor for nominal codes: sites above, the item codes of one site below.
 * Selecting another site row raises the cell signal, which runs FocusSite, which asks the data
 * module to show that site; the lower grid edits the module's display dataset directly. The
 * module, not the window, knows which site is shown, and both the error path and the copy rely on
 * that. Errors are caught and shown here because these methods run from Qt signals, through which
 * an exception must not pass.
 */
#include "AccountingInterface/UfrmNominalCodes.h"

#include "AccountingInterface/UdmNominalCodes.h"
#include "AccountingInterface/UfrmNominalCodesCustom.h"
#include "AccountingInterface/uNominalCodeCustom.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

// The site rows are copied from the module once, here, so later changes to its site list do not
// appear in this window. The module is held as a raw pointer and has to outlive the window.
TfrmNominalCodes::TfrmNominalCodes(TdmNominalCodes* AModule, QWidget* AParent)
    : TfrmQuorvelForm(AParent), m_module(AModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmNominalCodes"));
    SetCaption(QStringLiteral("Site Item Nominal Codes"));
    tvSites = new QTableWidget(0, 4, this);
    tvSites->setObjectName(QStringLiteral("tvSites"));
    tvSites->setHorizontalHeaderLabels({QStringLiteral("Site ID"), QStringLiteral("Site Name"),
                                        QStringLiteral("Dept. Code"), QStringLiteral("Cash Account Nominal")});
    tvSites->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSites->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvSites->setSelectionMode(QAbstractItemView::SingleSelection);
    tvSites->verticalHeader()->hide();
    tvSites->horizontalHeader()->setStretchLastSection(true);
    tvSites->setColumnWidth(1, 220);
    const QList<TdmNominalCodes::TSite>& sites = AModule->Sites();
    tvSites->setRowCount(int(sites.size()));
    for (int r = 0; r < sites.size(); ++r) {
        const TdmNominalCodes::TSite& s = sites[r];
        const QStringList cells{s.SiteID, s.SiteName, s.DeptCode, s.CashAccountNomCode};
        for (int c = 0; c < cells.size(); ++c)
            tvSites->setItem(r, c, new QTableWidgetItem(cells[c]));
    }

    tvNominals = new TDataGrid(this);
    tvNominals->setObjectName(QStringLiteral("tvNominals"));
    tvNominals->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Item Ref"), 90)->SetReadOnly(true);
    // A second column over Item_Ref, told apart by its own name. The text arrives as the item ref
    // and is replaced by the description looked up in the module.
    TGridColumn* description =
        tvNominals->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Description"), 180, true,
                              QStringLiteral("colDescription"));
    description->SetReadOnly(true);
    description->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        AText = m_module->ItemDescription(AText);
    };
    description->SetSortOrder(soAscending);
    tvNominals->AddColumn(QStringLiteral("NOM_CODE"), QStringLiteral("Sales Nominal Code"), 150);
    tvNominals->AddColumn(QStringLiteral("NOM_CODE_PURCHASE"), QStringLiteral("Purchare Nominal Code"), 150);
    tvNominals->AddColumn(QStringLiteral("TAX_CODE_CASH"), QStringLiteral("Zero Rated VAT Sales Tax Code"), 210);
    tvNominals->AddColumn(QStringLiteral("TAX_CODE_PURCHASE"), QStringLiteral("Zero Rated VAT Purchase Tax Code"), 210);
    tvNominals->AddColumn(QStringLiteral("VAT_TAX_CODE_SALES"), QStringLiteral("VAT Sales Tax Code"), 210);
    tvNominals->AddColumn(QStringLiteral("VAT_TAX_CODE_PURCHASE"), QStringLiteral("VAT Purchase Tax Code"), 210);
    for (int i = 0; i < tvNominals->ColumnCount(); ++i)
        tvNominals->Column(i)->SetFiltering(false);
    tvNominals->SetEditing(true);
    m_source->SetDataSet(AModule->qNominalCodesDisplay());
    tvNominals->SetDataSource(m_source.get());

    const auto button = [this](const char* AName, const char* ACaption) {
        auto* b = new QPushButton(QString::fromLatin1(ACaption), this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    pbOK = button("pbOK", "OK");
    pbCancel = button("pbCancel", "Cancel");
    btnCopyAllSites = button("btnCopyAllSites", "Copy to all sites");
    acViewCustomNominals = new QAction(QStringLiteral("View Custom Rental Nominals"), this);
    acViewCustomNominals->setObjectName(QStringLiteral("acViewCustomNominals"));
    btnViewCustomNominals = button("btnViewCustomNominals", "View Custom Rental Nominals");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopyAllSites);
    buttons->addWidget(btnViewCustomNominals);
    buttons->addStretch(1);
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvSites, 1);
    layout->addWidget(tvNominals, 2);
    layout->addLayout(buttons);
    resize(980, 620);

    // The signal also fires when just the column changes, and with row -1 when no cell is current;
    // both are filtered out. Going from row 2 to row 5 loads row 5, while moving along row 5 does
    // nothing.
    connect(tvSites, &QTableWidget::currentCellChanged, this, [this](int ARow, int, int APrevious, int) {
        if (ARow != APrevious && ARow >= 0)
            FocusSite(ARow);
    });
    connect(pbOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnCopyAllSites, &QPushButton::clicked, this, [this] { CopyToAllSites(); });
    connect(btnViewCustomNominals, &QPushButton::clicked, acViewCustomNominals, &QAction::trigger);
    connect(acViewCustomNominals, &QAction::triggered, this, [this] { ViewCustomNominals(); });
}

TfrmNominalCodes::~TfrmNominalCodes()
{
    // The grid is a child widget, deleted by the base destructor after m_source is already gone,
    // so it is detached while the source still exists.
    tvNominals->SetDataSource(nullptr);
}

void TfrmNominalCodes::showEvent(QShowEvent* AEvent)
{
    const bool custom = QuorvelAppClientConfigManager()->PostingConfigGroup()->GetPostingCustomNominalsEnabled();
    acViewCustomNominals->setVisible(custom);
    btnViewCustomNominals->setVisible(custom);
    TfrmQuorvelForm::showEvent(AEvent);
}

void TfrmNominalCodes::ShowFirstSite()
{
    if (tvSites->rowCount() == 0)
        return;
    // Setting the current cell to where it already is raises no signal, so with row 0 current the
    // site is loaded by a direct call. Otherwise the move raises the signal and that loads it.
    if (tvSites->currentRow() == 0)
        FocusSite(0);
    else
        tvSites->setCurrentCell(0, 0);
}

void TfrmNominalCodes::FocusSite(int ARow)
{
    try {
        // Called with a row that is not current, this just moves the selection and returns; the
        // signal then calls again with the row current, and that second call loads the site.
        // Without the return the site would be loaded twice.
        if (tvSites->currentRow() != ARow) {
            // The cell signal comes back here.
            tvSites->setCurrentCell(ARow, 0);
            return;
        }
        m_module->ShowSite(tvSites->item(ARow, 0)->text());
    } catch (const std::exception& e) {
        // The grid keeps the site whose rows it still shows.
        const QSignalBlocker blocker(tvSites);
        // The selection may already be on the row that failed. It goes back to the row of
        // ShownSiteID with signals blocked, since the move would otherwise start another site load
        // from inside the error handling.
        for (int r = 0; r < tvSites->rowCount(); ++r)
            if (tvSites->item(r, 0)->text() == m_module->ShownSiteID())
                tvSites->setCurrentCell(r, 0);
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}

void TfrmNominalCodes::CopyToAllSites()
{
    if (MessageDlg(QStringLiteral("Nominal code of this site will be copied to all the sites\n\rDo you want to continue"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    try {
        // The display is saved before the copy, so that the codes as edited on screen are the ones
        // copied. An exception in any step ends the method ahead of the success message.
        const QString site = m_module->ShownSiteID();
        m_module->SaveDisplay();
        m_module->EnsureAllItemsForAllSites();
        m_module->CopySiteToAllSites(site);
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return;
    }
    MessageDlg(QStringLiteral("Nominal Codes Copied"), mtInformation, {mbOK});
}

void TfrmNominalCodes::ViewCustomNominals()
{
    try {
        // The mapping is declared before the form, so it is destroyed after it and the form's raw
        // pointer stays valid throughout.
        std::unique_ptr<TNominalCodeCustom> mapping = NominalCodeCustomManager()->NewNominalCodeCustom();
        mapping->LoadAll();
        TfrmNominalCodesCustom form(mapping.get(), this);
        DialogPresenter().ShowModalForm(form);
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
}
