/*
 * Builds the confirm and cancel buttons of a dialog and hands them back through reference
 * parameters, so the caller can connect them.
 */
#pragma once

#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"
#include "vcl/Exceptions.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <utility>

// A dialog's confirming (default) and cancelling buttons, right-aligned in one row.
inline QHBoxLayout* DialogButtonRow(QWidget* AParent, QPushButton*& AOK, const char* AOKName, const QString& AOKCaption,
                                    QPushButton*& ACancel, const char* ACancelName, const QString& ACancelCaption)
{
    AOK = new QPushButton(AOKCaption, AParent);
    AOK->setObjectName(QString::fromLatin1(AOKName));
    AOK->setDefault(true);
    ACancel = new QPushButton(ACancelCaption, AParent);
    ACancel->setObjectName(QString::fromLatin1(ACancelName));
    // Created without a parent, so the caller must add the row to a layout.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(AOK);
    row->addWidget(ACancel);
    return row;
}
