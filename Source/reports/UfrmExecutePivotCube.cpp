#include "Source/reports/UfrmExecutePivotCube.h"

#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmUtils.h"
#include "charts/ChartsModule.h"
#include "Source/reports/uPreparedPages.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "Source/reports/UfrmExecutePivotCubePrintOptions.h"
#include "Source/reports/UfrmExecuteQuery.h"
#include "Source/reports/UfrmPivotDesigner.h"
#include "Source/reports/uPivotGridControl.h"
#include "Source/reports/uUserDefinedQueryClient.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"
#include "pivot/MultiStream.h"
#include "pivot/PivotCube.h"
#include "pivot/PivotScriptController.h"
#include "pivot/PivotSlice.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QXmlStreamWriter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString NoField = QStringLiteral("(none)");

QString chosen(const QComboBox* ABox)
{
    return ABox->currentIndex() > 0 ? ABox->currentText() : QString();
}

void fill(QComboBox* ABox, const QStringList& AItems, bool AWithNone)
{
    ABox->clear();
    if (AWithNone)
        ABox->addItem(NoField);
    ABox->addItems(AItems);
}

} // namespace

TfrmExecutePivotCube::TfrmExecutePivotCube(QWidget* AParent)
    : TForm(AParent), m_client(std::make_unique<TUserDefinedQueryClient>(nullptr)),
      m_script(std::make_unique<TPivotScriptController>())
{
    setObjectName(QStringLiteral("frmExecutePivotCube"));
    SetCaption(QStringLiteral("Execute Query"));
    resize(1000, 620);
    auto combo = [this](const QString& AName) {
        auto* c = new QComboBox(this);
        c->setObjectName(AName);
        c->setMinimumContentsLength(14);
        return c;
    };
    auto button = [this](const QString& AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(AName);
        return b;
    };
    cboRowField = combo(QStringLiteral("cboRowField"));
    cboColumnField = combo(QStringLiteral("cboColumnField"));
    cboMeasureField = combo(QStringLiteral("cboMeasureField"));
    cboAggregate = combo(QStringLiteral("cboAggregate"));
    for (const char* a : {"Sum", "Count", "Average", "Min", "Max"})
        cboAggregate->addItem(QLatin1String(a));
    cboServerSetups = combo(QStringLiteral("cboServerSetups"));
    cboServerSetups->setEditable(true);
    btnLoadSetup = button(QStringLiteral("btnLoadSetup"), QStringLiteral("Load"));
    btnSaveSetup = button(QStringLiteral("btnSaveSetup"), QStringLiteral("Save"));
    btnDeleteSetup = button(QStringLiteral("btnDeleteSetup"), QStringLiteral("Delete"));
    btnLoadLayout = button(QStringLiteral("btnLoadLayout"), QStringLiteral("Load Layout"));
    btnSaveLayout = button(QStringLiteral("btnSaveLayout"), QStringLiteral("Save Layout"));
    btnPrint = button(QStringLiteral("btnPrint"), QStringLiteral("Print"));
    btnDesigner = button(QStringLiteral("btnDesigner"), QStringLiteral("Designer"));
    btnToggleChart = new QToolButton(this);
    btnToggleChart->setObjectName(QStringLiteral("btnToggleChart"));
    btnToggleChart->setText(QStringLiteral("Toggle Chart"));
    btnToggleChart->setCheckable(true);
    btnDone = button(QStringLiteral("btnDone"), QStringLiteral("Done"));
    SetModalResultOnClick(btnDone, mrOk);
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("Export"));
    btnExport->setPopupMode(QToolButton::InstantPopup);
    auto* exports = new QMenu(btnExport);
    exports->addAction(QStringLiteral("Export to HTML"), this, ShowingErrors([this] { ExportTo(QStringLiteral("html")); }));
    exports->addAction(QStringLiteral("Export to Excel"), this, ShowingErrors([this] { ExportTo(QStringLiteral("xlsx")); }));
    exports->addAction(QStringLiteral("Export to Word"), this, ShowingErrors([this] { ExportTo(QStringLiteral("odt")); }));
    exports->addAction(QStringLiteral("Export to XML"), this, ShowingErrors([this] { ExportTo(QStringLiteral("xml")); }));
    actRepeatMasters = exports->addAction(QStringLiteral("Repeat master values"));
    actRepeatMasters->setObjectName(QStringLiteral("actRepeatMasters"));
    actRepeatMasters->setCheckable(true);
    connect(actRepeatMasters, &QAction::toggled, this, ShowingErrors([this] {
                pvCube->SetRepeatMasters(actRepeatMasters->isChecked());
            }));
    btnExport->setMenu(exports);
    pvCube = new TfrxQVPivotGrid(this);
    pvCube->setObjectName(QStringLiteral("pvCube"));
    grdCube = pvCube->PivotGrid();
    grdCube->setObjectName(QStringLiteral("grdCube"));

    auto* choosers = new QHBoxLayout;
    for (const auto& [caption, box] : {std::pair{"Rows", cboRowField}, {"Columns", cboColumnField},
                                       {"Measure", cboMeasureField}, {"Summed as", cboAggregate}}) {
        choosers->addWidget(new QLabel(QLatin1String(caption), this));
        choosers->addWidget(box);
    }
    choosers->addStretch();
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(new QLabel(QStringLiteral("Stored layouts"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{cboServerSetups, btnLoadSetup, btnSaveSetup, btnDeleteSetup,
                                                      btnLoadLayout, btnSaveLayout, btnPrint, btnDesigner, btnToggleChart, btnExport})
        toolbar->addWidget(w);
    toolbar->addStretch();
    toolbar->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(choosers);
    pnlChart = new QWidget(this);
    pnlChart->setObjectName(QStringLiteral("pnlChart"));
    pnlChart->setMinimumHeight(240);
    new QVBoxLayout(pnlChart);
    splChart = new QSplitter(Qt::Vertical, this);
    splChart->setObjectName(QStringLiteral("splChart"));
    splChart->addWidget(pvCube);
    splChart->addWidget(pnlChart);
    splChart->setStretchFactor(0, 3);
    splChart->setStretchFactor(1, 2);
    pnlChart->hide();
    layout->addWidget(splChart, 1);

    for (QComboBox* box : {cboRowField, cboColumnField, cboMeasureField, cboAggregate})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_choosing)
                Rebuild();
        });
    connect(btnLoadSetup, &QPushButton::clicked, this, ShowingErrors([this] { LoadConfiguration(); }));
    connect(btnSaveSetup, &QPushButton::clicked, this, ShowingErrors([this] { SaveConfiguration(); }));
    connect(btnDeleteSetup, &QPushButton::clicked, this, ShowingErrors([this] { DeleteConfiguration(); }));
    connect(btnLoadLayout, &QPushButton::clicked, this, ShowingErrors([this] { LoadLayout(); }));
    connect(btnSaveLayout, &QPushButton::clicked, this, ShowingErrors([this] { SaveLayout(); }));
    connect(btnPrint, &QPushButton::clicked, this, ShowingErrors([this] { Print(); }));
    connect(btnDesigner, &QPushButton::clicked, this, ShowingErrors([this] { ShowDesigner(); }));
    connect(btnToggleChart, &QToolButton::toggled, this, [this](bool AOn) { ShowChart(AOn); });
    connect(grdCube->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        ShowingErrors([this, AIndex] { DrillThrough(grdCube->FocusedRecord(), AIndex.column()); })();
    });
}

