/*
 * Fills a resource template's numbered placeholders: AddArgument keeps arguments 1 to 5 in a fixed
 * array and later ones in an overflow list, and Format copies the template once, replacing each
 * placeholder with its argument.
 */
#include "vardex/support/sresstring.h"

#include "vardex/support/sassert.h"
#include "vardex/support/sresmanager.h"

sresstring::sresstring(uint32_t id) : sresstring(id, LoadString(id)) {}

sresstring::sresstring(uint32_t id, const SString& text) : m_id(id), m_template(text) {}

sresstring& sresstring::AddArgument(const char* text)
{
    if (m_argumentCount < 5)
        m_arguments[m_argumentCount] = text;
    else
        m_overflow.Add(SString(text));
    ++m_argumentCount;
    return *this;
}

const SString& sresstring::Argument(int32_t number) const
{
    // The number runs from 1 to the argument count, so %7 reads m_overflow[1].
    return number <= 5 ? m_arguments[number - 1] : m_overflow[number - 6];
}

SString sresstring::Format() const
{
    SString result;
    const char* text = m_template.GetString();
    const char* pending = text; // start of the text not yet appended
    for (const char* p = text; *p;) {
        if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
            result.Append(pending, int32_t(p - pending));
            int64_t number = 0;
            const char* digits = p + 1;
            while (*digits >= '0' && *digits <= '9') {
                // Stops growing past INT32_MAX so that a long digit run cannot overflow; such a
                // number still fails the count check below.
                if (number <= INT32_MAX)
                    number = number * 10 + (*digits - '0');
                ++digits;
            }
            // All the digits belong to one placeholder: with three arguments, %12 names argument
            // 12, so it is reported and left out.
            if (number <= m_argumentCount) {
                result += Argument(int32_t(number));
            } else {
                SString info("Error printing out correct message for id: ");
                info.AppendNumber(uint32_t(m_id));
                info += " Check number of variables and /%%i is matched or not.";
                LogAssert(__FILE__, SASSERT_STR(__LINE__), "false", info.GetString());
            }
            p = pending = digits;
        } else {
            p = SMbcs::NextChar(p);
        }
    }
    // Appends the text after the last placeholder.
    result += pending;
    return result;
}

SString SResFormat(uint32_t id, const char* const* texts, int32_t count)
{
    sresstring message(id);
    for (int32_t i = 0; i < count; ++i)
        if (texts && texts[i])
            message.AddArgument(texts[i]);
    return message.Format();
}
