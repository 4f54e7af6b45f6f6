#pragma once

#include "ui/Forms.h"

#include <QList>
#include <QStringList>

class QHBoxLayout;
class QPlainTextEdit;
class QWidget;

// A message with buttons the caller defines: each closes the dialog with its own result.
class TfrmCustomDialog : public TForm
{
    Q_OBJECT
public:
    explicit TfrmCustomDialog(QWidget* AParent = nullptr);

    QPlainTextEdit* cxMemo1;
    QWidget* lcgButtons;

    void AddButton(const QString& ACaption, TModalResult AResult);

private:
    QHBoxLayout* m_buttons;
};

// Exception "Invalid Button Definitions" when the captions and results differ in number.
TModalResult ShowCustomDialog(const QString& ACaption, const QString& AMessage, const QStringList& AButtonCaptions,
                              const QList<TModalResult>& AButtonResults);
