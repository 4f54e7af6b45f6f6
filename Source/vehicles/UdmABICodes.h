#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

class TDataSet;
class TMWClientQuery;
class TMWPooledSimpleClient;

// Searches the insurers' vehicle codes (ABI) and puts the chosen code into a target row's
// ABICODE. At most 500 rows come back; the user's text reaches the server only as a parameter.
class TdmABICodes : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmABICodes(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);

    static constexpr int MaxRows = 500;

    TMWClientQuery* qABI() const { return m_abi; }
    TDataSet* Target() const { return m_target; }
    void SetTarget(TDataSet* ATarget) { m_target = ATarget; }

    void LoadByCode(int ACode);
    void Search(const QString& AText, int AYear);
    // The target enters edit and takes the current row's code; its owner posts it.
    void ApplySelection();

    // "*" becomes "%", and "%" stands at both ends: V* gives %V%, FOCUS gives %FOCUS%.
    static QString SearchPattern(const QString& AText);

private:
    void SortByMake();

    TMWClientQuery* m_abi;
    TDataSet* m_target = nullptr;
};
