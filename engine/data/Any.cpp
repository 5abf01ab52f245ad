/*
 * Implements the variant value and its conversion to text. The constructors store the value in
 * boost::any next to an optional text function, and ToString calls that function with the value
 * itself. Numbers go through one stream per thread, so their text does not depend on the global
 * locale.
 */
#include "engine/data/Any.h"

#include <boost/core/demangle.hpp>

#include <locale>
#include <sstream>

namespace QEN
{
namespace
{
// One stream per thread, in the "C" locale with default formatting (decimal, precision 6, bools as digits).
std::ostringstream& TextStream()
{
    thread_local std::ostringstream stream = []
    {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        return s;
    }();
    // Empties the text and resets the error flags left by the previous use; the formatting stays.
    // The stream is shared within the thread, so its text must be copied out before the next call.
    stream.str(std::string());
    stream.clear();
    return stream;
}

// For example, true gives "1", 0.5 gives "0.5" and 1234567.0 gives "1.23457e+06".
template <typename T> std::string FormatNumber(T value)
{
    std::ostringstream& stream = TextStream();
    stream << value;
    return stream.str();
}
} // namespace

gAny::gAny(bool value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(short value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(int value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(unsigned int value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(long value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(long long value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(float value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(double value, TextFunction text) : boost::any(value), m_text(text) {}
gAny::gAny(std::string value, TextFunction text) : boost::any(std::move(value)), m_text(text) {}
// Stored as std::string, so Is<std::string>() holds; a null pointer becomes the empty text.
gAny::gAny(const char* value, TextFunction text) : gAny(std::string(value ? value : ""), text) {}
// Containers, data and dates get no text function, so ToString gives the empty text for them.
gAny::gAny(gDictionary value) : boost::any(std::move(value)) {}
gAny::gAny(gData value) : boost::any(std::move(value)) {}
gAny::gAny(gArray value) : boost::any(std::move(value)) {}
gAny::gAny(PlistDate value) : boost::any(value) {}

std::string& gAny::ToString(std::string& out) const
{
    if (m_text)
        return m_text(out, *this);
    out.clear();
    return out;
}

std::string gAny::ToString() const
{
    std::string out;
    return ToString(out);
}

std::string gAny::TypeName() const
{
    return boost::core::demangle(type().name());
}

std::string FormatReal(double value)
{
    return FormatNumber(value);
}

// The held type must be exactly T: gAnyToString<int> on a long throws boost::bad_any_cast.
template <typename T> std::string& gAnyToString(std::string& out, const boost::any& content)
{
    out = FormatNumber(boost::any_cast<const T&>(content));
    return out;
}

template <> std::string& gAnyToString<std::string>(std::string& out, const boost::any& content)
{
    out = boost::any_cast<const std::string&>(content);
    return out;
}

// The template body is visible only here, so a further type needs a line here and an extern one in
// the header.
template std::string& gAnyToString<bool>(std::string&, const boost::any&);
template std::string& gAnyToString<int>(std::string&, const boost::any&);
template std::string& gAnyToString<unsigned>(std::string&, const boost::any&);
template std::string& gAnyToString<float>(std::string&, const boost::any&);
template std::string& gAnyToString<double>(std::string&, const boost::any&);
} // namespace QEN