TfrmExecutePivotCube::~TfrmExecutePivotCube() = default;

TPivotCube* TfrmExecutePivotCube::Cube() const
{
    return pvCube->Cube();
}

TkbmMemTable* TfrmExecutePivotCube::CubeTable() const
{
    return pvCube->Table();
}

void TfrmExecutePivotCube::Bind(const QString& AQueryName, TkbmMemTable* ATable)
{
    m_queryName = AQueryName;
    const bool withData = ATable != nullptr;
    // Configurations are kept per stored query: a text run from elsewhere has none.
    const bool stored = withData && !AQueryName.isEmpty();
    cboServerSetups->setEnabled(stored);
    for (QPushButton* b : {btnLoadSetup, btnSaveSetup, btnDeleteSetup})
        b->setEnabled(stored);
    Cube()->SetSource(ATable);
    m_choosing = true;
    const QStringList fields = Cube()->FieldNames();
    fill(cboRowField, fields, true);
    fill(cboColumnField, fields, true);
    fill(cboMeasureField, fields, true);
    m_choosing = false;
    if (stored) {
        QStringList names;
        if (m_client->GetPivotConfigurations(m_queryName, names)) {
            cboServerSetups->clear();
            cboServerSetups->addItems(names);
        }
    }
    Rebuild();
}

TPivotSlice TfrmExecutePivotCube::Slice() const
{
    return Cube()->Slice();
}

