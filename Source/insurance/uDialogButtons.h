#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The right-aligned OK and Cancel buttons of a dialog, "btnOK" (the default) and "btnCancel".
struct TOkCancelRow
{
    QHBoxLayout* Layout;
    QPushButton* Ok;
    QPushButton* Cancel;
};

TOkCancelRow OkCancelRow(QWidget* AOwner, const QString& AOkCaption = QStringLiteral("OK"),
                         const QString& ACancelCaption = QStringLiteral("Cancel"));
