/*
 * Checks an e-mail address in one pass over its characters with a state machine: each state lists
 * what may come next, and the first character that does not fit ends the check with false. What is
 * left to test at the end is the last state and the number of domain parts. Validate wraps this
 * for saving, letting blank text pass and turning a failed check into an exception.
 */
#include "Source/organisation/uValidateEmail.h"

#include "vcl/Exceptions.h"
#include "vcl/StrUtils.h"

namespace {

// Most states name what was just read. Quote is the closing quote of a quoted part, and QuotedChar
// follows a backslash.
enum class TState { Begin, Atom, QuotedText, QuotedChar, Quote, LocalPeriod, ExpectingSubdomain, Subdomain, Hyphen };

bool isLetterOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The characters allowed unquoted before the "@". The period and the "@" are left out, so that the
// Atom state can treat them as separators.
bool isAtom(char16_t c)
{
    if (isLetterOrDigit(c))
        return true;
    if (c >= 128 && c <= 255)
        return true;
    switch (c) {
    case u'!':
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'\'':
    case u'*':
    case u'+':
    case u'-':
    case u'=':
    case u'?':
    case u'^':
    case u'_':
    case u'{':
    case u'|':
    case u'}':
    case u'~':
    case u'`': return true;
    default: return false;
    }
}

} // namespace

bool TValidateEmail::IsValid(const QString& AText)
{
    TState state = TState::Begin;
    int subdomains = 1;
    for (const QChar qc : AText) {
        const char16_t c = qc.unicode();
        switch (state) {
        case TState::Begin:
            if (isAtom(c))
                state = TState::Atom;
            else if (c == u'"')
                state = TState::QuotedText;
            else
                return false;
            break;
        case TState::Atom:
            if (c == u'@')
                state = TState::ExpectingSubdomain;
            else if (c == u'.')
                state = TState::LocalPeriod;
            else if (!isAtom(c))
                return false;
            break;
        case TState::QuotedText:
            if (c == u'\\')
                state = TState::QuotedChar;
            else if (c == u'"')
                state = TState::Quote;
            else if (c == 13)
                return false;
            break;
        // Whatever follows a backslash is accepted, so an escaped quote does not close the quoted
        // part.
        case TState::QuotedChar: state = TState::QuotedText; break;
        case TState::Quote:
            if (c == u'@')
                state = TState::ExpectingSubdomain;
            else if (c == u'.')
                state = TState::LocalPeriod;
            else
                return false;
            break;
        case TState::LocalPeriod:
            if (isAtom(c))
                state = TState::Atom;
            else if (c == u'"')
                state = TState::QuotedText;
            else
                return false;
            break;
        case TState::ExpectingSubdomain:
            if (isLetterOrDigit(c))
                state = TState::Subdomain;
            else
                return false;
            break;
        case TState::Subdomain:
            if (c == u'.') {
                state = TState::ExpectingSubdomain;
                ++subdomains;
            } else if (c == u'-')
                state = TState::Hyphen;
            else if (!isLetterOrDigit(c))
                return false;
            break;
        // Hyphens may repeat but cannot end a part: "a@b--c.de" passes, "a@b-.de" fails at the
        // period.
        case TState::Hyphen:
            if (isLetterOrDigit(c))
                state = TState::Subdomain;
            else if (c != u'-')
                return false;
            break;
        }
    }
    // Only a text that ends in a letter or digit of the domain is complete. Empty text is still in
    // Begin, and "a@b." is waiting for a part, so both fail.
    return state == TState::Subdomain && subdomains >= 2;
}

void TValidateEmail::Validate(const QString& AText)
{
    if (!Trim(AText).isEmpty() && !IsValid(AText))
        throw Exception(QStringLiteral("The email address is invalid - please correct before saving."));
}
