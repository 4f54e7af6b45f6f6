#pragma once

#include "Source/security/UfrmQuorvelForm.h"

class QComboBox;
class QLabel;
class TQuorvelButton;

// "Reassign Booking": the site to offer the selected bookings to.
class TfrmReassign : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // ASites: "id name" entries; ACurrentSite: the site the bookings are offered to now.
    TfrmReassign(const QStringList& ASites, const QString& ACurrentSite, QWidget* AParent = nullptr);

    // The chosen site's id; empty after Cancel.
    QString Result() const { return m_result; }
    void Reassign();
    void Cancel();

    QLabel* lblFrom;
    QComboBox* cbToSite;
    TQuorvelButton *btnReassign, *btnCancel;

private:
    QString m_result;
};
