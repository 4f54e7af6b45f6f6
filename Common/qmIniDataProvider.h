#pragma once

#include "Common/qmDataProvider.h"
#include "vcl/IniFiles.h"

#include <memory>

// Keyed values in an ini file, every read and write going to the file at once. The key is
// compound: the section is the text before its first ".", the ident the text after its
// last ".".
class TqmCustomIniDataProvider : public TqmDataProvider
{
    Q_OBJECT
public:
    using TqmDataProvider::TqmDataProvider;
    ~TqmCustomIniDataProvider() override;

    static void SplitKey(const QString& ACompoundKey, QString& ASection, QString& AIdent);

protected:
    bool IsConnected() override { return m_iniFile != nullptr; }
    void DoApplyUpdates() override {}
    // The file need not exist.
    void DoOpen(const QString& AName) override;
    void DoClose() override;
    void DoWriteString(const QString& AName, const QString& AValue) override;
    void DoWriteFloat(const QString& AName, double AValue) override;
    void DoWriteInteger(const QString& AName, int AValue) override;
    void DoWriteDateTime(const QString& AName, TDateTime AValue) override;
    void DoWriteBool(const QString& AName, bool AValue) override;
    QString DoReadString(const QString& AName, const QString& ADefault) override;
    double DoReadFloat(const QString& AName, double ADefault) override;
    int DoReadInteger(const QString& AName, int ADefault) override;
    TDateTime DoReadDateTime(const QString& AName, TDateTime ADefault) override;
    bool DoReadBool(const QString& AName, bool ADefault) override;

private:
    std::unique_ptr<TIniFile> m_iniFile;
};

class TqmIniDataProvider : public TqmCustomIniDataProvider
{
    Q_OBJECT
public:
    using TqmCustomIniDataProvider::TqmCustomIniDataProvider;
};
