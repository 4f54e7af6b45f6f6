/*
 * Runs one script at a time in an engine of its own and calls its functions by name. SetScript
 * builds a new engine, publishes the added objects in it again and evaluates the text;
 * HasProcedure and Run then look the name up in that engine's global object. The object list
 * outlasts each engine, so an object added once stays reachable after a change of script.
 */
#include "pivot/PivotScriptController.h"

#include <QJSEngine>
#include <QJSValue>

TPivotScriptController::TPivotScriptController()
{
    NewEngine();
}

TPivotScriptController::~TPivotScriptController()
{
    // The engine goes first, because its wrappers still refer to the objects deleted next.
    m_engine.reset();
    qDeleteAll(m_objects);
}

void TPivotScriptController::NewEngine()
{
    // A fresh engine per script: nothing of the last script's definitions remains.
    m_engine = std::make_unique<QJSEngine>();
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
    for (QObject* o : std::as_const(m_objects))
        m_engine->globalObject().setProperty(o->objectName(), m_engine->newQObject(o));
}

void TPivotScriptController::AddObject(const QString& AName, QObject* AObject)
{
    // NewEngine reads the name back from the object when it publishes it in the next engine.
    AObject->setObjectName(AName);
    // The controller frees it, not the engine's garbage collector.
    QJSEngine::setObjectOwnership(AObject, QJSEngine::CppOwnership);
    m_objects.append(AObject);
    m_engine->globalObject().setProperty(AName, m_engine->newQObject(AObject));
}

void TPivotScriptController::SetScript(const QString& AScript)
{
    NewEngine();
    m_script = AScript;
    const QJSValue result = m_engine->evaluate(AScript);
    m_compiled = !result.isError();
    m_error = m_compiled ? QString() : result.toString();
}

bool TPivotScriptController::HasProcedure(const QString& AName) const
{
    return m_compiled && m_engine->globalObject().property(AName).isCallable();
}

bool TPivotScriptController::Run(const QString& AName)
{
    // Without such a function m_error stays as it was.
    if (!HasProcedure(AName))
        return false;
    const QJSValue result = m_engine->globalObject().property(AName).call();
    m_error = result.isError() ? result.toString() : QString();
    return !result.isError();
}
