/*
 * Decides which focus losses count as leaving an edit, and reports a text that is no date before
 * sending the focus back.
 */
#include "Source/controls/uDateEditValidation.h"

#include "Common/qmUtils.h"
#include "ui/Dialogs.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

bool IsControlExit(const QFocusEvent* AEvent)
{
    const Qt::FocusReason reason = AEvent->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void ReportDateOutOfRange(QWidget* AEdit)
{
    TMessageRequest request;
    request.Caption = GetApplicationTitle();
    request.Text = QStringLiteral("Date is beyond valid date range");
    request.DlgType = mtError;
    request.Buttons = {mbOK};
    request.DefaultResult = mrOk;
    DialogPresenter().ShowMessageBox(request);
    // A zero delay runs this from the event loop, after the current focus change. The edit may be
    // destroyed by then: as the timer's context it cancels the call, and the guarded pointer reads
    // null.
    QTimer::singleShot(0, AEdit, [edit = QPointer<QWidget>(AEdit)] {
        if (edit)
            edit->setFocus();
    });
}
