#pragma once

#include "vcl/Classes.h"

#include <QString>

struct TReportInputs;
struct TReportLayout;
class TForm;
class TReportProject;

// The output system local reports run through: it asks where the report goes ("Output
// Options": preview, printer or a PDF file), shows "Report Status" while the pages are made
// ("Generating page %p") and printed ("Printing page %p"), then shows "Report Preview",
// prints or writes the file. %p is the page's number.
class TRaveSystem : public TComponent
{
    Q_OBJECT
public:
    enum class TDestination { Preview, Printer, File };

    explicit TRaveSystem(TComponent* AOwner = nullptr);
    ~TRaveSystem() override;

    QString TitleSetup = QStringLiteral("Output Options");
    QString TitleStatus = QStringLiteral("Report Status");
    QString TitlePreview = QStringLiteral("Report Preview");
    QString StatusGenerating = QStringLiteral("Generating page %p");
    QString StatusPrinting = QStringLiteral("Printing page %p");
    bool AllowSetup = true; // ask the output options before each run
    TDestination DefaultDest = TDestination::Preview;
    QString OutputFileName; // the file destination's PDF

    // False when the user cancelled the options or the printer dialog. EReport when the layout
    // cannot run over the inputs.
    bool Execute(const TReportLayout& ALayout, const TReportInputs& AInputs);
    // Report AReportName (empty: the only one) of the project file named by its bare name in
    // the program's folder. EReport "Unable to open report : <name>" when there is no such file.
    bool ExecuteReport(const QString& AProjectFile, const QString& AReportName, const TReportInputs& AInputs);
    // The same report shown in "Report Preview" at once, without the output options.
    bool PreviewReport(const QString& AProjectFile, const QString& AReportName, const TReportInputs& AInputs);
    // The program's layout file of a name ("Booking\Note.rav" is "Note.rav" beside the program).
    static QString ProgramLayoutFile(const QString& AName);
    // The project file of that name, read. EReport "Unable to open report : <name>" when there is
    // no such file, EReport when it is not a layout project.
    static TReportProject LoadProgramLayout(const QString& AName);
    // Where the program's layouts are read from: the program's folder, or the folder a test
    // gives (empty restores the program's). Returns the folder given before.
    static QString SetLayoutFolder(const QString& AFolder);

    // What "Report Status" shows now; empty while it is not shown.
    QString StatusText() const;

private:
    bool AskOptions(TDestination& ADestination, QString& AFileName);
    void ShowStatus(const QString& AFormat, int APage);

    TForm* m_status = nullptr;
};
