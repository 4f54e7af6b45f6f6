/*
 * Offers the templates found in one folder for export. Each showing of the window rescans the
 * folder, loads each template file and lists those with a query in the header, detail or footer;
 * choosing one passes its path to the export window. The list rows and m_items run in parallel, so
 * a row number is the index of its item, and the two have to be changed together.
 */
#include "AccountingInterface/fBrowseSQLExportTemplates.h"

#include "AccountingInterface/fSQLTemplateExport.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/qmXMLExportTemplate.h"
#include "AccountingInterface/uPostingConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBrowseSQLExportTemplates::TfrmBrowseSQLExportTemplates(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmBrowseSQLExportTemplates"));
    SetCaption(QStringLiteral("Browse SQL Export Templates"));
    resize(420, 320);
    lbxSQLExportTemplates = new QListWidget(this);
    lbxSQLExportTemplates->setObjectName(QStringLiteral("lbxSQLExportTemplates"));
    btnExport = new QPushButton(QStringLiteral("&Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbxSQLExportTemplates);
    layout->addLayout(buttons);
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportSelected(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(lbxSQLExportTemplates, &QListWidget::itemDoubleClicked, this, [this] { ExportSelected(); });
}

TfrmBrowseSQLExportTemplates::~TfrmBrowseSQLExportTemplates() = default;

QString TfrmBrowseSQLExportTemplates::TemplatesFolder()
{
    // Both a missing configuration and an empty path lead to the program's own folder.
    const std::unique_ptr<TPostingConfiguration> configuration = PostingManager()->LoadConfiguration();
    const QString folder = configuration ? configuration->GetSQLTemplateConfiguration()->GetSQLTemplatesPath() : QString();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void TfrmBrowseSQLExportTemplates::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    Refresh(TemplatesFolder());
}

void TfrmBrowseSQLExportTemplates::Refresh(const QString& AFolder)
{
    // Clearing both keeps rows and items aligned when the window is shown again.
    lbxSQLExportTemplates->clear();
    m_items.clear();
    const QDir folder(AFolder);
    // Takes files directly in the folder, in name order; subfolders are not searched.
    for (const QString& name : folder.entryList({QStringLiteral("*.et")}, QDir::Files, QDir::Name))
    {
        const QString path = folder.filePath(name);
        try
        {
            const IXMLExporttemplate doc = Loadexporttemplate(path);
            const IXMLExportfields fields = doc.Exportfields();
            // One query is enough to be listed: a template with a detail query alone stays, while
            // one with all three empty is skipped before either list is touched.
            if (fields.Headerfields().Datasourcesql().isEmpty() && fields.Detailfields().Datasourcesql().isEmpty()
                && fields.Footerfields().Datasourcesql().isEmpty())
                continue;
            auto item = std::make_unique<TSQLExportTemplateItem>();
            item->Name = doc.Exportapplicationname();
            item->Path = path;
            // The row and its item are added together, so both get the same index. Two templates
            // with the same application name stay two rows, each with its own path.
            lbxSQLExportTemplates->addItem(item->Name);
            m_items.push_back(std::move(item));
        }
        catch (const Exception&)
        {
            // A template that does not load is not offered.
        }
    }
}

void TfrmBrowseSQLExportTemplates::ExportSelected()
{
    // The row is -1 when nothing is current, and Export then does nothing.
    const int row = lbxSQLExportTemplates->currentRow();
    if (row < 0 || row >= int(m_items.size()))
        return;
    ShowSQLTemplateExport(m_items[std::size_t(row)]->Path);
}

void ShowBrowseSQLExportTemplates()
{
    TfrmBrowseSQLExportTemplates form;
    form.ShowModal();
}
