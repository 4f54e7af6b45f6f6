#pragma once

#include <QString>
#include <QVariantList>

// The statements the posting screens send past the catalogue.

// Runs a statement without a result set on the server.
void ExecPostingStatement(const QString& ASQL, const QVariantList& AParams = {});

// Each client that AClientsSelect names (its column "Client No") and that has
// neither an account reference nor an account number gets "account_ref": the prefix setting
// CLIENT_ACCOUNT_REF_PREFIX and the next value of the server's RETAIL_CLIENT_ACCOUNT_REF_GEN.
// The select must keep to clients without either.
void GiveClientsAccountReferences(const QString& AClientsSelect);
