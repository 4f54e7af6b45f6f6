/*
 * Holds two posting switches from the program ini and gives access to them with or without a live
 * module. The constructor and the free functions use the same read helpers, so both apply the same
 * keys and defaults.
 */
#include "AccountingInterface/UDMDBCON.h"

#include "AccountingInterface/uPostingConfiguration.h"
#include "Common/GlobConfig.h"
#include "Common/uIniPasswordCipher.h"
#include "Common/uQuorvelEnvironment.h"
#include "vcl/Exceptions.h"

namespace {
TDMDBCON* s_instance = nullptr;
const QString Accounts = QStringLiteral("Accounts");

bool ReadPostCashClientsAddress()
{
    return IniReadBoolWriteDefault(TDMDBCON::ProgramIniFile(), Accounts, QStringLiteral("PostCashClientsAddress"),
                                   false);
}

bool ReadIgnoreAuditDuplicates()
{
    return IniReadBoolWriteDefault(TDMDBCON::ProgramIniFile(), Accounts, QStringLiteral("IgnoreAuditDuplicates"),
                                   true);
}
} // namespace

TDMDBCON::TDMDBCON(TComponent* AOwner) : TComponent(AOwner)
{
    if (s_instance)
        throw Exception(QStringLiteral("Singleton violation for TDMDBCON"));
    setObjectName(QStringLiteral("DMDBCON"));
    // The ini is upgraded before the switches are read, so they come from the upgraded file.
    UpgradeAccountsIni(ProgramIniFile(), TPostingConfiguration::InstallationCipher());
    PostCashClientsAddress = ReadPostCashClientsAddress();
    IgnoreAuditDuplicates = ReadIgnoreAuditDuplicates();
    // Registered last, so a constructor that raises earlier leaves no pointer to a half-built
    // object.
    s_instance = this;
}

TDMDBCON::~TDMDBCON()
{
    if (s_instance == this)
        s_instance = nullptr;
}

QString TDMDBCON::ProgramIniFile()
{
    return TQuorvelEnvironment::GetCompanyDataDirectory() + QStringLiteral("quorvel.ini");
}

TDMDBCON* DMDBCON()
{
    return s_instance;
}

// A live module answers with the value held in memory, so later edits to the ini go unnoticed;
// without one, each call reads the file.
bool DMDBCONPostCashClientsAddress()
{
    return s_instance ? s_instance->PostCashClientsAddress : ReadPostCashClientsAddress();
}

bool DMDBCONIgnoreAuditDuplicates()
{
    return s_instance ? s_instance->IgnoreAuditDuplicates : ReadIgnoreAuditDuplicates();
}
