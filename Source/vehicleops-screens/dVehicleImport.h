#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSet;
class TField;
class TkbmMemTable;
class TMWClientQuery;
class TSite;
class TVehicleGroup;

VCL_DECLARE_EXCEPTION(EVehicleImport, Exception)

// Vehicles created or changed in bulk from a CSV file: the CSV table of the vehicle and
// statistics columns, its validation in import or update mode, the conversion of each cell
// to its vehicle column, and one transaction per run.
class TdmVehicleImport : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmVehicleImport(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmVehicleImport() override;

    // Keeps the vehicle list's condition (from "WHERE" on) and shows the window modally.
    void ShowImportWindow(const QString& AFilter);
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& AFilter) { m_filter = AFilter; }

    TkbmMemTable* mtImport() const { return m_import; }
    bool ImportMode() const { return m_importMode; }
    void SetImportMode(bool AImport);
    // The small-integer columns that hold numbers; every other one is a yes/no flag.
    static const QStringList& NumericSmallIntFields();
    // The columns never written to a vehicle (Registration No only in update mode).
    bool IsReadOnlyColumn(const QString& AName) const;
    // The required columns in table order (import mode).
    QStringList RequiredColumns() const;

    // The files. Values are quoted (inner quotes doubled), escaped for the reader, each
    // followed by ","; lines end with CR LF.
    void CreateEmptyImportCSV(const QString& AFileName);
    void CreatePopulatedCSV(const QString& AFileName);
    // Empties the CSV table and loads the file in that mode.
    void LoadCSV(const QString& AFileName, bool AImport);

    // One memo line per row with errors; true when no row had one.
    bool ValidateRows();
    // Each raises "The selected file is invalid, please correct errors before import." when
    // validation fails; otherwise saves in one transaction and returns the number of rows.
    int ImportVehicles();
    int UpdateVehicles();

    const QStringList& Memo() const { return m_memo; }

    // What the window shows while a run goes on.
    std::function<void(const QString&)> OnStatus;
    std::function<void(int APosition, int AMaximum)> OnProgress;
    std::function<void(const QString&)> OnMemo;
    std::function<TDateTime()> Clock = [] { return Now(); };

private:
    enum class TTarget { Text, Number, YesNo, Integer, Currency, Date, DateTime, NotWritten, Unexpected };
    static TTarget TargetOf(const TField* ATarget);
    // The error of a non-empty cell for its target column; empty when it is accepted.
    static QString CheckCell(const TField* ATarget, const QString& AColumn, const QString& AValue);
    // Writes the CSV row's cells to ARow (being edited), by the conversion rules.
    void WriteCells(TDataSet* ARow, bool AStats, bool ATrimmed);
    void ApplyStatsFields(TDataSet* AStats, bool ATrimmed);
    QStringList ImportRowErrors();
    QStringList UpdateRowErrors();
    void OpenByRegistration(TMWClientQuery* AQuery, const QString& ARegistration);
    void EnsureUnknownMakeModel();
    void Status(const QString& AText);
    void Progress(int APosition, int AMaximum);
    void AddMemo(const QString& ALine);
    static QString CsvValue(const QString& AValue);

    TkbmMemTable* m_import = nullptr;
    TMWClientQuery* m_vehicleDets = nullptr;
    TMWClientQuery* m_vehicleStats = nullptr;
    TMWClientQuery* m_vehicleDetStats = nullptr;
    std::unique_ptr<TVehicleGroup> m_groups;
    std::unique_ptr<TSite> m_sites;
    QString m_filter;
    bool m_importMode = false;
    bool m_unknownEnsured = false;
    QStringList m_memo;
};
