#pragma once

#include <QGroupBox>

#include <functional>

class QLineEdit;
class QPushButton;
class TAttributeDefinition;

// "Group Details": the name of the focused group.
class TframeAttributeGroupDetails : public QGroupBox
{
    Q_OBJECT
public:
    explicit TframeAttributeGroupDetails(QWidget* AParent = nullptr);

    void Load(TAttributeDefinition* ADefinitions);
    // Writes the name as typed and posts; then OnSaved runs.
    void Save();
    void Cancel();

    std::function<void()> OnSaved;
    QLineEdit* edtName;
    QPushButton* btnSave;
    QPushButton* btnCancel;

private:
    TAttributeDefinition* m_definitions = nullptr;
};
