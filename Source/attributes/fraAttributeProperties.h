#pragma once

#include <QGroupBox>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class TAttributeDefinition;
class TListAssignment;
class TListItemRecord;
class TListRecord;

// "Attribute Details": caption, flags, data type or internal field, default value and, for
// list attributes, the assigned list.
class TframeAttributeProperties : public QGroupBox
{
    Q_OBJECT
public:
    explicit TframeAttributeProperties(QWidget* AParent = nullptr);
    ~TframeAttributeProperties() override;

    // The assignments are the window's, saved with the definitions.
    void Load(TAttributeDefinition* ADefinitions, TListAssignment* AAssignments);
    // EAttributeManager "Please enter a Caption", "A list must be selected" or "An internal
    // field must be selected"; otherwise writes the row and its list assignment and runs OnSaved.
    void Save();
    void Cancel();
    // "...": the "Select List" window over all lists; on OK its current list is the attribute's.
    void ChooseList();
    // The chosen list (used by the tests and by ChooseList).
    void SetList(const QString& AListID);
    QString ListID() const { return m_listID; }
    // The default value editor's text form (empty when nothing is entered).
    QString DefaultValueText() const;
    quint8 SelectedDataType() const;

    std::function<void()> OnSaved;

    QLineEdit* edtCaption;
    QCheckBox* chkSearchable;
    QCheckBox* chkMandatory;
    QCheckBox* chkInternalField;
    QComboBox* cbInternalField;
    QComboBox* cbFieldType;
    QWidget* edtDefaultValue = nullptr;
    QLabel* lblListName;
    QToolButton* btnSelectList;
    QCheckBox* chkMultiSelect;
    QWidget* pnlField;
    QWidget* pnlInternal;
    QWidget* pnlList;
    QPushButton* btnSave;
    QPushButton* btnCancel;

private:
    void EnsureLists();
    void MakeDefaultEditor(const QString& AText);
    void UpdatePanels();
    QString ListName(const QString& AListID);

    TAttributeDefinition* m_definitions = nullptr;
    TListAssignment* m_assignments = nullptr;
    std::unique_ptr<TListRecord> m_lists;
    std::unique_ptr<TListItemRecord> m_items;
    QString m_listID;
    quint8 m_editorType = 0;
    bool m_loading = false;
};
