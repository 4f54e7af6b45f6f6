#pragma once

#include <QWidget>

#include <memory>

class QGroupBox;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TDataSource;
class TInsuranceQuestion;
class TkbmMemTable;
class TNumericEdit;
class TQuorvelCheckBox;

// The question editor and the insurance settings of the system setup: every question grouped
// by type (the scheme's own greyed and read-only), and whether and how long cover is checked.
class TframeInsuranceQuestionsSetup : public QWidget
{
    Q_OBJECT
public:
    explicit TframeInsuranceQuestionsSetup(QWidget* AParent = nullptr);
    ~TframeInsuranceQuestionsSetup() override;

    // AQuestions (not owned) is loaded with every question; binds it and reads the settings.
    void LoadSettings(TInsuranceQuestion* AQuestions);
    void NewQuestion();
    // Flips the focused hire company question between active and inactive.
    void ToggleActive();
    // The questions, then the two lengths and the two boxes.
    void Save();

    // One cover length group: its value -1 (entire booking), 0 (no check) or the days.
    struct TCoverLength
    {
        QGroupBox* Group = nullptr;
        QRadioButton *rbMinDays = nullptr, *rbEntireLength = nullptr, *rbNoCheck = nullptr;
        TNumericEdit* edtDays = nullptr;
        void Show(int AValue) const;
        int Value() const;
    };

    TDataGrid* grdQuestions = nullptr;
    QPushButton *btnNewQuestion = nullptr, *btnActive = nullptr, *btnSave = nullptr;
    TQuorvelCheckBox *chkAskClientQuestions = nullptr, *chkAskAdditionalDriverQuestions = nullptr;
    TCoverLength Booking, Extension;

    // The scheme's questions (types 2 and 3) are shown but never changed here.
    static bool IsSchemeQuestion(int AType) { return AType == 2 || AType == 3; }

private:
    void FocusChanged();
    int FocusedType();

    TInsuranceQuestion* m_questions = nullptr;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TkbmMemTable> m_types;
    QMetaObject::Connection m_scrolled;
};
