#pragma once

#include "ui/DBCtrls.h"
#include "vcl/DateTime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>

// Plain (not data-aware) controls whose values are published under the names the program
// reads and writes them by: "Text", "ItemIndex", "Checked", "Date", "Value", "EditValue".

class TEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE SetText)
public:
    explicit TEdit(QWidget* parent = nullptr);

    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);
    void SetText(const QString& text);

private:
    QString Cased(const QString& text) const;
    TEditCharCase m_charCase = ecNormal;
};

class TComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(QString Text READ currentText)
public:
    explicit TComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return isEditable() ? csDropDown : csDropDownList; }
    void SetStyle(TComboBoxStyle style);
};

class TCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ isChecked WRITE setChecked)
public:
    explicit TCheckBox(QWidget* parent = nullptr) : QCheckBox(parent) {}
};

// A date picker over a date-time value (days since 30/12/1899); its time part is kept.
class TDateTimePicker : public QDateEdit
{
    Q_OBJECT
    Q_PROPERTY(double Date READ DateValue WRITE SetDateValue)
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    double DateValue() const;
    void SetDateValue(double value);
    TDateTime Time() const { return m_time; }
    void SetTime(TDateTime time) { m_time = time; }
    void SetLongDateFormat();

private:
    TDateTime m_time;
};

// A number edit; with IntegersOnly it keeps whole numbers.
class TNumericEdit : public QDoubleSpinBox
{
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
public:
    explicit TNumericEdit(QWidget* parent = nullptr);

    bool IntegersOnly() const { return decimals() == 0; }
    void SetIntegersOnly(bool on);
};

// A drop-down list of check items. EditValue lists the ticked positions after a ";",
// separated by commas (";0,2"); an empty text when none is ticked.
class TCheckComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString EditValue READ EditValue WRITE SetEditValue)
public:
    explicit TCheckComboBox(QWidget* parent = nullptr);

    void AddCheckItem(const QString& text, const QString& value);
    int CheckItemCount() const;
    bool IsChecked(int index) const;
    void SetChecked(int index, bool checked);
    QString EditValue() const;
    void SetEditValue(const QString& value);

private:
    void ShowSummary();
};
