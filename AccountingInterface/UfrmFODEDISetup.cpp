/*
 * Builds and runs a modal dialog for four settings: damage items, fine items, client numbers and
 * an email address. LoadSettings copies them from the configuration group into the edit boxes, the
 * pick buttons change only the boxes, and OK writes the boxes back. Until OK runs, the
 * configuration is untouched, so Cancel has nothing to undo. Both item pickers share the one item
 * list loaded in the constructor.
 */
#include "UfrmFODEDISetup.h"

#include "Common/qmUtils.h"
#include "Common/uFleetOnDemandEDIConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/clients/IClientUIManager.h"
#include "ui/Bars.h"
#include "Source/organisation/uValidateEmail.h"
#include "Source/tariffs/UfrmDescItemSelector.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/StringList.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace {

QWidget* WithEllipsis(QWidget* AOwner, QLineEdit* AEdit, const QString& AButtonName)
{
    // The layout moves the edit box and the button under this row widget. The constructor later
    // finds the button by its type within the row, so a row should hold just one QToolButton.
    auto* row = new QWidget(AOwner);
    auto* button = new QToolButton(row);
    button->setObjectName(AButtonName);
    button->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AEdit, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

TfrmFODEDISetup::TfrmFODEDISetup(QWidget* AOwner)
    : TfrmToolBarForm(AOwner), m_items(TDescItemManager::GetInstance()->NewDescItem())
{
    setObjectName(QStringLiteral("frmFODEDISetup"));
    SetCaption(QStringLiteral("Fleet on Demand EDI Setup"));
    m_items->LoadAllDescItems(true);
    acOK = new QAction(QStringLiteral("OK"), this);
    acOK->setObjectName(QStringLiteral("acOK"));
    acCancel = new QAction(QStringLiteral("Cancel"), this);
    acCancel->setObjectName(QStringLiteral("acCancel"));
    ToolBar1->AddToolButton(acOK);
    ToolBar1->AddToolButton(acCancel);
    const auto edit = [this](const char* AName) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(AName));
        return box;
    };
    edDamageItems = edit("edDamageItems");
    edFineItems = edit("edFineItems");
    edClientNos = edit("edClientNos");
    edEmail = edit("edEmail");
    // The items come from the selector only.
    edDamageItems->setReadOnly(true);
    edFineItems->setReadOnly(true);
    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    QWidget* damage = WithEllipsis(body, edDamageItems, QStringLiteral("btnDamageItems"));
    QWidget* fines = WithEllipsis(body, edFineItems, QStringLiteral("btnFineItems"));
    QWidget* clients = WithEllipsis(body, edClientNos, QStringLiteral("btnClientNos"));
    form->addRow(QStringLiteral("Damage Items"), damage);
    form->addRow(QStringLiteral("Fine Items"), fines);
    form->addRow(QStringLiteral("Client Nos"), clients);
    form->addRow(QStringLiteral("Email"), edEmail);
    // Below the tool bar.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(body);
    resize(520, 220);
    // findChild looks inside the given row only, which ties each button to its own picker.
    connect(damage->findChild<QToolButton*>(), &QToolButton::clicked, this, [this] { PickDamageItems(); });
    connect(fines->findChild<QToolButton*>(), &QToolButton::clicked, this, [this] { PickFineItems(); });
    connect(clients->findChild<QToolButton*>(), &QToolButton::clicked, this, [this] { PickClient(); });
    connect(acOK, &QAction::triggered, this, [this] { OK(); });
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
}

TfrmFODEDISetup::~TfrmFODEDISetup() = default;

void TfrmFODEDISetup::LoadSettings()
{
    // Has to run before the form is shown: OK writes back all four boxes, so boxes left unloaded
    // would replace the stored values with empty texts.
    TFleetOnDemandEDIConfigGroup* settings = QuorvelConfigManager()->FleetOnDemandEDIConfigGroup();
    edDamageItems->setText(settings->GetFODEDIDamageItems());
    edFineItems->setText(settings->GetFODEDIFineItems());
    edClientNos->setText(settings->GetFODEDIClientNos());
    edEmail->setText(settings->GetFODEDIEmailAddress());
}

void TfrmFODEDISetup::PickDamageItems()
{
    // The current text is handed to the selector, and what it returns replaces the box's text as a
    // whole.
    edDamageItems->setText(SelectDescItem(m_items.get(), edDamageItems->text()));
}

void TfrmFODEDISetup::PickFineItems()
{
    edFineItems->setText(SelectDescItem(m_items.get(), edFineItems->text()));
}

void TfrmFODEDISetup::PickClient()
{
    const QString clientNo =
        TUIManagerRegistry::Require<IClientUIManager>()->SelectClient(true, QString(), QString()).trimmed();
    // An empty number means there is nothing to add, and the list in the box stays as it is.
    if (clientNo.isEmpty())
        return;
    // Goes through a string list so that separators and quoting are handled by CommaText:
    // "101,102" with 103 picked becomes "101,102,103".
    TStringList list;
    list.SetCommaText(edClientNos->text());
    list.Add(clientNo);
    edClientNos->setText(list.CommaText());
}

void TfrmFODEDISetup::OK()
{
    try {
        // The address is checked before the first setter, so one that makes Validate throw changes
        // no setting. The message is shown and the return skips SetModalResult, which keeps the
        // form open with the entered texts for correction.
        TValidateEmail::Validate(edEmail->text());
        TFleetOnDemandEDIConfigGroup* settings = QuorvelConfigManager()->FleetOnDemandEDIConfigGroup();
        settings->SetFODEDIDamageItems(edDamageItems->text());
        settings->SetFODEDIFineItems(edFineItems->text());
        settings->SetFODEDIClientNos(edClientNos->text());
        settings->SetFODEDIEmailAddress(edEmail->text());
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

void ShowFODEDISetup()
{
    TfrmFODEDISetup form;
    form.LoadSettings();
    // The modal result is not needed here, as OK has already stored the values before it closes
    // the form.
    DialogPresenter().ShowModalForm(form);
}
