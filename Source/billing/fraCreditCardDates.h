#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class TDataSet;

// A card's month and year, as two lists over a text field (MM/YYYY): the start date (mode 1,
// years back to five ago) or the expiry (mode 2, last year to nine ahead).
class TframeCreditCardDates : public QWidget
{
    Q_OBJECT
public:
    explicit TframeCreditCardDates(QWidget* AParent = nullptr);

    void SetMode(int AMode);
    int Mode() const { return m_mode; }
    void SetField(TDataSet* ADataSet, const QString& AFieldName);
    void LoadFromField();
    void WriteToField();
    // Both lists chosen and the field holds MM/YYYY.
    bool IsComplete() const;
    // Parsed from the field; the expiry not passed, or the start month begun.
    bool IsDateValid() const;
    // 4 characters with or without "/", 5 or 7: the month and the four-digit year texts.
    static void SplitMonthYear(const QString& AText, QString& AMonth, QString& AYear);

    QComboBox *cbMonth, *cbYear;
    QLabel* lblDateValid;

private:
    void FillYears();
    void cbMonthChange();
    void cbMonthExit();
    void cbYearExit();
    QString FieldText() const;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    int m_mode = 0;
    TDataSet* m_dataSet = nullptr;
    QString m_fieldName = QStringLiteral("EXPIRY_DATE");
    bool m_loading = false;
};
