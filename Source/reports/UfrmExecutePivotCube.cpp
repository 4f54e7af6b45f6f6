#include "Source/reports/UfrmExecutePivotCube.h"

#include "ClientCommon/uRaveSystem.h"
#include "Source/reports/UfrmExecutePivotCubePrintOptions.h"
#include "Source/reports/UfrmExecuteQuery.h"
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

#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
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
      m_cube(std::make_unique<TPivotCube>()), m_script(std::make_unique<TPivotScriptController>()),
      m_table(std::make_unique<TkbmMemTable>()), m_source(new TDataSource(nullptr))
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
    btnPrintOptions = button(QStringLiteral("btnPrintOptions"), QStringLiteral("Print Options"));
    btnDone = button(QStringLiteral("btnDone"), QStringLiteral("Done"));
    SetModalResultOnClick(btnDone, mrOk);
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("Export"));
    btnExport->setPopupMode(QToolButton::InstantPopup);
    auto* exports = new QMenu(btnExport);
    exports->addAction(QStringLiteral("Export to HTML"), this, ShowingErrors([this] { ExportTo(QStringLiteral("html")); }));
    exports->addAction(QStringLiteral("Export to Excel"), this, ShowingErrors([this] { ExportTo(QStringLiteral("xlsx")); }));
    btnExport->setMenu(exports);
    grdCube = new TDataGrid(this);
    grdCube->setObjectName(QStringLiteral("grdCube"));
    grdCube->SetEditing(false);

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
                                                      btnLoadLayout, btnSaveLayout, btnPrintOptions, btnExport})
        toolbar->addWidget(w);
    toolbar->addStretch();
    toolbar->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(choosers);
    layout->addWidget(grdCube, 1);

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
    connect(btnPrintOptions, &QPushButton::clicked, this, ShowingErrors([this] { AskPrintOptions(); }));
    connect(grdCube->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        ShowingErrors([this, AIndex] { DrillThrough(grdCube->FocusedRecord(), AIndex.column()); })();
    });
}

TfrmExecutePivotCube::~TfrmExecutePivotCube()
{
    grdCube->SetDataSource(nullptr);
    delete m_source;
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
    m_cube->SetSource(ATable);
    m_choosing = true;
    const QStringList fields = m_cube->FieldNames();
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
    return m_cube->Slice();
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
    m_cube->SetSlice(ASlice);
    // The window's choosers show one field each; the cube keeps the whole slice.
    ShowSliceInChoosers(ASlice);
    grdCube->SetDataSource(nullptr);
    grdCube->ClearColumns();
    m_cube->Fill(*m_table);
    m_source->SetDataSet(m_table.get());
    grdCube->SetDataSource(m_source);
    grdCube->CreateAllColumns();
    TfrmExecuteQuery::FitColumns(grdCube);
    // A changed cube is no longer what the caption described.
    m_caption.clear();
    m_description.clear();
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
    slice.Filters = m_cube->Slice().Filters;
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
    if (m_client->SavePivotConfiguration(m_queryName, name, names, Packed(m_cube->Slice().ToJson()))) {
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

void TfrmExecutePivotCube::SaveLayout()
{
    TFileDialogRequest request;
    request.Save = true;
    request.Filter = QStringLiteral("Cube slice files (*.mds)|*.mds");
    request.DefaultExt = QStringLiteral("mds");
    request.InitialDir = TQuorvelUIHelper::ExportFolder();
    const QString fileName = PromptForFileName(request);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_cube->Slice().ToJson()) < 0)
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

void TfrmExecutePivotCube::LoadLayout()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Cube slice files (*.mds)|*.mds");
    request.DefaultExt = QStringLiteral("mds");
    request.InitialDir = TQuorvelUIHelper::ExportFolder();
    const QString fileName = PromptForFileName(request);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    SetSlice(TPivotSlice::FromJson(file.readAll()));
    if (m_script->HasProcedure(QStringLiteral("OnLoaded")))
        m_script->Run(QStringLiteral("OnLoaded"));
}

void TfrmExecutePivotCube::ExportTo(const QString& AKind)
{
    const QString fileName = TQuorvelUIHelper::ExportFolder()
                             + QStringLiteral("PivotCube_%1.%2")
                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")), AKind);
    if (AKind == QLatin1String("html"))
        grdCube->ExportToHtml(fileName, true);
    else
        grdCube->ExportToXlsx(fileName, true);
    ShowMessage(QStringLiteral("Exported to ") + fileName);
}

bool TfrmExecutePivotCube::AskPrintOptions()
{
    return TfrmExecutePivotCubePrintOptions::Execute(m_caption, m_description);
}

void TfrmExecutePivotCube::DrillThrough(int ARecord, int ATableColumn)
{
    TDataSet* source = m_cube->Source();
    if (!source || ARecord < 0)
        return;
    int column = -1, measure = 0;
    if (!m_cube->CellOfColumn(ATableColumn, column, measure))
        column = -1; // a row header: the whole row
    const int row = ARecord < m_cube->RowKeys().size() ? ARecord : -1;
    TkbmMemTable rows;
    for (TField* f : source->Fields())
        rows.FieldDefs().Add(f->FieldName(), f->DataType(), f->Size());
    rows.Open();
    const QList<int> records = m_cube->Records(row, column);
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
