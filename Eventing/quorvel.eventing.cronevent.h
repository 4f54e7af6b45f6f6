#pragma once

#include "Eventing/quorvel.eventing.h"

#include <QStringList>

#include <bitset>

using TStringArray = QStringList;
using TByteSet = std::bitset<256>;

class TStringTokenizer
{
public:
    // Splits at the one-character separator; the token of index ALastIndex (when not -1) keeps
    // every further separator as text. An empty text gives one empty token.
    static void Tokenize(const QString& AText, QChar ASeparator, TStringArray& ATokens, int ALastIndex = -1);
    // "*" adds nothing, "a-b" a range, a number itself; EConvertError for a non-number.
    // AOutOfRange (when given) is set for a value outside 0..255, which is not added.
    static TByteSet ListToSet(const QString& AText, QChar ASeparator, bool* AOutOfRange = nullptr);
    static TByteSet RangeToSet(const QString& AText, bool* AOutOfRange = nullptr);
};

// One cron expression of five fields: minute, hour, day of the week (0 = Sunday), day of the
// month, month. An empty field set means no restriction. Non-numeric items raise EConvertError
// at construction.
class TCronExpr
{
public:
    explicit TCronExpr(const QString& AExpression);

    // Exception "Invalid cron expression: %s" for an invalid expression.
    bool Matches(int AMinute, int AHour, int ADayOfWeek, int ADayOfMonth, int AMonth) const;
    // Not five fields, or a value outside its field's range (minute 70, month 13).
    bool Invalid() const { return m_invalid; }
    QString Expression() const { return m_expression; }

    std::bitset<64> Minutes;
    std::bitset<32> Hours;
    std::bitset<8> DaysOfWeek;
    std::bitset<32> DaysOfMonth;
    std::bitset<16> Months;

private:
    QString m_expression;
    bool m_invalid = false;
};

// A definition that makes an event whenever its expression matches the clock, evaluated once
// in every calendar minute.
class TCronEvent : public TInterfacedObject, public ICronEvent
{
public:
    explicit TCronEvent(IEventEngine* AEngine = nullptr);

    QString GetCronExpression() override { return m_cronExpression; }
    void SetCronExpression(const QString& AValue) override { m_cronExpression = AValue; }
    QString GetCronEventID() override { return m_cronEventID; }
    void SetCronEventID(const QString& AValue) override { m_cronEventID = AValue; }
    QString GetCronTarget() override { return m_cronTarget; }
    void SetCronTarget(const QString& AValue) override { m_cronTarget = AValue; }
    int GetEventType() override { return m_eventType; }
    void SetEventType(int AValue) override { m_eventType = AValue; }
    int GetEventSubType() override { return m_eventSubType; }
    void SetEventSubType(int AValue) override { m_eventSubType = AValue; }
    QString GetEventData() override { return m_eventData; }
    void SetEventData(const QString& AValue) override { m_eventData = AValue; }
    bool GetDurable() override { return m_durable; }
    void SetDurable(bool AValue) override { m_durable = AValue; }
    void Check() override;
    void Persist(int AProviderID) override;

    // Check against the given local time; true when it evaluated (a new calendar minute).
    bool CheckAt(TDateTime ANow);
    TDateTime LastCheck() const { return m_lastCheck; }

private:
    void Fire();

    IEventEngine* m_engine;
    QString m_cronExpression;
    QString m_cronEventID;
    QString m_cronTarget;
    int m_eventType = 0;
    int m_eventSubType = 0;
    QString m_eventData;
    bool m_durable = false;
    TDateTime m_lastCheck;
};
