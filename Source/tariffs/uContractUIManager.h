#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <array>
#include <memory>

class TContractType;
class TContractTypeRAs;
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(EContractTypeUIManager, EQuorvelUIManager)

// The way into the contract type windows. It keeps the lookup lists of tariff types, Rival
// and V.O.R. statuses (built once) and one list of rental agreements per booking stage.
class TContractTypeUIManager : public TQuorvelUIManagerOf<TContractTypeUIManager, EContractTypeUIManager>
{
    Q_OBJECT
public:
    explicit TContractTypeUIManager(TComponent* AOwner = nullptr);
    ~TContractTypeUIManager() override;

    static constexpr int StageCount = 4;

    // Every contract type in the list window.
    int ShowContractTypes();
    // The editor on the current row; EContractTypeUIManager "Error : AContractType cannot be
    // nil!" without an object.
    int EditContractType(TContractType* AContractType);
    int ViewContractType(TContractType* AContractType);
    // The rental agreements of the current contract type per stage.
    int ShowContractTypeRAs(TContractType* AContractType);
    // Each stage's list takes a copy of every row of ARAs, filtered to its stage.
    void BuildRAStatusLists(TContractTypeRAs* ARAs);
    void EnsureLookupLists();

    TkbmMemTable* TariffTypes() const { return m_tariffTypes.get(); }
    TkbmMemTable* RivalStatuses() const { return m_rivalStatuses.get(); }
    TkbmMemTable* VORStatuses() const { return m_vorStatuses.get(); }
    // The list of stage 1 (default) to 4 (post-hire).
    TkbmMemTable* RAList(int AStage);

private:
    int ShowEditor(TContractType* AContractType, bool AReadOnly);

    std::unique_ptr<TkbmMemTable> m_tariffTypes;
    std::unique_ptr<TkbmMemTable> m_rivalStatuses;
    std::unique_ptr<TkbmMemTable> m_vorStatuses;
    std::array<std::unique_ptr<TkbmMemTable>, StageCount> m_raLists;
};
