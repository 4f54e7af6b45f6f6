#pragma once

#include <QList>
#include <QString>

#include <memory>

class QJSEngine;
class QObject;

// A small script (JavaScript on QJSEngine) that a pivot window may run at its moments
// ("OnLoaded"). The script sees only the objects added to it; it owns them.
class TPivotScriptController
{
public:
    TPivotScriptController();
    ~TPivotScriptController();
    TPivotScriptController(const TPivotScriptController&) = delete;
    TPivotScriptController& operator=(const TPivotScriptController&) = delete;

    QString Script() const { return m_script; }
    // Replaces the script and runs its top level (which defines its functions); Compiled tells
    // whether that went without an error.
    void SetScript(const QString& AScript);
    bool Compiled() const { return m_compiled; }
    QString ErrorText() const { return m_error; }
    // True when the compiled script defines a function of that name.
    bool HasProcedure(const QString& AName) const;
    // Calls the function without arguments; false, with ErrorText, when it raised.
    bool Run(const QString& AName);
    // The object is known to the script by that name and freed with the controller.
    void AddObject(const QString& AName, QObject* AObject);

private:
    void NewEngine();

    std::unique_ptr<QJSEngine> m_engine;
    QList<QObject*> m_objects;
    QString m_script;
    QString m_error;
    bool m_compiled = false;
};
