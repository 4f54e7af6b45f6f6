#pragma once

#include "ui/ControlColor.h"
#include "ui/FieldDataLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVariant>

class QKeyEvent;
class TDataSource;
class TField;

// What every data-aware control offers: its data source and field, its colour attribute
// and read-only state. Pending input reaches the field when the control is left and when
// the dataset posts; a value the field refuses is reported through the dialog presenter
// and the focus stays on the control.
class TDBControl
{
public:
    virtual ~TDBControl();

    TDataSource* DataSource() const { return m_link->DataSource(); }
    void SetDataSource(TDataSource* dataSource) { m_link->SetDataSource(dataSource); }
    QString DataField() const { return m_link->FieldName(); }
    void SetDataField(const QString& fieldName) { m_link->SetFieldName(fieldName); }
    TField* Field() const { return m_link->Field(); }
    TFieldDataLink* DataLink() const { return m_link; }

    TColor Color() const { return GetControlColor(m_self); }
    void SetColor(TColor color) { SetControlColor(m_self, color); }
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void SetReadOnly(bool readOnly);

protected:
    explicit TDBControl(QWidget* self);

    virtual void LoadFromField() = 0;
    virtual void WriteToField() = 0;
    virtual void ApplyReadOnly(bool readOnly) = 0;
    // Writes pending input; false (after telling the user) when the field refused it.
    bool ExitControl();
    // A key that would change the value: asks the dataset into edit state first.
    bool AllowEditKey(const QKeyEvent* event);
    void Loading(const std::function<void()>& load);
    bool IsLoading() const { return m_loading; }

    QWidget* m_self;
    TFieldDataLink* m_link;

private:
    void Refresh();
    bool m_loading = false;
};

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A single-line edit of a field. Shows the display text while it has no focus and the edit
// text while it has; an empty text empties the field (Null). Escape drops the pending input.
class TDBEdit : public QLineEdit, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);

    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase charCase);

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The text the field receives.
    virtual QString FieldText() const { return text(); }

private:
    void UserEdited();
    TEditCharCase m_charCase = ecNormal;
};

// The parts of an edit mask written the program's way ("!99/99/0000;1;_"): mask
// characters 0 9 L l A a C c # > < <> \ and literals, whether literals are saved with
// the value, and the blank character.
struct TEditMaskInfo
{
    QString InputMask;     // the Qt input mask
    QList<bool> LiteralAt; // per position of the edited text
    bool SaveLiterals = true;
    QChar Blank = QLatin1Char('_');
};
TEditMaskInfo ParseEditMask(const QString& editMask);

class TDBMaskEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBMaskEdit(QWidget* parent = nullptr) : TDBEdit(parent) {}

    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& editMask);

protected:
    QString FieldText() const override;

private:
    QString m_editMask;
    TEditMaskInfo m_info;
};

// An edit with a "..." button beside the text.
class TDBButtonEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBButtonEdit(QWidget* parent = nullptr);
    QAction* Button() const { return m_button; }

signals:
    void ButtonClick();

private:
    QAction* m_button;
};

// A numeric edit with up and down steps; Decimals 0 edits integers.
class TDBSpinEdit : public QDoubleSpinBox, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBSpinEdit(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// A combo box over a text field: free text (csDropDown) or one of the items only.
class TDBComboBox : public QComboBox, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    void SetItems(const QStringList& items);

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showPopup() override;

private:
    void Chosen();
    TComboBoxStyle m_style = csDropDown;
};

// A combo box that stores the key of a row of a lookup dataset and shows its list field.
class TDBLookupComboBox : public QComboBox, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    TDataSource* ListSource() const { return m_listSource; }
    void SetListSource(TDataSource* listSource);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString& keyField);
    QString ListField() const { return m_listField; }
    void SetListField(const QString& listField);
    QVariant KeyValue() const; // Null when nothing is chosen
    // Chooses the row with this key, as the user would.
    void SetKeyValue(const QVariant& key);

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showPopup() override;

private:
    void RebuildList();
    void Chosen(int index);

    QPointer<TDataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QList<QMetaObject::Connection> m_listConnections;
};

// A check box over a field: ticked stores ValueChecked (-1 unless set, 255 where a column
// uses it), unticked ValueUnchecked (0). A Boolean field takes true and false. A value that
// is neither shows unticked, or greyed with AllowGrayed. Toggling writes the field at once.
class TDBCheckBox : public QCheckBox, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);

    QVariant ValueChecked() const { return m_valueChecked; }
    void SetValueChecked(const QVariant& value);
    QVariant ValueUnchecked() const { return m_valueUnchecked; }
    void SetValueUnchecked(const QVariant& value);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool allow);

protected:
    // Asked before every toggle by mouse or keyboard; a refused toggle changes nothing.
    virtual bool AllowToggle() { return true; }
    void nextCheckState() override;
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;

private:
    QVariant m_valueChecked = -1;
    QVariant m_valueUnchecked = 0;
    bool m_allowGrayed = false;
};

class TDBMemo : public QPlainTextEdit, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A picture held in a blob field (any format Qt reads; written back as PNG).
class TDBImage : public QLabel, public TDBControl
{
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);

    QPixmap Picture() const { return m_picture; }
    // Stores a picture in the field (the dataset is put into edit state first).
    bool LoadPicture(const QImage& image);
    bool ClearPicture();

protected:
    void LoadFromField() override;
    void WriteToField() override;
    void ApplyReadOnly(bool readOnly) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowScaled();
    QPixmap m_picture;
    QByteArray m_pending;
};
