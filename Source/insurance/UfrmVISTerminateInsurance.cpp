/*
 * Warns that a booking's insurance cover is about to end and, on Continue, calls the termination
 * function handed to the constructor. The window itself knows nothing of how cover is ended; it
 * passes on the booking number and shows the cost it gets back. It closes with OK only after that
 * call has returned, so a caller can take mrOk to mean that the termination went through.
 */
#include "UfrmVISTerminateInsurance.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmVISTerminateInsurance::TfrmVISTerminateInsurance(const QString& ABookingNo,
                                                     std::function<Currency(const QString&)> ATerminate,
                                                     QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_bookingNo(ABookingNo), m_terminate(std::move(ATerminate))
{
    setObjectName(QStringLiteral("frmVISTerminateInsurance"));
    SetCaption(QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName()
               + QStringLiteral(" insurance termination"));
    lblText = new QLabel(QStringLiteral("This will end the insurance cover"), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    btnContinue = new QPushButton(QStringLiteral("Continue"), this);
    btnContinue->setObjectName(QStringLiteral("btnContinue"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnContinue);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
    layout->addLayout(buttons);
    resize(380, 120);
    connect(btnContinue, &QPushButton::clicked, this, [this] { Continue(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

int TfrmVISTerminateInsurance::ShowTermination()
{
    return DialogPresenter().ShowModalForm(*this);
}

void TfrmVISTerminateInsurance::Continue()
{
    Currency cost;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard sits inside the try block, so the wait cursor is gone before either message
        // box opens, on success and on failure alike.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        cost = m_terminate(m_bookingNo);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        // Leaves without a modal result, so the user can press Continue again or cancel.
        return;
    }
    // The cost is shown with two decimals, so 12.5 reads 12.50.
    MessageDlg(QStringLiteral("The insurance cover has now ended. \r\nThe final cost is  ")
                   + QString::number(cost.ToDouble(), 'f', 2),
               mtConfirmation, {mbOK});
    SetModalResult(mrOk);
}
