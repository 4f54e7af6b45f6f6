#pragma once

#include "ui/Forms.h"

#include <functional>

class QLabel;
class QPushButton;

// "Save Booking Error": the booking was changed by another user since it was read; the one
// button reloads it.
class TfrmBookingResolveError : public TForm
{
    Q_OBJECT
public:
    explicit TfrmBookingResolveError(std::function<void()> AReload, QWidget* AParent = nullptr);

    QLabel* lblMessage;
    QPushButton* btnReload;

private:
    std::function<void()> m_reload;
};
