/*
 * Puts a prepared report on screen and lets the user print, export or mail it. The constructor
 * gets a preview object from a late-loaded module, builds the toolbar around it and feeds it the
 * report as PDF. Navigation and zoom commands act on that preview object and then refresh the
 * position label, while printing, exporting and mailing work from the form's own report.
 * PreparedReportFromPdf goes the other way and wraps a finished PDF as a report, so that the same
 * form can show and print it.
 */
#include "UfrmReportPreview.h"

#include "ClientCommon/UdmFastReportExports.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uLateModule.h"
#include "reportpreview/ReportPreviewModule.h"
#include "report/ReportLayout.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Nothing is shown yet: the caller runs the form with ShowModal. An exception here, from the
// module or from Load, means the form never comes into being.
TfrmReportPreview::TfrmReportPreview(const TPreparedReport& AReport, QWidget* AParent)
    : TForm(AParent), m_report(AReport)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    SetCaption(QStringLiteral("Report Preview"));
    IReportPreviewModule* module = TLateModule::Interface<IReportPreviewModule>(QStringLiteral("reportpreview"),
                                                                                QStringLiteral("The report preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbPreview"));
    layout->addWidget(bar);
    m_preview = module->NewPreview(this);
    layout->addWidget(m_preview->Widget(), 1);

    // Adds one toolbar command; the object name is what other code can find it by. An empty key
    // sequence leaves the command without a shortcut.
    const auto action = [&](const char* AName, const QString& ACaption, const QKeySequence& AKey, auto AWork) {
        QAction* a = bar->addAction(ACaption);
        a->setObjectName(QLatin1String(AName));
        a->setShortcut(AKey);
        connect(a, &QAction::triggered, this, AWork);
        return a;
    };
    action("actPrint", QStringLiteral("&Print"), QKeySequence::Print, [this] { PrintPages(); });
    // The click itself does nothing, because the command only carries the menu of formats.
    QAction* exportAction = action("actExport", QStringLiteral("&Export"), QKeySequence(), [] {});
    auto* formats = new QMenu(this);
    formats->setObjectName(QStringLiteral("mnuExport"));
    for (const TReportExportKind& kind : ReportExportKinds()) {
        QAction* a = formats->addAction(kind.Name + QStringLiteral("..."));
        // Copied to a local so that the menu handler, which runs long after this loop, holds the
        // value and not a reference to the loop's element.
        const TReportExportFormat format = kind.Format;
        connect(a, &QAction::triggered, this, [this, format] { ExportPages(format); });
    }
    exportAction->setMenu(formats);
    // Without instant popup a plain click would trigger the empty action and the menu would open
    // only from the arrow or a long press.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    action("actMail", QStringLiteral("&Mail"), QKeySequence(), [this] { MailPages(); });
    bar->addSeparator();
    action("actFirst", QStringLiteral("First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] {
        // Page numbers are zero-based here; only the label adds one.
        m_preview->GoToPage(0);
        ShowPosition();
    });
    action("actPrior", QStringLiteral("Prior"), QKeySequence(Qt::Key_PageUp), [this] {
        m_preview->GoToPage(m_preview->CurrentPage() - 1);
        ShowPosition();
    });
    action("actNext", QStringLiteral("Next"), QKeySequence(Qt::Key_PageDown), [this] {
        m_preview->GoToPage(m_preview->CurrentPage() + 1);
        ShowPosition();
    });
    action("actLast", QStringLiteral("Last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] {
        m_preview->GoToPage(m_preview->PageCount() - 1);
        ShowPosition();
    });
    bar->addSeparator();
    action("actZoomOut", QStringLiteral("Zoom out"), QKeySequence::ZoomOut, [this] {
        // One step divides by 1.25 and stops at 25 %. From 100 % the steps are 80 %, 64 %, about
        // 51 %, 41 %, 33 % and 26 %, and the seventh press lands on the limit instead of 21 %.
        m_preview->SetZoom(qMax(0.25, m_preview->Zoom() / 1.25));
        ShowPosition();
    });
    action("actZoom100", QStringLiteral("100 %"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] {
        m_preview->SetZoom(1.0);
        ShowPosition();
    });
    action("actZoomIn", QStringLiteral("Zoom in"), QKeySequence::ZoomIn, [this] {
        // The reverse step, capped at 400 %. After a cap the steps no longer retrace: from 4.0 one
        // zoom out gives 3.2, not the 3.81 that came before it.
        m_preview->SetZoom(qMin(4.0, m_preview->Zoom() * 1.25));
        ShowPosition();
    });
    bar->addSeparator();
    m_position = new QLabel(bar);
    m_position->setObjectName(QStringLiteral("lblPosition"));
    bar->addWidget(m_position);
    // The label must exist before this point, since ShowPosition writes to it, and the pages must
    // be loaded before their count can be shown.
    if (!m_preview->Load(m_report.ToPdf()))
        throw EReport(QStringLiteral("The report's pages cannot be shown"));
    m_preview->SetZoom(1.0);
    ShowPosition();
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Has to be called after every change of page or zoom made here, as nothing else updates the
// label. Page index 0 of 3 at zoom 0.8 reads "Page 1 of 3   80 %".
void TfrmReportPreview::ShowPosition()
{
    m_position->setText(QStringLiteral("Page %1 of %2   %3 %")
                            .arg(m_preview->CurrentPage() + 1)
                            .arg(m_preview->PageCount())
                            .arg(qRound(m_preview->Zoom() * 100)));
}