void TfrmExecutePivotCube::ShowSliceInChoosers(const TPivotSlice& ASlice)
{
    m_choosing = true;
    auto pick = [](QComboBox* ABox, const QString& AField) {
        const int i = AField.isEmpty() ? 0 : ABox->findText(AField);
        ABox->setCurrentIndex(i < 0 ? 0 : i);
    };
    pick(cboRowField, ASlice.RowFields.value(0));
    pick(cboColumnField, ASlice.ColumnFields.value(0));
    pick(cboMeasureField, ASlice.Measures.isEmpty() ? QString() : ASlice.Measures[0].Field);
    cboAggregate->setCurrentIndex(ASlice.Measures.isEmpty() ? 0 : int(ASlice.Measures[0].Aggregate));
    m_choosing = false;
}

void TfrmExecutePivotCube::SetSlice(const TPivotSlice& ASlice)
{
    pvCube->SetSlice(ASlice);
    // The window's choosers show one field each; the cube keeps the whole slice.
    ShowSliceInChoosers(ASlice);
    DrawChart();
    // A changed cube is no longer what the caption described.
    m_caption.clear();
    m_description.clear();
}

void TfrmExecutePivotCube::ShowChart(bool AShow)
{
    if (AShow && !m_chart) {
        try {
            IChartsModule* charts =
                TLateModule::Interface<IChartsModule>(QStringLiteral("charts"), QStringLiteral("The cube's chart"));
            m_chart = charts->NewChart(QString(), pnlChart);
            pnlChart->layout()->addWidget(m_chart->Widget());
        } catch (const std::exception& e) {
            pnlChart->layout()->addWidget(new QLabel(ExceptionMessage(e), pnlChart));
        }
    }
    if (btnToggleChart->isChecked() != AShow)
        btnToggleChart->setChecked(AShow);
    pnlChart->setVisible(AShow);
    DrawChart();
}

void TfrmExecutePivotCube::DrawChart()
{
    if (!m_chart || !pnlChart->isVisible())
        return;
    // One bar set per column key (the totals without column fields), over the row keys; the
    // first measure's values.
    const TPivotSlice& slice = Cube()->Slice();
    QStringList categories, legends;
    QList<QList<double>> values;
    if (!slice.Measures.isEmpty()) {
        for (const QStringList& key : Cube()->RowKeys())
            categories << key.join(QStringLiteral(" / "));
        QList<int> columns;
        if (slice.ColumnFields.isEmpty()) {
            legends << Cube()->MeasureCaption(0);
            columns << -1;
        } else
            for (int c = 0; c < Cube()->ColumnKeys().size(); ++c) {
                legends << Cube()->ColumnKeys()[c].join(QStringLiteral(" / "));
                columns << c;
            }
        for (int c : std::as_const(columns)) {
            QList<double> set;
            for (int r = 0; r < Cube()->RowKeys().size(); ++r) {
                const QVariant v = Cube()->Value(r, c, 0);
                // A bar's height only: the cells themselves keep their exact amounts.
                set << (v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>()
                            ? v.value<Currency>().ToDouble()
                            : v.toDouble());
            }
            values << set;
        }
    }
    m_chart->ShowBars(categories, legends, values);
}

void TfrmExecutePivotCube::Rebuild()
{
    TPivotSlice slice;
    if (!chosen(cboRowField).isEmpty())
        slice.RowFields = {chosen(cboRowField)};
    if (!chosen(cboColumnField).isEmpty())
        slice.ColumnFields = {chosen(cboColumnField)};
    if (!chosen(cboMeasureField).isEmpty())
        slice.Measures = {{chosen(cboMeasureField), TPivotSlice::AggregateOf(cboAggregate->currentText())}};
    slice.Filters = Cube()->Slice().Filters;
    SetSlice(slice);
}

QByteArray TfrmExecutePivotCube::Packed(const QByteArray& ASlice)
{
    QBuffer part;
    part.setData(ASlice);
    part.open(QIODevice::ReadWrite);
    TMultiStream ms;
    ms.Add(&part);
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    ms.WriteTo(target);
    return target.data();
}

QByteArray TfrmExecutePivotCube::Unpacked(const QByteArray& AStream)
{
    QBuffer source;
    source.setData(AStream);
    source.open(QIODevice::ReadOnly);
    QBuffer part;
    part.open(QIODevice::ReadWrite);
    TMultiStream ms;
    ms.Add(&part);
    ms.ReadFrom(source);
    return part.data();
}

