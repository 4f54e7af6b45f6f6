#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>

class TDataSet;
class TFrogList;

// The exterior and interior damage diagrams (frogs) a group or category window offers: the
// host's lists when it gives them, else the portal's, fetched when first needed; and the
// choice of one through the frog picker.
class TVehicleFrogs
{
public:
    enum TKind { fkExterior = 0, fkInterior = 1 };

    TVehicleFrogs(TFrogList* AExterior, TFrogList* AInterior);
    ~TVehicleFrogs();
    TVehicleFrogs(const TVehicleFrogs&) = delete;
    TVehicleFrogs& operator=(const TVehicleFrogs&) = delete;

    // Raises what the portal's call raises.
    TFrogList* List(TKind AKind);
    // The picker on the kind's list; on "Select" the chosen id is written into AField of
    // ARecord (edited, not posted) when it differs. True when it was written.
    bool Choose(TKind AKind, TDataSet* ARecord, const QString& AField);

    // The portal's JSON text of the frogs of a name ("EXTERIOR", "INTERIOR").
    std::function<QString(const QString& AName)> Fetch;

private:
    std::array<TFrogList*, 2> m_lists{};
    std::array<std::unique_ptr<TFrogList>, 2> m_own;
};
