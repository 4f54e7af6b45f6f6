#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QTimeEdit;
class TDataSet;
class TDataSource;

// "Booking Insurance": the policy a hirer brings for one booking, on the booking's "Booking
// Insurance" row. The four times are kept as text; the cover-note details are mandatory when the
// booking asks for cover notes. OK is refused while a mandatory control is empty; the booking
// stores the row, or cancels its changes after Cancel.
class TfrmBookInsurance : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmBookInsurance(TDataSet* AInsurance, bool ACoverNoteRequired, QWidget* AParent = nullptr);
    ~TfrmBookInsurance() override;

    // Writes the four times back and closes with OK, unless a mandatory control is empty.
    void Ok();

    QTimeEdit* edtStartTime = nullptr;
    QTimeEdit* edtEndTime = nullptr;
    QTimeEdit* edtCoverNoteStartTime = nullptr;
    QTimeEdit* edtCoverNoteEndTime = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    struct TTimeColumn
    {
        QTimeEdit* Edit;
        const char* Field;
    };
    QList<TTimeColumn> Times() const;
    void WriteTime(QTimeEdit* AEdit, const char* AField);

    TDataSet* m_insurance;
    std::unique_ptr<TDataSource> m_source;
};
