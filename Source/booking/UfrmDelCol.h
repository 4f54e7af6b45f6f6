#pragma once

#include "ui/Forms.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCSBOOKING;

// "Delivery and Collection Details" of the booking's current vehicle row: the comments and the
// two addresses, each copied to the other on request. OK writes them to the row and sets the
// delivery and collection flags from the comments.
class TfrmDelCol : public TForm
{
    Q_OBJECT
public:
    explicit TfrmDelCol(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    QPlainTextEdit *memDeliveryComments, *memCollectionComments;
    // LINE_1, LINE_2, TOWN, COUNTY, POSTCODE.
    QLineEdit* edtDelivery[5];
    QLineEdit* edtCollection[5];
    QPushButton *btnCopyToCollection, *btnCopyToDelivery, *btnOK, *btnCancel;

    void WriteToRow();
    void ReadFromRow();

private:
    TCSBOOKING* m_booking;
};