void TfrmExecutePivotCube::LoadConfiguration()
{
    const QString name = cboServerSetups->currentText().trimmed();
    if (name.isEmpty())
        return;
    QByteArray stream;
    if (!m_client->LoadPivotConfiguration(m_queryName, name, stream))
        return;
    // A stream of another part count, or a slice naming fields the rows lack, leaves the cube.
    SetSlice(TPivotSlice::FromJson(Unpacked(stream)));
}

void TfrmExecutePivotCube::SaveConfiguration()
{
    const QString name = cboServerSetups->currentText().trimmed();
    if (name.isEmpty())
        return;
    QStringList names;
    if (m_client->SavePivotConfiguration(m_queryName, name, names, Packed(Cube()->Slice().ToJson()))) {
        cboServerSetups->clear();
        cboServerSetups->addItems(names);
        cboServerSetups->setCurrentText(name);
    }
}

void TfrmExecutePivotCube::DeleteConfiguration()
{
    const QString name = cboServerSetups->currentText().trimmed();
    if (name.isEmpty())
        return;
    QStringList names;
    if (m_client->DeletePivotConfiguration(m_queryName, name, names)) {
        cboServerSetups->clear();
        cboServerSetups->addItems(names);
    }
}

QString TfrmExecutePivotCube::AskSliceFile(bool ASave)
{
    TFileDialogRequest request;
    request.Save = ASave;
    request.Filter = QStringLiteral("Cube slice files (*.mds)|*.mds");
    request.DefaultExt = QStringLiteral("mds");
    request.InitialDir = TQuorvelUIHelper::ExportFolder();
    return PromptForFileName(request);
}

void TfrmExecutePivotCube::SaveLayout()
{
    const QString fileName = AskSliceFile(true);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Cube()->Slice().ToJson()) < 0)
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

void TfrmExecutePivotCube::LoadLayout()
{
    const QString fileName = AskSliceFile(false);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    SetSlice(TPivotSlice::FromJson(file.readAll()));
    if (m_script->HasProcedure(QStringLiteral("OnLoaded")))
        m_script->Run(QStringLiteral("OnLoaded"));
}

