#pragma once

#include "vcl/Classes.h"

#include <QString>

// The two posting switches of the program ini's "Accounts" section, read once at creation
// (a missing key is written with its default). One instance at a time, reached through
// DMDBCON() while it lives.
class TDMDBCON : public TComponent
{
    Q_OBJECT
public:
    explicit TDMDBCON(TComponent* AOwner = nullptr);
    ~TDMDBCON() override;

    bool PostCashClientsAddress = false;
    bool IgnoreAuditDuplicates = true;

    // The program ini: the company data folder's "quorvel.ini".
    static QString ProgramIniFile();
};

// The live module, or nullptr.
TDMDBCON* DMDBCON();
// The switches of the live module; without one, read from the ini as its creation would.
bool DMDBCONPostCashClientsAddress();
bool DMDBCONIgnoreAuditDuplicates();
