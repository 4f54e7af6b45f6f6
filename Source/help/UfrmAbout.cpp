/*
 * Shows a modal box, titled with the application's name, that gives the application's version and
 * the middleware's version.
 */
#include "UfrmAbout.h"

#include "ClientCommon/UdmDBFuncs.h"
#include "Common/qmUtils.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* AOwner)
    : TForm(AOwner),
      lblVersion(new QLabel(this)),
      lblMiddlewareVersion(new QLabel(this)),
      btnOK(new QPushButton(tr("OK"), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblMiddlewareVersion->setObjectName(QStringLiteral("lblMiddlewareVersion"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    SetCaption(QStringLiteral("About ") + GetApplicationTitle());
    lblVersion->setText(QCoreApplication::applicationVersion());
    // The three numbers are copied into the label's text here, so a box that is already open does
    // not follow later changes to the shared instance. Major 5, Minor 10 and Release 2 would read
    // "kbmMW v5.10.2".
    const TQuorvelServerData& server = TQuorvelServerData::Instance();
    lblMiddlewareVersion->setText(
        QStringLiteral("kbmMW v%1.%2.%3").arg(server.Major).arg(server.Minor).arg(server.Release));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVersion);
    layout->addWidget(lblMiddlewareVersion);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    SetModalResultOnClick(btnOK, mrOk);
}

void ShowAbout()
{
    // A local without an owner: the box is gone when ShowModal returns.
    TfrmAbout form;
    form.ShowModal();
}
