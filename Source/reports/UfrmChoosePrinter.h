#pragma once

#include "ui/Forms.h"

class QComboBox;

// The print dialog of a bulk print: one of the workstation's printers, the default first.
class TfrmChoosePrinter : public TForm
{
    Q_OBJECT
public:
    explicit TfrmChoosePrinter(QWidget* AParent = nullptr);

    QString PrinterName() const;
    void SetPrinterName(const QString& AName);
    // Shown through the dialog presenter; true with the printer chosen on OK.
    static bool Execute(QString& APrinterName);

private:
    QComboBox* cbPrinter;
};
