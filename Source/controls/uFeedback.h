#pragma once

#include <QObject>
#include <QString>

#include <functional>

// What changed in a progress model.
enum TFeedbackChange { fcMinChanged = 0, fcMaxChanged = 1, fcPositionChanged = 2 };

// A progress model: a position kept between a minimum and a maximum, reporting each change
// to the handler of whoever made it.
class TFeedback : public QObject
{
    Q_OBJECT
public:
    using TChangeEvent = std::function<void(QObject* ASender, TFeedbackChange AChange)>;
    explicit TFeedback(TChangeEvent AOnChange, QObject* AParent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    QString Text() const { return m_text; }
    void SetText(const QString& AText) { m_text = AText; }

    void SetMin(int AValue);
    void SetMax(int AValue);
    void SetPosition(int AValue);
    void StepIt();

private:
    void Changed(TFeedbackChange AChange);

    int m_min = 0;
    int m_max = 0;
    int m_position = 0;
    QString m_text;
    TChangeEvent m_onChange;
};
