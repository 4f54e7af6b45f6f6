#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;
class TEdit;
class TUnitConverter;

// A distance in the installation's base unit over the same distance in the other unit, each
// box following the other as the user types. The settings are read once, at creation.
class TframeMileageBase : public QFrame
{
    Q_OBJECT
public:
    ~TframeMileageBase() override;

    QLabel* lblMileageBase;
    QLabel* lblMileageConverted;
    TEdit* edtMileageConverted;

    bool BaseIsMiles() const { return m_baseIsMiles; }
    bool ConversionAllowed() const { return m_allowConversion; }
    TUnitConverter* Converter() const { return m_converter; }

    // The whole number of a box's text; 0 when it is not a number.
    static int TextValue(const QString& AText);
    // To the nearest whole number, a half going to the even neighbour.
    static int RoundHalfEven(double AValue);

protected:
    explicit TframeMileageBase(QWidget* AParent);
    // Lays out the boxes and wires them; the subclass calls it once its base box exists.
    void SetUp(QLineEdit* ABaseBox);
    virtual void BaseChanged() = 0;
    virtual void ConvertedChanged() = 0;
    // Writes a box without its handler answering.
    void WriteQuietly(QLineEdit* ABox, int AValue);
    // Lets only the digits and backspace into a box.
    void FilterDigits(QLineEdit* ABox);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    QLineEdit* m_baseBox = nullptr;
    QList<QObject*> m_digitBoxes;
    bool m_writing = false;

private:
    bool m_baseIsMiles = true;
    bool m_allowConversion = true;
    TUnitConverter* m_converter;
};
