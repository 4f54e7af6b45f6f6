#pragma once

#include "ui/Forms.h"

#include <QByteArray>

#include <memory>

struct TReportDialogPage;

// A report's dialog page as a window: one row per control, each made by its registered
// class and holding the page's property values.
class TfrmReportDialog : public TForm
{
    Q_OBJECT
public:
    // Exception "Unknown report dialog control %1" for a class nobody registered.
    explicit TfrmReportDialog(const TReportDialogPage& APage, QWidget* AParent = nullptr);
    ~TfrmReportDialog() override;

    // The page with each control's properties as the user left them.
    TReportDialogPage Answer() const;
    QWidget* Control(const QString& AName) const;

private:
    std::unique_ptr<TReportDialogPage> m_page;
};

// Shows a report's dialog page modally through the dialog presenter; true on OK, with the
// page as filled in.
bool ShowReportDialogPage(const QByteArray& APage, QByteArray& AAnswer);
