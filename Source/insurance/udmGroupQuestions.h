#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Source/vehicles/IVehicleCatalogue.h"

#include <QStringList>

#include <memory>

class TkbmMemTable;
class TMWClientQuery;

// The questions asked at check-out for one vehicle group: the shared pool (GROUP_QUESTIONS)
// and the group's links to it (GROUP_QUESTIONS_LINK), saved together.
class TdmGroupQuestions : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmGroupQuestions(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmGroupQuestions() override;

    // Opens both lists for the group and shows the "Group Questions" window.
    void EditGroupQuestions(const QString& AGroupKey);
    // Opens both lists for the group without a window.
    void LoadGroup(const QString& AGroupKey);
    // A new pool question under a new "#" key; its text is typed in the grid.
    void NewQuestion();
    void AddQuestionToGroup();
    void RemoveQuestionFromGroup();
    // Both lists in one transaction; then the lookup cache's group questions are read again.
    void SaveChanges();

    TMWClientQuery* qQuestions() const { return m_questions; }
    TMWClientQuery* qQuestionsLink() const { return m_questionsLink; }
    TkbmMemTable* mtQuestionsLookup() const { return m_lookup.get(); }
    QString GroupKey() const { return m_groupKey; }
    const QStringList& AssignedList();

private:
    void RefreshLookup();
    void ReapplyFilter();

    TMWClientQuery* m_questions;
    TMWClientQuery* m_questionsLink;
    std::unique_ptr<TkbmMemTable> m_lookup;
    QString m_groupKey;
    std::unique_ptr<QStringList> m_assigned;
};

// "Group Questions" of the vehicle group windows: a module of its own for each opening.
class TGroupQuestionsEditor : public IGroupInsuranceQuestions
{
public:
    void ShowGroupQuestions(const QString& AGroup) override;
};
