/*
 * Keeps values under string keys and reports changes to one listener. A write through SetInt,
 * SetString or SetVec2 refreshes all views of a value and then calls back into the owning map,
 * where OnValueChanged leads to NotifyChange, which finds the key and calls the listener. A stored
 * value therefore holds a pointer to its map, and a map that gains entries by insertion or copying
 * has to attach them to itself.
 */
#include "engine/data/PropertyMap.h"

#include "engine/platform/Text.h"

#include <pugixml.hpp>

#include <cstring>

QS_PROPERTY_VALUE::QS_PROPERTY_VALUE(const QS_VECTOR2& value)
{
    SetVec2(value);
}

QS_PROPERTY_VALUE::QS_PROPERTY_VALUE(int32_t value)
{
    SetInt(value);
}

QS_PROPERTY_VALUE::QS_PROPERTY_VALUE(const char* value)
{
    SetString(value);
}

QS_PROPERTY_VALUE::QS_PROPERTY_VALUE(bool value)
{
    SetBool(value);
}

void QS_PROPERTY_VALUE::SetInt(int32_t value)
{
    m_int = value;
    // A negative number wraps here: -1 gives 4294967295 in the unsigned view and -1.0 in the float
    // view.
    m_uint = static_cast<uint32_t>(value);
    m_float = static_cast<float>(value);
    m_text = IntToString(value);
    m_vector.SetZero();
    m_callback(this);
}

void QS_PROPERTY_VALUE::SetString(const char* value)
{
    // Null becomes the empty text. The other views are parsed from m_text, so it has to be
    // assigned first.
    m_text = value ? value : "";
    m_int = StringToInt(m_text);
    m_uint = StringToUInt(m_text);
    m_float = StringToFloat(m_text);
    m_vector = QS_VECTOR2(m_text);
    m_callback(this);
}

void QS_PROPERTY_VALUE::SetVec2(const QS_VECTOR2& value)
{
    m_int = 0;
    m_uint = 0;
    m_float = 0.0f;
    m_text = value.ToString();
    m_vector = value;
    m_callback(this);
}

void QS_PROPERTY_VALUE::SetBool(bool value)
{
    m_int = value ? 1 : 0;
    m_uint = value ? 1u : 0u;
    m_float = value ? 1.0f : 0.0f;
    m_text = value ? "1" : "0";
    m_vector.SetZero();
}

QCPropertyMap::QCPropertyMap(const QCPropertyMap& other) : m_entries(other.m_entries), m_listener(other.m_listener)
{
    // The copied values still carry callbacks to the other map, so they are pointed at this one.
    // The class declares no move operations, so moving a map also copies and ends up here.
    AttachValues();
}

QCPropertyMap& QCPropertyMap::operator=(const QCPropertyMap& other)
{
    if (this != &other)
    {
        m_entries = other.m_entries;
        m_listener = other.m_listener;
        AttachValues();
    }
    return *this;
}

void QCPropertyMap::AttachValues()
{
    for (auto& entry : m_entries)
        entry.second.SetCallback(this, &QCPropertyMap::OnValueChanged);
}

template <typename T, typename Setter> void QCPropertyMap::AddProperty(const char* key, T value, Setter setter)
{
    auto found = m_entries.find(key);
    if (found != m_entries.end())
    {
        (found->second.*setter)(value);
        return;
    }
    // The callback is attached only after insertion, so a new key notifies nobody. Map nodes keep
    // their address, which NotifyChange relies on to recognise the value.
    auto inserted = m_entries.emplace(key, QS_PROPERTY_VALUE(value)).first;
    inserted->second.SetCallback(this, &QCPropertyMap::OnValueChanged);
}

void QCPropertyMap::AddIntProperty(const char* key, int32_t value)
{
    AddProperty(key, value, &QS_PROPERTY_VALUE::SetInt);
}

void QCPropertyMap::AddStringProperty(const char* key, const char* value)
{
    AddProperty(key, value, &QS_PROPERTY_VALUE::SetString);
}

void QCPropertyMap::AddVector2Property(const char* key, QS_VECTOR2 value)
{
    AddProperty<const QS_VECTOR2&>(key, value, &QS_PROPERTY_VALUE::SetVec2);
}

void QCPropertyMap::AddBoolProperty(const char* key, bool value)
{
    AddProperty(key, value, &QS_PROPERTY_VALUE::SetBool);
}

const QS_PROPERTY_VALUE& QCPropertyMap::Get(const char* key) const
{
    // Read-only, so that a write through a missing key cannot change what every other missing key reads.
    static const QS_PROPERTY_VALUE empty("_EMPTY_");
    auto found = m_entries.find(key);
    return found != m_entries.end() ? found->second : empty;
}

bool QCPropertyMap::Has(const char* key) const
{
    return m_entries.find(key) != m_entries.end();
}

// Adds to the entries already present; a repeated key overwrites the earlier value. Only the exact
// lower-case words become booleans, so "True" stays text, and a missing attribute reads as an
// empty string.
void QCPropertyMap::Load(const pugi::xml_node& node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        const char* key = child.attribute("key").value();
        const char* value = child.attribute("value").value();
        if (std::strcmp(value, "true") == 0)
            AddBoolProperty(key, true);
        else if (std::strcmp(value, "false") == 0)
            AddBoolProperty(key, false);
        else
            AddStringProperty(key, value);
    }
}

void QCPropertyMap::OnValueChanged(void* map, QS_PROPERTY_VALUE* value)
{
    static_cast<QCPropertyMap*>(map)->NotifyChange(value);
}

void QCPropertyMap::NotifyChange(QS_PROPERTY_VALUE* value)
{
    if (!m_listener)
        return;
    // A value does not know its key, so its entry is found by comparing addresses, one entry after
    // another.
    for (auto& entry : m_entries)
    {
        if (&entry.second == value)
        {
            m_listener(entry.first.c_str(), value);
            // Leaving at once keeps the loop from advancing from an entry the listener may have
            // erased.
            return;
        }
    }
}
