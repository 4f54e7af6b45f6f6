/*
 * Takes a report from its layout to its destination: Execute settles where it goes, has the engine
 * make all the pages, then shows, prints or exports them. ExecuteReport and PreviewReport load a
 * project file from the layout folder and end in Execute too. The status window is built when the
 * first page is reported, then hidden and reused until the object is destroyed. The layout folder
 * belongs to the process, not to an instance, so changing it affects each TRaveSystem.
 */
#include "uRaveSystem.h"

#include "ClientCommon/UfrmReportPreview.h"
#include "ClientCommon/uGlobalCC.h"
#include "report/ReportEngine.h"
#include "report/ReportLayout.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <utility>

TRaveSystem::TRaveSystem(TComponent* AOwner) : TComponent(AOwner)
{
    setObjectName(QStringLiteral("rvRaveSystem"));
}

TRaveSystem::~TRaveSystem()
{
    // The window has no Qt parent, so nothing else frees it; the pointer is still null if no page
    // was ever reported.
    delete m_status;
}

namespace {
QString layoutFolder;
} // namespace

QString TRaveSystem::SetLayoutFolder(const QString& AFolder)
{
    // The old folder comes back so that a caller can pass it in again to undo the change.
    return std::exchange(layoutFolder, AFolder);
}

QString TRaveSystem::ProgramLayoutFile(const QString& AName)
{
    // Backslashes are turned first because QFileInfo splits on them only on Windows. The directory
    // part is dropped, so a layout is looked up directly in the folder.
    const QString bare = QFileInfo(QString(AName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const QString folder = layoutFolder.isEmpty() ? QCoreApplication::applicationDirPath() : layoutFolder;
    return folder + QLatin1Char('/') + bare;
}

QString TRaveSystem::StatusText() const
{
    // The label is found by the object name ShowStatus gives it; the two names must stay equal.
    const QLabel* label = m_status ? m_status->findChild<QLabel*>(QStringLiteral("lblStatus")) : nullptr;
    return label && m_status->isVisible() ? label->text() : QString();
}

// Both parameters supply the initial choices and receive the answers; they stay untouched when the
// dialog is not confirmed.
bool TRaveSystem::AskOptions(TDestination& ADestination, QString& AFileName)
{
    TForm form;
    form.setObjectName(QStringLiteral("frmOutputOptions"));
    form.SetCaption(TitleSetup);
    auto* layout = new QVBoxLayout(&form);
    auto* preview = new QRadioButton(QStringLiteral("Preview"), &form);
    preview->setObjectName(QStringLiteral("rbPreview"));
    auto* printer = new QRadioButton(QStringLiteral("Printer"), &form);
    printer->setObjectName(QStringLiteral("rbPrinter"));
    auto* file = new QRadioButton(QStringLiteral("File"), &form);
    file->setObjectName(QStringLiteral("rbFile"));
    auto* fileName = new QLineEdit(AFileName, &form);
    fileName->setObjectName(QStringLiteral("edFileName"));
    for (QWidget* w : {static_cast<QWidget*>(preview), static_cast<QWidget*>(printer), static_cast<QWidget*>(file),
                       static_cast<QWidget*>(fileName)})
        layout->addWidget(w);
    (ADestination == TDestination::Printer ? printer
     : ADestination == TDestination::File  ? file
                                           : preview)
        ->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &form, [&form] { form.SetModalResult(mrOk); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &form, [&form] { form.SetModalResult(mrCancel); });
    if (form.ShowModal() != mrOk)
        return false;
    // Radio buttons with the same parent exclude one another, so testing two of them is enough.
    ADestination = printer->isChecked() ? TDestination::Printer
                   : file->isChecked()  ? TDestination::File
                                        : TDestination::Preview;
    // A name of blanks only becomes empty here, which Execute then refuses for the File
    // destination.
    AFileName = fileName->text().trimmed();
    return true;
}

void TRaveSystem::ShowStatus(const QString& AFormat, int APage)
{
    if (!m_status) {
        m_status = new TForm();
        m_status->setObjectName(QStringLiteral("frmReportStatus"));
        auto* layout = new QVBoxLayout(m_status);
        auto* label = new QLabel(m_status);
        label->setObjectName(QStringLiteral("lblStatus"));
        label->setMinimumWidth(240);
        layout->addWidget(label);
    }
    m_status->SetCaption(TitleStatus);
    // The replacement works on a copy, so the format can be used for the next page: "Generating
    // page %p" with page 3 shows "Generating page 3".
    m_status->findChild<QLabel*>(QStringLiteral("lblStatus"))
        ->setText(QString(AFormat).replace(QStringLiteral("%p"), QString::number(APage)));
    m_status->show();
    // The window is redrawn between pages; the user's input waits for the end of the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TRaveSystem::Execute(const TReportLayout& ALayout, const TReportInputs& AInputs)
{
    // The dialog changes these copies, so its answers hold for this run and the defaults survive.
    TDestination destination = DefaultDest;
    QString fileName = OutputFileName;
    if (AllowSetup && !AskOptions(destination, fileName))
        return false;
    // Tested before any page is made, and also reached without the dialog when OutputFileName is
    // empty.
    if (destination == TDestination::File && fileName.isEmpty())
        throw EReport(QStringLiteral("No file was named for the report"));
    // Hides the status on every way out, exceptions included. The pointer is tested at exit
    // because the window may first be made during this run.
    const auto hide = qScopeGuard([this] {
        if (m_status)
            m_status->hide();
    });
    const TPreparedReport pages = TReportEngine::Prepare(ALayout, AInputs, [this](int APage) {
        ShowStatus(StatusGenerating, APage);
        return true;
    });
    switch (destination) {
    case TDestination::Preview: {
        // The guard would act only after the modal preview closes, so the status is hidden here
        // first.
        if (m_status)
            m_status->hide();
        TfrmReportPreview preview(pages);
        preview.SetCaption(TitlePreview);
        preview.ShowModal();
        return true;
    }
    case TDestination::Printer: {
        QPrinter printer;
        printer.setDocName(pages.Title);
        printer.setFullPage(true);
        // A cancelled dialog ends the run with the pages made but nothing printed.
        if (!TfrmReportPreview::PrinterDialog()(printer, nullptr))
            return false;
        return pages.Print(printer, [this](int APage) {
            ShowStatus(StatusPrinting, APage);
            return true;
        });
    }
    case TDestination::File: ExportReport(pages, TReportExportFormat::Pdf, fileName); return true;
    }
    // Each destination returns above; this only gives the function a result after the switch.
    return false;
}

TReportProject TRaveSystem::LoadProgramLayout(const QString& AName)
{
    const QString file = ProgramLayoutFile(AName);
    // An empty name is the folder itself, never a layout.
    if (!QFileInfo(file).isFile())
        throw EReport(QStringLiteral("Unable to open report : %1").arg(AName));
    return TReportProject::LoadFromFile(file);
}

bool TRaveSystem::ExecuteReport(const QString& AProjectFile, const QString& AReportName, const TReportInputs& AInputs)
{
    const TReportProject project = LoadProgramLayout(AProjectFile);
    return Execute(project.Report(AReportName), AInputs);
}

bool TRaveSystem::PreviewReport(const QString& AProjectFile, const QString& AReportName, const TReportInputs& AInputs)
{
    const TReportProject project = LoadProgramLayout(AProjectFile);
    // The guard copies both settings before they are overwritten below, and puts them back even
    // when Execute raises.
    const auto restore = qScopeGuard([this, setup = AllowSetup, dest = DefaultDest] {
        AllowSetup = setup;
        DefaultDest = dest;
    });
    AllowSetup = false;
    DefaultDest = TDestination::Preview;
    return Execute(project.Report(AReportName), AInputs);
}