QString TfrmExecutePivotCube::ExportTo(const QString& AKind)
{
    const QString fileName = TQuorvelUIHelper::ExportFolder()
                             + QStringLiteral("PivotCube_%1.%2")
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")), AKind);
    grdCube->Rebuild();
    QStringList captions;
    for (int c = 0; c < grdCube->ColumnCount(); ++c)
        captions << grdCube->Column(c)->Caption();
    const int rows = CubeTable()->Active() ? CubeTable()->RecordCount() : 0;
    auto cell = [this](int ARow, int AColumn) { return grdCube->CellText(ARow, grdCube->Column(AColumn)); };
    if (AKind == QLatin1String("html"))
        grdCube->ExportToHtml(fileName, true);
    else if (AKind == QLatin1String("xlsx"))
        grdCube->ExportToXlsx(fileName, true);
    else if (AKind == QLatin1String("odt")) {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextTable* table = cursor.insertTable(rows + 1, qMax(1, int(captions.size())));
        for (int c = 0; c < captions.size(); ++c)
            table->cellAt(0, c).firstCursorPosition().insertText(captions[c]);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < captions.size(); ++c)
                table->cellAt(r + 1, c).firstCursorPosition().insertText(cell(r, c));
        QTextDocumentWriter writer(fileName, "ODF");
        if (!writer.write(&document))
            throw Exception(QStringLiteral("Cannot write %1: %2").arg(fileName, writer.device()->errorString()));
    } else if (AKind == QLatin1String("xml")) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        QXmlStreamWriter xml(&file);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("pivot"));
        for (int r = 0; r < rows; ++r) {
            xml.writeStartElement(QStringLiteral("row"));
            for (int c = 0; c < captions.size(); ++c) {
                xml.writeStartElement(QStringLiteral("cell"));
                xml.writeAttribute(QStringLiteral("column"), captions[c]);
                xml.writeCharacters(cell(r, c));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
        if (file.error() != QFileDevice::NoError)
            throw Exception(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    } else
        throw Exception(QStringLiteral("Unknown export %1").arg(AKind));
    ShowMessage(QStringLiteral("Exported to ") + fileName);
    return fileName;
}

bool TfrmExecutePivotCube::AskPrintOptions()
{
    return TfrmExecutePivotCubePrintOptions::Execute(m_caption, m_description);
}

void TfrmExecutePivotCube::FillPrintRows(TkbmMemTable& ARows) const
{
    grdCube->Rebuild();
    const int rowFields = int(Cube()->Slice().RowFields.size());
    const int rows = CubeTable()->Active() ? CubeTable()->RecordCount() : 0;
    QList<QStringList> cells;
    for (int r = 0; r < rows; ++r) {
        // The row's whole key, whether the grid repeats its outer values or not.
        const QString row = r < Cube()->RowKeys().size() ? Cube()->RowKeys()[r].join(QStringLiteral(" / "))
                                                         : QStringLiteral("Grand Total");
        for (int c = rowFields; c < grdCube->ColumnCount(); ++c) {
            const QString value = grdCube->CellText(r, grdCube->Column(c));
            if (!value.isEmpty())
                cells.append({row, grdCube->Column(c)->Caption(), value});
        }
    }
    // Each text as wide as its longest: nothing is cut.
    int widths[3] = {1, 1, 1};
    for (const QStringList& cell : std::as_const(cells))
        for (int i = 0; i < 3; ++i)
            widths[i] = qMax(widths[i], int(cell[i].size()));
    ARows.Close();
    ARows.FieldDefs().Clear();
    ARows.FieldDefs().Add(QStringLiteral("Row"), ftString, widths[0]);
    ARows.FieldDefs().Add(QStringLiteral("Column"), ftString, widths[1]);
    ARows.FieldDefs().Add(QStringLiteral("Value"), ftString, widths[2]);
    ARows.Open();
    for (const QStringList& cell : std::as_const(cells))
        ARows.AppendRecord({cell[0], cell[1], cell[2]});
    ARows.First();
}

void TfrmExecutePivotCube::Print()
{
    if (!AskPrintOptions())
        return;
    TkbmMemTable rows;
    FillPrintRows(rows);
    TReportInputs inputs;
    inputs.AddDataSet(QStringLiteral("Cube"), &rows)
        .SetVariable(QStringLiteral("CUBECAPTION"), m_caption)
        .SetVariable(QStringLiteral("CUBEDESCRIPTION"), m_description)
        .SetVariable(QStringLiteral("SCHEMACAPTION"), QStringLiteral("Schema Caption"))
        .SetVariable(QStringLiteral("SCHEMADESCRIPTION"), QStringLiteral("SchemaDescription"));
    const TReportProject project = TRaveSystem::LoadProgramLayout(QStringLiteral("pivotCubeReport.fr3"));
    PreparedPagesOutput().PreviewReport(TReportEngine::Prepare(project.Report(QString()), inputs), QString());
}

void TfrmExecutePivotCube::ShowDesigner()
{
    // Owned by this window: it closes with it.
    auto* designer = findChild<TfrmPivotReportInspector*>();
    if (!designer) {
        designer = new TfrmPivotReportInspector(this, this);
        designer->setWindowFlag(Qt::Window);
    }
    designer->show();
    designer->raise();
}

void TfrmExecutePivotCube::DrillThrough(int ARecord, int ATableColumn)
{
    TDataSet* source = Cube()->Source();
    if (!source || ARecord < 0)
        return;
    int column = -1, measure = 0;
    if (!Cube()->CellOfColumn(ATableColumn, column, measure))
        column = -1; // a row header: the whole row
    const int row = ARecord < Cube()->RowKeys().size() ? ARecord : -1;
    TkbmMemTable rows;
    for (TField* f : source->Fields())
        rows.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    rows.Open();
    const QList<int> records = Cube()->Records(row, column);
    for (int recNo : records) {
        source->SetRecNo(recNo);
        QVariantList values;
        for (TField* f : source->Fields())
            values.append(f->AsVariant());
        rows.AppendRecord(values);
    }
    rows.First();
    TfrmExecuteQuery::ShowResults(&rows);
}

void TfrmExecutePivotCube::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    if (m_defaultLoaded)
        return;
    m_defaultLoaded = true;
    // The program's own arrangement, when it ships one; a slice that does not fit is skipped.
    QFile file(TRaveSystem::ProgramLayoutFile(QStringLiteral("default.mds")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        SetSlice(TPivotSlice::FromJson(file.readAll()));
    } catch (const Exception&) {
    }
}

void TfrmExecutePivotCube::ShowCube(const QString& AQueryName, TkbmMemTable* ATable)
{
    TfrmExecutePivotCube form;
    form.Bind(AQueryName, ATable);
    DialogPresenter().ShowModalForm(form);
}
