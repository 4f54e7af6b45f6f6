#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPlainTextEdit;
class QPushButton;
class QWidget;
class TDataGrid;
class TDataSet;
class TDataSource;

// "Choose Quote": the booking's original rate per day or the standard recalculated quote.
// Results 10000 (original) and 10001 (recalculated); closing the window keeps the original.
class TfrmChooseQuote : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int ResultOriginalRate = 10000;
    static constexpr int ResultRecalculated = 10001;
    static constexpr int CompactHeight = 200;
    static constexpr int DetailedHeight = 516;

    TfrmChooseQuote(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo,
                    QWidget* AParent = nullptr);
    ~TfrmChooseQuote() override;

    static int Execute(TDataSet* ARecalculated, TDataSet* AOriginalRate, const QString& ABookingNo);
    // The "RENT" line's rate description, empty without one.
    static QString RentDescription(TDataSet* ALines);

    void ShowMoreInfo();
    // The question as the program words it (its line breaks "\r\n").
    QString QuestionText() const { return m_question; }

    QPlainTextEdit* memQuestion;
    QWidget* pnlButtons;
    QPushButton *btnOriginalRate, *btnRecalculated, *btnMoreInfo;
    QWidget* pnlGrids;
    TDataGrid *grdOriginal, *grdRecalculated;
    QPushButton *btnGridOriginal, *btnGridRecalculated;

protected:
    // Enter takes the answer BOOKING_DEFAULT_TO_ORIGINAL_RATE_PER_DAY names.
    void FormKeyDown(int& AKey, Qt::KeyboardModifiers AShift) override;

private:
    TDataGrid* QuoteGrid(const char* AName, TDataSource* ASource);

    TDataSource *m_original, *m_recalculated;
    QString m_question;
};
