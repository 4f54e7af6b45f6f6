#pragma once

#include "ui/Forms.h"

#include <QByteArray>

#include <memory>

struct TReportDialog;

// A report's dialog page as a window: one row per control, each made by the report dialog
// control registered for its kind and holding the page's value.
class TfrmReportDialog : public TForm
{
    Q_OBJECT
public:
    // Exception "Unknown report dialog control %1" for a kind no class is registered for.
    explicit TfrmReportDialog(const TReportDialog& APage, QWidget* AParent = nullptr);
    ~TfrmReportDialog() override;

    // The page with each control's value as the user left it; a site selector's text read as
    // its list of site keys.
    TReportDialog Answer() const;
    QWidget* Control(const QString& AName) const;

private:
    std::unique_ptr<TReportDialog> m_page;
};

// Shows a report's dialog page modally through the dialog presenter; true on OK, with the
// page as filled in.
bool ShowReportDialogPage(const QByteArray& APage, QByteArray& AAnswer);
