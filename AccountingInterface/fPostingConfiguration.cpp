/*
 * Lets the user choose the path of the default posting configuration file and open the editor on
 * it. The path box holds all the state: the constructor fills it from the stored setting, Browse
 * overwrites it, OpenEditor reads it. ShowPostingConfigurationChooser alone writes the setting,
 * after the modal dialog has ended with OK, so Cancel leaves the stored name as it was.
 */
#include "AccountingInterface/fPostingConfiguration.h"

#include "AccountingInterface/fPostingConfigEditor.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmPostingConfiguration::TfrmPostingConfiguration(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmPostingConfiguration"));
    SetCaption(QStringLiteral("Posting Configuration Selection"));
    const auto button = [this](const char* AName, const char* ACaption) {
        auto* b = new QPushButton(QString::fromLatin1(ACaption), this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    edtPostingConfigurationPath = new QLineEdit(this);
    edtPostingConfigurationPath->setObjectName(QStringLiteral("edtPostingConfigurationPath"));
    btnBrowse = button("btnBrowse", "...");
    btnOK = button("btnOK", "&OK");
    btnCancel = button("btnCancel", "&Cancel");
    btnEditor = button("btnEditor", "&Editor");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Default posting configuration file:"), this), 0, 0, 1, 2);
    layout->addWidget(edtPostingConfigurationPath, 1, 0);
    layout->addWidget(btnBrowse, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnEditor);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    resize(520, 120);
    edtPostingConfigurationPath->setText(
        QuorvelAppClientConfigManager()->PostingConfigGroup()->GetAccountsDefaultPostingConfigFileName());
    connect(btnBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(btnEditor, &QPushButton::clicked, this, [this] { OpenEditor(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// The dialog starts from the path now in the box, and an empty answer leaves that path in place.
void TfrmPostingConfiguration::Browse()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Posting Configuration|*.pc");
    request.DefaultExt = QStringLiteral("pc");
    request.FileName = edtPostingConfigurationPath->text();
    const QString fileName = PromptForFileName(request);
    if (!fileName.isEmpty())
        edtPostingConfigurationPath->setText(fileName);
}

void TfrmPostingConfiguration::OpenEditor()
{
    const QString path = edtPostingConfigurationPath->text();
    // An empty path reaches the editor without a warning. A folder's name is not a file, so it
    // gets the warning below like a missing one.
    if (path.isEmpty() || QFileInfo(path).isFile()) {
        ShowPostingConfigEditor(path);
        return;
    }
    MessageDlg(QLatin1Char('"') + path + QStringLiteral("\" Posting configuration not found. New posting "
                                                        "configuration will be opened in editor."),
               mtWarning, {mbOK});
    // The missing name is not passed on, since the editor would try to open it; the path box still
    // shows it.
    ShowPostingConfigEditor(QString());
}

TModalResult ShowPostingConfigurationChooser()
{
    TfrmPostingConfiguration chooser;
    const TModalResult result = DialogPresenter().ShowModalForm(chooser);
    // The chooser is a local that outlives its modal loop, so its box can still be read here. The
    // text is stored as typed, with no check that the file exists.
    if (result == mrOk)
        QuorvelAppClientConfigManager()->PostingConfigGroup()->SetAccountsDefaultPostingConfigFileName(
            chooser.edtPostingConfigurationPath->text());
    return result;
}
