#pragma once

#include "ui/Forms.h"

#include <QByteArray>
#include <QString>

#include <memory>

class IChartView;
class QAction;
class QComboBox;
class QSplitter;
class QPushButton;
class QToolButton;
class TDataGrid;
class TfrxQVPivotGrid;
class TkbmMemTable;
class TPivotCube;
class TPivotScriptController;
struct TPivotSlice;
class TUserDefinedQueryClient;

// The rows of a pivot query in a cube ("Execute Query"): fields down the rows and across the
// columns, a measure in the cells, drill-through to the rows of a cell, exports, and the
// arrangements kept on the server per query.
class TfrmExecutePivotCube : public TForm
{
    Q_OBJECT
public:
    explicit TfrmExecutePivotCube(QWidget* AParent = nullptr);
    ~TfrmExecutePivotCube() override;

    // Without a table the cube is empty and the configuration selector disabled.
    static void ShowCube(const QString& AQueryName, TkbmMemTable* ATable);
    void Bind(const QString& AQueryName, TkbmMemTable* ATable);

    void SetSlice(const TPivotSlice& ASlice);
    TPivotSlice Slice() const;
    TkbmMemTable* CubeTable() const;
    TPivotCube* Cube() const;
    TPivotScriptController* Script() const { return m_script.get(); }

    // The stored configurations of the query, by the name in cboServerSetups.
    void LoadConfiguration();
    void SaveConfiguration();
    void DeleteConfiguration();
    // The cube's arrangement as the program's slice file.
    void LoadLayout();
    void SaveLayout();
    // "html", "xlsx", "odt" or "xml": the file written into the user's export folder.
    QString ExportTo(const QString& AKind);
    // The print options; the texts stay until the cube changes.
    bool AskPrintOptions();
    // The print options, then the cube through the layout "pivotCubeReport.fr3" in the preview.
    void Print();
    // The cube as the print layout reads it: one row per cell (Row, Column, Value as shown).
    void FillPrintRows(TkbmMemTable& ARows) const;
    // The chart panel shown or hidden; the chart is made on first show.
    void ShowChart(bool AShow);
    IChartView* Chart() const { return m_chart; }
    const QString& CubeCaption() const { return m_caption; }
    const QString& CubeDescription() const { return m_description; }
    // The designer, not modal, over this window.
    void ShowDesigner();
    // The rows of one cell of the cube table, in the result window.
    void DrillThrough(int ARecord, int ATableColumn);

    QComboBox* cboRowField;
    QComboBox* cboColumnField;
    QComboBox* cboMeasureField;
    QComboBox* cboAggregate;
    QComboBox* cboServerSetups;
    QPushButton* btnLoadSetup;
    QPushButton* btnSaveSetup;
    QPushButton* btnDeleteSetup;
    QPushButton* btnLoadLayout;
    QPushButton* btnSaveLayout;
    QPushButton* btnPrint;
    QPushButton* btnDesigner;
    QToolButton* btnToggleChart;
    QToolButton* btnExport;
    QAction* actRepeatMasters;
    QSplitter* splChart;
    QWidget* pnlChart;
    QPushButton* btnDone;
    TfrxQVPivotGrid* pvCube;
    TDataGrid* grdCube; // pvCube's grid

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void Rebuild();
    void DrawChart();
    void ShowSliceInChoosers(const TPivotSlice& ASlice);
    static QByteArray Packed(const QByteArray& ASlice);
    static QByteArray Unpacked(const QByteArray& AStream);
    // The slice file the user chooses; empty when cancelled.
    static QString AskSliceFile(bool ASave);

    std::unique_ptr<TUserDefinedQueryClient> m_client;
    std::unique_ptr<TPivotScriptController> m_script;
    QString m_queryName;
    QString m_caption;
    QString m_description;
    IChartView* m_chart = nullptr;
    bool m_defaultLoaded = false;
    bool m_choosing = false;
};
