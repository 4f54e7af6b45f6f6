#pragma once

#include "vcl/Exceptions.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QVariant>

// A layout failure: a file that is not a project, a missing report, dataset or name.
VCL_DECLARE_EXCEPTION(EReport, Exception)

// What a band draws. Positions and sizes are millimetres from the band's top left corner.
struct TReportObject
{
    enum class TKind { Text, Line, Rect, Image, Barcode };
    TKind Kind = TKind::Text;
    double X = 0, Y = 0, Width = 0, Height = 0;
    // Text and bar code: literal text with [expressions]; image: one expression giving the
    // picture's bytes (a blob field), or empty with Data holding the picture itself.
    QString Text;
    QByteArray Data;
    // The picture each value of an expression is written in: date-time pictures such as
    // "dd/mm/yyyy", number pictures such as "#,##0.00" for money and numbers.
    QString DisplayFormat;
    QString FontFamily = QStringLiteral("Liberation Sans");
    double FontSize = 10; // points
    bool Bold = false, Italic = false, Underline = false;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    bool Stretch = false;   // the text grows its band to fit its lines
    bool Frame = false;     // a text or rectangle draws its border
    double LineWidth = 0.2; // millimetres
    QColor Color = Qt::black;
    QColor Fill; // invalid: no fill
    QString BarcodeKind = QStringLiteral("code128");
};

struct TReportBand
{
    enum class TKind { Title, PageHeader, GroupHeader, MasterData, DetailData, GroupFooter, Summary, PageFooter };
    TKind Kind = TKind::MasterData;
    double Height = 0; // millimetres
    QList<TReportObject> Objects;
    // Data bands: the data connection whose rows repeat the band. A detail band prints the
    // rows of its dataset whose DetailFields equal the MasterFields of the master row.
    QString DataSet;
    QStringList MasterFields, DetailFields;
    // Group headers: the group's name and the expression whose change starts a new group;
    // a group footer names its group.
    QString Group;
    QString Condition;
    bool StartNewPage = false;    // the band begins a page of its own (not the first page)
    bool PrintOnFirstPage = true; // page header and footer
};

struct TReportParameter
{
    QString Name;
    QVariant Default;
};

// A data connection a server layout fills itself: its statement, whose :names are bound
// to the run's parameters (a list value binds one value per element, for IN (:name)).
struct TReportDataConnection
{
    QString Name;
    QString Sql;
};

// One named report of a project.
struct TReportLayout
{
    QString Name;
    QSizeF PageSize = QSizeF(210, 297); // millimetres, portrait A4
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
    QList<TReportParameter> Parameters;
    QMap<QString, QVariant> Variables; // default values of the report's variables
    QList<TReportDataConnection> Connections;
    QList<TReportBand> Bands;
    // The report's dialog page as its JSON form (see TReportDialog); empty when it has none.
    QByteArray Dialog;
    // The security items of which a user must hold one to have the server run the report;
    // empty: any logged-on user (the screens that print it check their own items).
    QStringList Rights;

    const TReportBand* FindBand(TReportBand::TKind AKind) const;
};

// The named reports of one project file (the format is written up in README.md).
class TReportProject
{
public:
    static TReportProject FromJson(const QByteArray& AJson);      // EReport when it is not one
    static TReportProject LoadFromFile(const QString& AFileName); // EReport when unreadable
    QByteArray ToJson() const;

    QList<TReportLayout>& Reports() { return m_reports; }
    const QList<TReportLayout>& Reports() const { return m_reports; }
    QStringList ReportNames() const;
    // The report named so (ignoring case); the only one when AName is empty. EReport when none.
    const TReportLayout& Report(const QString& AName) const;

private:
    QList<TReportLayout> m_reports;
};
