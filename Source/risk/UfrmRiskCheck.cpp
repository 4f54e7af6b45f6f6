/*
 * Shows the entries of a risk check in a grid and turns the user's decision into a modal result
 * for whoever opened the window. The check is not owned and has to outlive the form, which reads
 * the check's own table through a data source. Proceed and Abort record the answer with the check
 * before they set the result; OK records nothing.
 */
#include "Source/risk/UfrmRiskCheck.h"

#include "Source/risk/uRiskCheck.h"

#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QVBoxLayout>

TfrmRiskCheck::TfrmRiskCheck(TRiskCheck* ACheck, bool AMatchMode, QWidget* AOwner)
    : TfrmToolBarForm(AOwner), m_check(ACheck), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmRiskCheck"));
    SetCaption(QStringLiteral("Risk Check"));
    resize(800, 400);
    auto action = [this](const char* AName, const QString& ACaption) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actProceed = action("actProceed", QStringLiteral("Proceed"));
    actAbort = action("actAbort", QStringLiteral("Abort"));
    actOK = action("actOK", QStringLiteral("OK"));
    actView = action("actView", QStringLiteral("View"));
    // All four actions exist in both modes, so the public pointers are never null after
    // construction; the mode only decides which of them get a button.
    for (QAction* a : AMatchMode ? QList<QAction*>{actProceed, actAbort, actView} : QList<QAction*>{actOK, actView})
        ToolBar1->AddToolButton(a);
    connect(actProceed, &QAction::triggered, this, &TfrmRiskCheck::Proceed);
    connect(actAbort, &QAction::triggered, this, &TfrmRiskCheck::Abort);
    connect(actOK, &QAction::triggered, this, [this] { SetModalResult(TRiskCheck::mrRiskOK); });
    connect(actView, &QAction::triggered, this, &TfrmRiskCheck::View);

    TkbmMemTable* entries = m_check->GetRiskEntries();
    m_source->SetDataSet(entries);
    grdRisks = new TDataGrid(this);
    grdRisks->setObjectName(QStringLiteral("grdRisks"));
    grdRisks->SetEditing(false);
    grdRisks->SetDataSource(m_source.get());
    grdRisks->AddColumn(QStringLiteral("partyName"), QStringLiteral("Party Name"), 150);
    grdRisks->AddColumn(QStringLiteral("reportName"), QStringLiteral("Report Name"), 150);
    grdRisks->AddColumn(QStringLiteral("summary"), QStringLiteral("Summary"), 200);
    grdRisks->AddColumn(QStringLiteral("categories"), QStringLiteral("Categories"), 150);
    grdRisks->AddColumn(QStringLiteral("matchPercentage"), QStringLiteral("Match"), 60);
    // Added with no width or caption: the column only carries the row's colour to the style
    // handler below.
    TGridColumn* colour = grdRisks->AddColumn(QStringLiteral("matchColour"), QString(), 0, false);
    grdRisks->OnGetCellStyle = [this, colour](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        // A negative record is a cell outside the data rows, which has no colour to look up.
        if (ACell.Record < 0)
            return;
        // The value is a Windows colour, blue in the high byte: 255 is pure red, and such a row
        // gets white text.
        const TColor rowColour = grdRisks->CellValue(ACell.Record, colour).toInt();
        ABackground = rowColour;
        AText = TRiskCheck::ContrastTextColour(rowColour);
    };
    connect(grdRisks, &TDataGrid::RecordDoubleClicked, this, [this](int) { View(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdRisks);
    // Below the tool bar, which sits on the form itself.
    layout->setContentsMargins(9, 60, 9, 9);
}

TfrmRiskCheck::~TfrmRiskCheck()
{
    // The table belongs to the check and can live on after the window, so the source lets go of it
    // first.
    m_source->SetDataSet(nullptr);
}

void TfrmRiskCheck::Proceed()
{
    // Recorded before the result is set: if recording throws, the window has not yet been told to
    // close as proceeded.
    m_check->RecordUserResponse(QStringLiteral("MATCH_CONTINUE"));
    SetModalResult(TRiskCheck::mrRiskProceed);
}

void TfrmRiskCheck::Abort()
{
    m_check->RecordUserResponse(QStringLiteral("MATCH_ABORT"));
    SetModalResult(TRiskCheck::mrRiskAbort);
}

void TfrmRiskCheck::View()
{
    // Sets no modal result, so the decision is still to be made after viewing.
    m_check->ViewEntry();
}