std::function<bool(QPrinter&, QWidget*)>& TfrmReportPreview::PrinterDialog()
{
    // One function object for the whole process, handed out by reference, so assigning to the
    // result replaces the dialog for later print commands too.
    static std::function<bool(QPrinter&, QWidget*)> dialog = [](QPrinter& APrinter, QWidget* AParent) {
        QPrintDialog d(&APrinter, AParent);
        return d.exec() == QDialog::Accepted;
    };
    return dialog;
}

// False covers both a cancelled dialog and a failed print; only the failure shows a message.
bool TfrmReportPreview::PrintPages()
{
    QPrinter printer;
    printer.setDocName(m_report.Title);
    // Coordinates start at the paper's edge, not at the printable area, which matches page
    // pictures that cover the full page.
    printer.setFullPage(true);
    if (!PrinterDialog()(printer, this))
        return false;
    if (!m_report.Print(printer)) {
        MessageDlg(QStringLiteral("The report could not be printed"), mtError, {mbOK});
        return false;
    }
    return true;
}

void TfrmReportPreview::ExportPages(TReportExportFormat AFormat)
{
    const TReportExportKind& kind = ReportExportKind(AFormat);
    try {
        // Raised before the file dialog, so the user is not asked for a name that cannot be used.
        // The handler below turns it into a message, as it does for errors from the export itself.
        if (!kind.Built)
            throw EReport(QStringLiteral("%1 export is not built").arg(kind.Name));
        TFileDialogRequest request;
        request.Save = true;
        request.Title = QStringLiteral("Export to %1").arg(kind.Name);
        // With the name PDF and the extension pdf this gives "PDF (*.pdf)|*.pdf": the shown text,
        // a bar, then the pattern.
        request.Filter = QStringLiteral("%1 (*.%2)|*.%2").arg(kind.Name, kind.Extension);
        request.DefaultExt = kind.Extension;
        request.InitialDir = TGlobalCC::GetUserFilesPath();
        request.FileName =
            (m_report.Title.isEmpty() ? QStringLiteral("Report") : m_report.Title) + QLatin1Char('.') + kind.Extension;
        const QString file = PromptForFileName(request);
        if (file.isEmpty())
            return;
        ExportReport(m_report, AFormat, file);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TfrmReportPreview::MailPages()
{
    // The shared export module may not exist. The recipient then starts out empty and a temporary
    // module does the mailing.
    TdmFastReportExports* exports = TdmFastReportExports::Instance();
    QString to = exports ? exports->MailRecipient() : QString();
    if (!InputQuery(QStringLiteral("Mail"), QStringLiteral("Send the report to:"), to) || to.trimmed().isEmpty())
        return;
    QString error;
    const bool sent = exports ? exports->Mail(m_report, to, m_report.Title, error)
                              : TdmFastReportExports().Mail(m_report, to, m_report.Title, error);
    if (sent)
        MessageDlg(QStringLiteral("The report was sent to %1").arg(to), mtInformation, {mbOK});
    else
        MessageDlg(QStringLiteral("The report could not be sent: %1").arg(error), mtError, {mbOK});
}

TPreparedReport PreparedReportFromPdf(const QByteArray& APdf, const QString& ATitle)
{
    IReportPreviewModule* module = TLateModule::Interface<IReportPreviewModule>(QStringLiteral("reportpreview"),
                                                                                QStringLiteral("The report preview"));
    // Fine enough for a printer's text, small enough to keep a long report in memory.
    constexpr int Dpi = 200;
    QList<QSizeF> sizes;
    // Fills sizes alongside the pictures, one entry per page by index. At 200 dots an inch an A4
    // page becomes roughly 1654 by 2338 pixels.
    const QList<QImage> pictures = module->RenderPdfPages(APdf, Dpi, sizes);
    if (pictures.isEmpty())
        throw EReport(QStringLiteral("The report's pages cannot be shown"));
    TPreparedReport report;
    report.Title = ATitle;
    report.SourcePdf = APdf;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        TPreparedPage page;
        page.Size = sizes.value(i);
        TPreparedItem item;
        item.Kind = TPreparedItem::TKind::Image;
        // The single picture is stretched over the whole page, so its pixel size does not affect
        // the printed size.
        item.Rect = QRectF(QPointF(0, 0), page.Size);
        item.Image = pictures[i];
        page.Items.append(item);
        report.Pages.append(page);
    }
    return report;
}

// Returns once the user has closed the form, which lives on the stack and is destroyed here.
void ShowReportPreview(const TPreparedReport& AReport, QWidget* AParent)
{
    TfrmReportPreview preview(AReport, AParent);
    preview.ShowModal();
}
