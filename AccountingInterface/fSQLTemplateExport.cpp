/*
 * Shows a modal window that lists the parameters of a SQL template's header, detail and footer
 * queries, takes a value for each and runs the export with them. The function at the end loads a
 * configuration, hands a controller with the template path to the window and waits for it to
 * close. Showing the window fills the grids from the controller's template; exporting writes the
 * values back onto the template's queries and then starts the run. Rows and parameters are matched
 * by position alone, so both steps must walk the sections and parameters in the same order.
 */
#include "AccountingInterface/fSQLTemplateExport.h"

#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uExportManager.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uSQLPostingController.h"
#include "middleware/mwClientQuery.h"
#include "ui/TreeList.h"
#include "vcl/Variants.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These keys name the columns when a grid is built and address the cells when it is filled and
// read, so both uses must share them.
const QString kName = QStringLiteral("colName");
const QString kValue = QStringLiteral("colValue");

TTreeList* ParameterGrid(QWidget* AParent, const char* AName)
{
    auto* grid = new TTreeList(AParent);
    grid->setObjectName(QString::fromLatin1(AName));
    grid->AddColumn({kName, QStringLiteral("Name"), tcText, true, true});
    grid->AddColumn({kValue, QStringLiteral("Value"), tcText, false, true});
    grid->SetShowRoot(false);
    grid->setColumnWidth(0, 160);
    return grid;
}

// The order is tied to the grids arrays below: section s is shown in grids[s], so index 1 is
// Detailfields and the detail grid. Reordering one without the other would put values on the wrong
// query.
const char* const kSections[] = {"Headerfields", "Detailfields", "Footerfields"};

} // namespace

TfrmSQLTemplateExport::TfrmSQLTemplateExport(std::unique_ptr<TSQLPostingController> AController, QWidget* AParent)
    : TForm(AParent), m_controller(std::move(AController))
{
    setObjectName(QStringLiteral("frmSQLTemplateExport"));
    SetCaption(QStringLiteral("SQL Template Export"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(520, 560);
    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Export Template:"), this));
    lblExportTemplatePath = new QLabel(this);
    lblExportTemplatePath->setObjectName(QStringLiteral("lblExportTemplatePath"));
    QFont bold = lblExportTemplatePath->font();
    bold.setBold(true);
    lblExportTemplatePath->setFont(bold);
    pathRow->addWidget(lblExportTemplatePath, 1);
    layout->addLayout(pathRow);
    dxTLHeaderSQLParameters = ParameterGrid(this, "dxTLHeaderSQLParameters");
    dxTLDetailSQLParameters = ParameterGrid(this, "dxTLDetailSQLParameters");
    dxTLFooterSQLParameters = ParameterGrid(this, "dxTLFooterSQLParameters");
    const std::pair<const char*, TTreeList*> grids[] = {{"Header SQL Parameters:", dxTLHeaderSQLParameters},
                                                        {"Detail SQL Parameters:", dxTLDetailSQLParameters},
                                                        {"Footer SQL Parameters:", dxTLFooterSQLParameters}};
    for (const auto& [caption, grid] : grids)
    {
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this));
        layout->addWidget(grid, 1);
    }
    btnExport = new QPushButton(QStringLiteral("&Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Exporting sets no modal result here, so the user can change values and export again; Cancel
    // is the button that ends the modal loop.
    connect(btnExport, &QPushButton::clicked, this, [this] { Export(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Defined here and not in the header because the unique_ptr member needs the complete controller
// class to delete it, and the header only forward declares that class.
TfrmSQLTemplateExport::~TfrmSQLTemplateExport() = default;

void TfrmSQLTemplateExport::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    FillParameters();
}

// Rebuilds the rows from the template, so values typed earlier are dropped. Only the name column
// is set, which leaves the value cell unset until the user types.
void TfrmSQLTemplateExport::FillParameters()
{
    lblExportTemplatePath->setText(m_controller->TemplatePath());
    TExportTemplate* exportTemplate = m_controller->GetTemplate();
    TTreeList* grids[] = {dxTLHeaderSQLParameters, dxTLDetailSQLParameters, dxTLFooterSQLParameters};
    for (int s = 0; s < 3; ++s)
    {
        grids[s]->Clear();
        // The cast gives null both for a section without a query and for a query of another class;
        // the grid then stays empty and Export skips the section by the same test.
        auto* query = dynamic_cast<TMWClientQuery*>(exportTemplate->SectionQuery(QString::fromLatin1(kSections[s])));
        if (!query)
            continue;
        for (const TMWParam& param : query->Params())
            grids[s]->AddNode()->SetValue(kName, param.Name);
    }
}

void TfrmSQLTemplateExport::Export()
{
    TExportTemplate* exportTemplate = m_controller->GetTemplate();
    TTreeList* grids[] = {dxTLHeaderSQLParameters, dxTLDetailSQLParameters, dxTLFooterSQLParameters};
    for (int s = 0; s < 3; ++s)
    {
        auto* query = dynamic_cast<TMWClientQuery*>(exportTemplate->SectionQuery(QString::fromLatin1(kSections[s])));
        if (!query)
            continue;
        // The reference matters: the values must land in the query's own list, since changes to a
        // copy would never reach the run.
        QList<TMWParam>& params = query->Params();
        // Row i belongs to parameter i, and the loop stops at the shorter of the two. With three
        // parameters and a value in the second row only, params[1] gets that value while params[0]
        // and params[2] get Null.
        for (int i = 0; i < params.size() && i < grids[s]->NodeCount(); ++i)
        {
            const QVariant typed = grids[s]->Node(i)->Value(kValue);
            params[i].Value = typed.isValid() ? typed : Null();
        }
    }
    m_controller->RunExport();
}

// The configuration is read from its file for this window and is not the one the manager holds. It
// is declared before the form so that it is destroyed after it: the form owns the controller,
// which was given the bare configuration pointer. A missing configuration file throws before any
// window appears.
void ShowSQLTemplateExport(const QString& ATemplatePath)
{
    const std::unique_ptr<TPostingConfiguration> configuration = PostingManager()->LoadConfiguration();
    auto controller = std::make_unique<TSQLPostingController>(nullptr, configuration.get());
    controller->SetTemplatePath(ATemplatePath);
    TfrmSQLTemplateExport form(std::move(controller));
    form.ShowModal();
}
