// The engine's variant value: one value of a fixed set of kinds, with an optional function that makes its text.
#pragma once

#include <boost/any.hpp>

#include <map>
#include <string>
#include <vector>

// A property-list date; every date this engine makes has time 0.0.
struct PlistDate
{
    double time = 0.0;
};

namespace QEN
{
class gAny;

// The container kinds. Dictionaries keep their keys in bytewise order.
using gDictionary = std::map<std::string, gAny>;
using gArray = std::vector<gAny>;
using gData = std::vector<unsigned char>;

// Reading a value as a kind it does not hold throws boost::bad_any_cast.
class gAny : public boost::any
{
public:
    // Writes the content as text into out and answers out.
    using TextFunction = std::string& (*)(std::string& out, const boost::any& content);

    gAny() = default;
    explicit gAny(bool value, TextFunction text = nullptr);
    explicit gAny(short value, TextFunction text = nullptr);
    explicit gAny(int value, TextFunction text = nullptr);
    explicit gAny(unsigned int value, TextFunction text = nullptr);
    explicit gAny(long value, TextFunction text = nullptr);
    explicit gAny(long long value, TextFunction text = nullptr);
    explicit gAny(float value, TextFunction text = nullptr);
    explicit gAny(double value, TextFunction text = nullptr);
    explicit gAny(std::string value, TextFunction text = nullptr);
    explicit gAny(const char* value, TextFunction text = nullptr);
    explicit gAny(gDictionary value);
    explicit gAny(gData value);
    explicit gAny(gArray value);
    explicit gAny(PlistDate value);

    gAny(const gAny& other) = default;
    gAny(gAny&& other) noexcept = default;
    gAny& operator=(const gAny& other) = default;
    gAny& operator=(gAny&& other) noexcept = default;
    virtual ~gAny() = default;

    template <typename T> bool Is() const { return type() == typeid(T); }
    template <typename T> T& As() { return boost::any_cast<T&>(*this); }
    template <typename T> const T& As() const { return boost::any_cast<const T&>(*this); }

    // The text function's result, or the empty text when there is none.
    std::string& ToString(std::string& out) const;
    std::string ToString() const;
    TextFunction GetTextFunction() const { return m_text; }

    // Readable name of the held type ("int", "unsigned int", "void" when empty).
    std::string TypeName() const;

private:
    TextFunction m_text = nullptr;
};

// Text functions: bool as 1 or 0, integers in decimal, reals in the %g form, strings as they are.
template <typename T> std::string& gAnyToString(std::string& out, const boost::any& content);

extern template std::string& gAnyToString<bool>(std::string&, const boost::any&);
extern template std::string& gAnyToString<int>(std::string&, const boost::any&);
extern template std::string& gAnyToString<unsigned>(std::string&, const boost::any&);
extern template std::string& gAnyToString<float>(std::string&, const boost::any&);
extern template std::string& gAnyToString<double>(std::string&, const boost::any&);
template <> std::string& gAnyToString<std::string>(std::string& out, const boost::any& content);

// The %g form of a real (6 significant digits) in the "C" locale.
std::string FormatReal(double value);
} // namespace QEN
