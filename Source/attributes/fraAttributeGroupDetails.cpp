/*
 * Edits the name of one attribute group, held in a definitions record that the caller owns and
 * hands over through Load. Load fills the edit through Cancel, and Save writes the text back,
 * posts the row and then calls OnSaved if it is set. The frame remembers no key, so both buttons
 * act on the row that is current when they are clicked.
 */
#include "Source/attributes/fraAttributeGroupDetails.h"

#include "Source/attributes/uAttributeDefinition.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TframeAttributeGroupDetails::TframeAttributeGroupDetails(QWidget* AParent)
    : QGroupBox(QStringLiteral("Group Details"), AParent)
{
    setObjectName(QStringLiteral("frameAttributeGroupDetails"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TframeAttributeGroupDetails::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TframeAttributeGroupDetails::Cancel);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), edtName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
}

void TframeAttributeGroupDetails::Load(TAttributeDefinition* ADefinitions)
{
    m_definitions = ADefinitions;
    Cancel();
}

void TframeAttributeGroupDetails::Save()
{
    if (!m_definitions)
        return;
    m_definitions->Edit();
    m_definitions->SetAttributeName(edtName->text());
    m_definitions->Post();
    if (OnSaved)
        OnSaved();
}

void TframeAttributeGroupDetails::Cancel()
{
    // Reading the stored name again serves both as the undo and as the first fill; without
    // definitions the edit is emptied.
    edtName->setText(m_definitions ? m_definitions->GetAttributeName() : QString());
}
