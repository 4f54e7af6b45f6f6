/*
 * Asks one question with three buttons, built from a table, and hands back the modal result of the
 * button pressed.
 */
#include "UfrmScanOrBrowse.h"

#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmScanOrBrowse::TfrmScanOrBrowse(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmScanOrBrowse"));
    SetCaption(QStringLiteral("Scan or Browse"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<const char*, TModalResult> choices[] = {
        {"Scan", mrScan}, {"Browse", mrBrowse}, {"Cancel", mrCancel}};
    // The caption also gives the object name, as in btnScan, so changing a caption renames the
    // button for code that looks it up.
    for (const auto& [caption, result] : choices) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(caption));
        // The result is copied into the lambda, because the table is gone by the time a button is
        // pressed.
        connect(button, &QPushButton::clicked, this, [this, result = result] { SetModalResult(result); });
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Do you wish to Scan or Browse?"), this));
    layout->addLayout(buttons);
}

TModalResult TfrmScanOrBrowse::Execute()
{
    TfrmScanOrBrowse form;
    return DialogPresenter().ShowModalForm(form);
}
