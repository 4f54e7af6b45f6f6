/*
 * Lets the user pick a site from a list of texts and returns only its id. The result starts as the
 * current site, becomes the chosen id on Reassign and is emptied on Cancel, so the caller reads it
 * after the window closes.
 */
#include "UfrmReassign.h"

#include "Source/controls/uQuorvelButton.h"
#include "uBookingScreenCommands.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmReassign::TfrmReassign(const QStringList& ASites, const QString& ACurrentSite, QWidget* AParent)
    : TfrmQuorvelForm(AParent), m_result(ACurrentSite)
{
    setObjectName(QStringLiteral("frmReassign"));
    SetCaption(QStringLiteral("Reassign Booking"));
    // Without a close button the user is led to Reassign or Cancel, which both settle the result.
    setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint
                   & ~Qt::WindowContextHelpButtonHint);
    cbToSite = new QComboBox(this);
    cbToSite->setObjectName(QStringLiteral("cbToSite"));
    cbToSite->addItems(ASites);
    // Only the part before the first space is compared, so "ABC North" matches the current site
    // "ABC". If nothing matches, the list keeps its initial selection.
    for (int i = 0; i < ASites.size(); ++i)
        if (ASites[i].section(u' ', 0, 0) == ACurrentSite)
            cbToSite->setCurrentIndex(i);
    // The label copies the selected entry, so it must be made after the loop above; it does not
    // follow later selections.
    lblFrom = new QLabel(QStringLiteral("Reassign from site: '") + cbToSite->currentText() + u'\'', this);
    btnReassign = NewCommandButton(this, "Reassign", "btnReassign");
    btnCancel = NewCommandButton(this, "Cancel", "btnCancel");
    connect(btnReassign, &TQuorvelButton::Click, this, [this] { Reassign(); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { Cancel(); });
    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("To Site:"), this));
    to->addWidget(cbToSite, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnReassign);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFrom);
    layout->addLayout(to);
    layout->addLayout(buttons);
}

void TfrmReassign::Reassign()
{
    // The entry is "id name"; site ids are longer than two characters here.
    m_result = cbToSite->currentText().section(u' ', 0, 0).trimmed();
    SetModalResult(mrOk);
}

void TfrmReassign::Cancel()
{
    // The result still holds the current site from the constructor, so it has to be cleared to
    // signal that nothing was chosen.
    m_result.clear();
    SetModalResult(mrCancel);
}
