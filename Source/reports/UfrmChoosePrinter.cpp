#include "Source/reports/UfrmChoosePrinter.h"

#include "ui/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPrinterInfo>
#include <QPushButton>

TfrmChoosePrinter::TfrmChoosePrinter(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmChoosePrinter"));
    SetCaption(QStringLiteral("Print"));
    auto* layout = new QFormLayout(this);
    cbPrinter = new QComboBox(this);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    if (!defaultPrinter.isEmpty())
        cbPrinter->addItem(defaultPrinter);
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        if (name != defaultPrinter)
            cbPrinter->addItem(name);
    layout->addRow(QStringLiteral("&Name:"), cbPrinter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetModalResultOnClick(buttons->button(QDialogButtonBox::Ok), mrOk);
    SetModalResultOnClick(buttons->button(QDialogButtonBox::Cancel), mrCancel);
    layout->addRow(buttons);
}

QString TfrmChoosePrinter::PrinterName() const
{
    return cbPrinter->currentText();
}

void TfrmChoosePrinter::SetPrinterName(const QString& AName)
{
    const int i = cbPrinter->findText(AName);
    if (i < 0)
        cbPrinter->addItem(AName);
    cbPrinter->setCurrentIndex(i < 0 ? cbPrinter->count() - 1 : i);
}

bool TfrmChoosePrinter::Execute(QString& APrinterName)
{
    TfrmChoosePrinter form;
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return false;
    APrinterName = form.PrinterName();
    return true;
}
