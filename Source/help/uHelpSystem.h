#pragma once

#include <QString>

#include <memory>

class TMWClientQuery;

// Context help on the help site: the page registered for a screen in the server's help
// table, or the site's base address.
class THelpSystem
{
public:
    THelpSystem();
    ~THelpSystem();

    // Opens the help page of the component in the system's browser.
    void ShowHelp(const QString& AComponentName);
    // The address ShowHelp opens.
    QString HelpAddress(const QString& AComponentName);
    QString BaseAddress();
    // Help > Website and Help > Updates: the company's addresses in the system's browser;
    // EQVException naming the setting when it is empty.
    static void OpenWebsite();
    static void OpenUpdates();

private:
    QString m_base;
    bool m_baseRead = false;
    std::unique_ptr<TMWClientQuery> m_helpTable;
};

// The process-wide help system, made on first use.
THelpSystem* HelpSystem();
void FreeHelpSystem();
