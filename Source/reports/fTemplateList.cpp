/*
 * Shows the stored templates in a grid and lets the user open, create or pick one. ShowList has
 * the helper prepare the window and load the rows, runs it modally and returns the ID at the
 * template object's current row. Form and helper share the form's TTemplate, whose dataset feeds
 * the grid through the form's data source. Opening or creating goes through the template UI
 * manager and ends in the helper's Refresh, which rebuilds the grid from a new load.
 */
#include "Source/reports/fTemplateList.h"

#include "Source/reports/uTemplate.h"
#include "Source/reports/uTemplateUIManager.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// Runs before any rows are loaded, so the status line starts at 0 and UpdateActions may meet a
// missing or closed dataset.
void TTemplateListUIHelper::Prepare(bool APickMode)
{
    m_form->SetCaption(QStringLiteral("Templates"));
    m_form->lblStatus->setText(QStringLiteral("  0 ") + QStringLiteral("Templates") + QStringLiteral(" Found"));
    AddColumns();
    SetPickMode(APickMode);
    UpdateActions();
}

void TTemplateListUIHelper::AddColumns()
{
    TDataGrid* grid = m_form->grdList;
    TQuorvelUIHelper::AddGridColumn(grid, QStringLiteral("Template Name"), QStringLiteral("TEMPLATE_NAME"), QString(),
                                    true, false, 1, 260);
    // The handler is attached only if a column came back. It swaps just the text shown; the row
    // keeps its identifier, which OpenSelectedTemplate passes on to the editor.
    if (TGridColumn* type = TQuorvelUIHelper::AddGridColumn(grid, QStringLiteral("Template Type"),
                                                            QStringLiteral("TEMPLATE_IDENTIFIER"), QString(), true,
                                                            false, 0, 234, QStringLiteral("colTemplateIdentifer")))
        type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
            AText = TemplateManager()->GetTemplateDisplayName(AText);
        };
    TQuorvelUIHelper::AddGridColumn(grid, QStringLiteral("Template ID"), QStringLiteral("TEMPLATE_ID"), QString(), false,
                                    false, 0, 0);
}

// The order matters: columns go and the dataset closes before the query is prepared again, and the
// grid is bound once the rows are loaded. Clearing first also keeps the columns added by Prepare
// or an earlier Refresh from appearing twice.
void TTemplateListUIHelper::Refresh()
{
    TDataGrid* grid = m_form->grdList;
    grid->ClearColumns();
    if (TDataSet* ds = m_form->Template()->GetDataset())
        ds->Close();
    AddColumns();
    m_form->Template()->PrepareAllTemplatesNoBlobs();
    m_form->Template()->LoadAllTemplates(false);
    m_form->Source()->SetDataSet(m_form->Template()->GetDataset());
    grid->SetDataSource(m_form->Source());
    // Three rows read "  3 Templates Found"; the wording stays plural for one row too.
    m_form->lblStatus->setText(QStringLiteral("  ") + QString::number(m_form->Template()->GetDataset()->RecordCount())
                               + QStringLiteral(" ") + QStringLiteral("Templates") + QStringLiteral(" Found"));
    UpdateActions();
}

void TTemplateListUIHelper::SetPickMode(bool APickMode)
{
    m_form->PickMode = APickMode;
    // The doubled ampersand is shown as a plain "&", while the single one makes C the shortcut
    // letter.
    m_form->actClose->setText(APickMode ? QStringLiteral("Select && &Close") : QStringLiteral("&Close"));
}

void TTemplateListUIHelper::UpdateActions()
{
    const TDataSet* ds = m_form->Template()->GetDataset();
    // The null test must come first, as this also runs before the first load. The grid allows
    // multiple selection, so two selected rows disable the action just as none does.
    m_form->actEdit->setEnabled(ds && ds->Active() && !m_form->Template()->IsEmpty()
                                && m_form->grdList->SelectedRowCount() == 1);
}

TfrmTemplateList::TfrmTemplateList(QWidget* AParent)
    : TfrmQuorvelForm(AParent)
    , m_template(TemplateManager()->NewTemplate())
    , m_source(std::make_unique<TDataSource>())
    , m_helper(std::make_unique<TTemplateListUIHelper>(this))
{
    setObjectName(QStringLiteral("frmTemplateList"));
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actNew = tbMain->addAction(QStringLiteral("&New"));
    actNew->setObjectName(QStringLiteral("actNew"));
    actEdit = tbMain->addAction(QStringLiteral("&Open"));
    actEdit->setObjectName(QStringLiteral("actEdit"));
    actEdit->setEnabled(false);
    actClose = tbMain->addAction(QStringLiteral("&Close"));
    actClose->setObjectName(QStringLiteral("actClose"));
    grdList = new TDataGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->SetEditing(false);
    grdList->SetMultiSelect(true);
    grdList->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdList->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        menu.addAction(actEdit);
        // A scroll area reports this position in its viewport's coordinates, so the viewport has
        // to map it; the view itself would misplace the menu by the header.
        menu.exec(grdList->View()->viewport()->mapToGlobal(APos));
    });
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    connect(actNew, &QAction::triggered, this, &TfrmTemplateList::CreateTemplate);
    connect(actEdit, &QAction::triggered, this, &TfrmTemplateList::OpenSelectedTemplate);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(grdList, &TDataGrid::RecordDoubleClicked, this, [this](int ARecord) {
        // The row double-clicked is the one chosen.
        if (ARecord >= 0) {
            // Focus and selection are both moved before anything acts on the row:
            // OpenSelectedTemplate refuses to work unless exactly one row is selected, even if
            // several were before.
            grdList->SetFocusedRecord(ARecord);
            grdList->SelectRecords({ARecord});
        }
        if (PickMode)
            actClose->trigger();
        else
            OpenSelectedTemplate();
    });
    // Focus and selection can change independently, so either one re-evaluates the action.
    connect(grdList, &TDataGrid::FocusedRecordChanged, this, [this] { m_helper->UpdateActions(); });
    connect(grdList, &TDataGrid::SelectionChanged, this, [this] { m_helper->UpdateActions(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbMain);
    layout->addWidget(grdList, 1);
    layout->addWidget(lblStatus);
    resize(520, 400);
}

TfrmTemplateList::~TfrmTemplateList() = default;

// The result of ShowModal is not consulted, so a returned ID does not prove that the user
// confirmed a choice. An empty list gives an empty string.
QString TfrmTemplateList::ShowList(bool APickMode)
{
    m_helper->Prepare(APickMode);
    m_helper->Refresh();
    ShowModal();
    return m_template->IsEmpty() ? QString() : m_template->GetTemplateID();
}

void TfrmTemplateList::OpenSelectedTemplate()
{
    // Checked again because a double-click calls this directly, without passing through the action
    // that UpdateActions disables.
    if (m_template->IsEmpty() || grdList->SelectedRowCount() != 1)
        return;
    TemplateUIManager()->EditTemplate(m_template->GetTemplateID(), m_template->GetTemplateIdentifier());
    m_helper->Refresh();
}

void TfrmTemplateList::CreateTemplate()
{
    TemplateUIManager()->CreateTemplate();
    m_helper->Refresh();
}

// Both the main Enter key and the keypad one count. In pick mode the key is consumed even when the
// list is empty, so the base form never sees it.
void TfrmTemplateList::keyPressEvent(QKeyEvent* AEvent)
{
    // In pick mode Enter selects, but only a row that exists.
    if (PickMode && (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)) {
        if (!m_template->IsEmpty())
            actClose->trigger();
        return;
    }
    TfrmQuorvelForm::keyPressEvent(AEvent);
}
