#pragma once
// Named, loosely typed values: each keeps integer, unsigned, float, text and vector views in step.

#include "engine/data/Closure.h"
#include "engine/platform/Vector.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pugi
{
class xml_node;
}

struct QS_PROPERTY_VALUE
{
    using ChangeCallback = Closure<void(QS_PROPERTY_VALUE*)>;

    explicit QS_PROPERTY_VALUE(const QS_VECTOR2& value);
    explicit QS_PROPERTY_VALUE(int32_t value);
    explicit QS_PROPERTY_VALUE(const char* value);
    explicit QS_PROPERTY_VALUE(bool value);

    bool GetBool() const { return m_int != 0; }
    int32_t GetSignedInt() const { return m_int; }
    uint32_t GetInt() const { return m_uint; }
    float GetFloat() const { return m_float; }
    const std::string& GetString() const { return m_text; }
    const QS_VECTOR2& GetVec2() const { return m_vector; }

    // Every setter sets all views; all but SetBool then call the change callback.
    void SetInt(int32_t value);
    void SetString(const char* value);
    void SetVec2(const QS_VECTOR2& value);
    void SetBool(bool value);

    void SetCallback(void* argument, ChangeCallback::Function function) { m_callback = {argument, function}; }

private:
    int32_t m_int = 0;
    uint32_t m_uint = 0;
    float m_float = 0.0f;
    std::string m_text;
    QS_VECTOR2 m_vector;
    ChangeCallback m_callback;
};

class QCPropertyMap
{
public:
    using ChangeListener = Closure<void(const char* key, QS_PROPERTY_VALUE* value)>;

    QCPropertyMap() = default;
    // Copies report their changes to the copy, not to the original.
    QCPropertyMap(const QCPropertyMap& other);
    QCPropertyMap& operator=(const QCPropertyMap& other);
    virtual ~QCPropertyMap() = default;

    // A new key is inserted without notification; an existing one goes through the value's setter.
    void AddIntProperty(const char* key, int32_t value);
    void AddStringProperty(const char* key, const char* value);
    void AddVector2Property(const char* key, QS_VECTOR2 value);
    void AddBoolProperty(const char* key, bool value);

    // A missing key reads as the shared read-only value built from "_EMPTY_"; no entry is created.
    const QS_PROPERTY_VALUE& Get(const char* key) const;
    bool Has(const char* key) const;
    void Clear() { m_entries.clear(); }

    // One property per child element: attributes "key" and "value"; "true" and "false" give booleans.
    void Load(const pugi::xml_node& node);

    void SetChangeListener(void* argument, ChangeListener::Function function) { m_listener = {argument, function}; }

    static void OnValueChanged(void* map, QS_PROPERTY_VALUE* value);
    void NotifyChange(QS_PROPERTY_VALUE* value);

private:
    template <typename T, typename Setter> void AddProperty(const char* key, T value, Setter setter);
    void AttachValues();

    std::map<std::string, QS_PROPERTY_VALUE, std::less<>> m_entries;
    ChangeListener m_listener;
};
