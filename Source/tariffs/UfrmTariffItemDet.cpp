/*
 * Edits the code and description of one item category and closes with OK once both pass the
 * checks. The constructor builds the fields and may fill them from the current row of the module's
 * category list. Nothing is written to that list here; the entered values are handed out through
 * Category() and Description(). Ok() borrows the same list to look for a duplicate code, so it has
 * to put the list back on its row.
 */
#include "Source/tariffs/UfrmTariffItemDet.h"

#include "Source/tariffs/UdmTariffs.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTariffItemDet::TfrmTariffItemDet(TdmTariffs* AModule, bool AFromCurrent, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_module(AModule)
{
    setObjectName(QStringLiteral("frmTariffItemDet"));
    SetCaption(QStringLiteral("Tariff Item Details"));
    edtCategory = new QLineEdit(this);
    edtCategory->setObjectName(QStringLiteral("edtCategory"));
    edtCategory->setMaxLength(5);
    connect(edtCategory, &QLineEdit::textEdited, this, [this](const QString& AText) {
        // setText puts the cursor at the end, so its place is kept and restored. Typing b between
        // A and C gives AbC with the cursor at 2; the text becomes ABC and the cursor returns to 2
        // instead of 3. setText does not emit textEdited, so this handler does not call itself.
        const int cursor = edtCategory->cursorPosition();
        edtCategory->setText(AText.toUpper());
        edtCategory->setCursorPosition(cursor);
    });
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setMaxLength(20);
    for (QLineEdit* edit : {edtCategory, edtDescription})
        SetControlColor(edit, clYellow);
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmTariffItemDet::Ok);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Category"), edtCategory);
    form->addRow(QStringLiteral("Description"), edtDescription);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    TMWClientQuery* list = m_module->qItemCatList();
    // Without an open list that has a row, the fields stay empty and so does m_shownCategory,
    // which makes Ok() treat the code as a new one.
    if (AFromCurrent && list->Active() && !list->IsEmpty()) {
        m_shownCategory = list->FieldByName(QStringLiteral("Category"))->AsString();
        edtCategory->setText(m_shownCategory);
        edtDescription->setText(list->FieldByName(QStringLiteral("Description"))->AsString());
    }
}

QString TfrmTariffItemDet::Category() const
{
    // Converted here as well, because text placed with setText does not pass through the
    // textEdited handler.
    return edtCategory->text().toUpper();
}
QString TfrmTariffItemDet::Description() const
{
    return edtDescription->text();
}

// The checks run in the order empty code, duplicate code, empty description, and the first that
// fails puts the focus on its field and ends the method.
void TfrmTariffItemDet::Ok()
{
    auto refuse = [this](const QString& AText, QLineEdit* AField) {
        ShowInformation(AText);
        AField->setFocus();
    };
    const QString category = Category();
    if (category.isEmpty())
        return refuse(QStringLiteral("Category cannot be empty"), edtCategory);
    TMWClientQuery* list = m_module->qItemCatList();
    // A code equal to the one first shown belongs to the row being edited and would find itself,
    // so it is not looked up. For a new category m_shownCategory is empty, and any code entered is
    // checked.
    if (category != m_shownCategory && list->Active()) {
        // The check moves the list; the row being edited is found again afterwards.
        const TBookmark position = list->GetBookmark();
        const bool exists = list->Locate(QStringLiteral("Category"), category);
        if (list->BookmarkValid(position))
            list->GotoBookmark(position);
        // Tested after the row is restored, so a refusal also leaves the list where it was.
        if (exists)
            return refuse(QStringLiteral("Category already exist"), edtCategory);
    }
    if (Description().isEmpty())
        return refuse(QStringLiteral("Description cannot be empty"), edtDescription);
    SetModalResult(mrOk);
}
