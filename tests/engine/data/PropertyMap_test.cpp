#include "engine/data/PropertyMap.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
void ExpectViews(const QS_PROPERTY_VALUE& value, int32_t integer, uint32_t unsignedInteger, float real,
                 const std::string& text, QS_VECTOR2 vector)
{
    EXPECT_EQ(integer, value.GetSignedInt());
    EXPECT_EQ(integer != 0, value.GetBool());
    EXPECT_EQ(unsignedInteger, value.GetInt());
    EXPECT_FLOAT_EQ(real, value.GetFloat());
    EXPECT_EQ(text, value.GetString());
    EXPECT_FLOAT_EQ(vector.x, value.GetVec2().x);
    EXPECT_FLOAT_EQ(vector.y, value.GetVec2().y);
}

void CountCall(void* counter, QS_PROPERTY_VALUE*)
{
    ++*static_cast<int*>(counter);
}

struct SetterCase
{
    const char* name;
    std::function<void(QS_PROPERTY_VALUE&)> set;
    int32_t integer;
    uint32_t unsignedInteger;
    float real;
    const char* text;
    QS_VECTOR2 vector;
    bool calledBack;
};

TEST(PropertyValue, EverySetterKeepsEveryViewInStep)
{
    const SetterCase cases[] = {
        {"int", [](QS_PROPERTY_VALUE& v) { v.SetInt(42); }, 42, 42u, 42.0f, "42", {0, 0}, true},
        {"negative int", [](QS_PROPERTY_VALUE& v) { v.SetInt(-3); }, -3, 4294967293u, -3.0f, "-3", {0, 0}, true},
        {"bool true", [](QS_PROPERTY_VALUE& v) { v.SetBool(true); }, 1, 1u, 1.0f, "1", {0, 0}, false},
        {"bool false", [](QS_PROPERTY_VALUE& v) { v.SetBool(false); }, 0, 0u, 0.0f, "0", {0, 0}, false},
        {"vector",
         [](QS_PROPERTY_VALUE& v) {
             v.SetVec2({1.5f, 2.0f});
         },
         0,
         0u,
         0.0f,
         "1.500 2.000",
         {1.5f, 2},
         true},
        {"negative vector",
         [](QS_PROPERTY_VALUE& v) {
             v.SetVec2({12.5f, -3.0f});
         },
         0,
         0u,
         0.0f,
         "12.500 -3.000",
         {12.5f, -3.0f},
         true},
        {"text pair",
         [](QS_PROPERTY_VALUE& v) { v.SetString("100 250"); },
         100,
         100u,
         100.0f,
         "100 250",
         {100, 250},
         true},
        {"text real", [](QS_PROPERTY_VALUE& v) { v.SetString("2.5"); }, 2, 2u, 2.5f, "2.5", {0, 0}, true},
        {"leading digits", [](QS_PROPERTY_VALUE& v) { v.SetString("12abc"); }, 12, 12u, 12.0f, "12abc", {0, 0}, true},
        {"not a number", [](QS_PROPERTY_VALUE& v) { v.SetString("abc"); }, 0, 0u, 0.0f, "abc", {0, 0}, true},
        {"empty text", [](QS_PROPERTY_VALUE& v) { v.SetString(""); }, 0, 0u, 0.0f, "", {0, 0}, true},
    };
    for (const SetterCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Start from a value whose every view differs from the expected ones.
        QS_PROPERTY_VALUE value("7.25 9");
        int calls = 0;
        value.SetCallback(&calls, &CountCall);
        test.set(value);
        ExpectViews(value, test.integer, test.unsignedInteger, test.real, test.text, test.vector);
        EXPECT_EQ(test.calledBack ? 1 : 0, calls);
    }
}

TEST(PropertyValue, ConstructorsApplyTheirSetterAndCopiesKeepTheCallback)
{
    ExpectViews(QS_PROPERTY_VALUE(int32_t(5)), 5, 5u, 5.0f, "5", {0, 0});
    ExpectViews(QS_PROPERTY_VALUE(true), 1, 1u, 1.0f, "1", {0, 0});
    ExpectViews(QS_PROPERTY_VALUE(QS_VECTOR2(3.0f, 4.0f)), 0, 0u, 0.0f, "3.000 4.000", {3, 4});
    ExpectViews(QS_PROPERTY_VALUE("8 9"), 8, 8u, 8.0f, "8 9", {8, 9});

    int calls = 0;
    QS_PROPERTY_VALUE original(int32_t(1));
    original.SetCallback(&calls, &CountCall);
    QS_PROPERTY_VALUE copy(original);
    copy.SetInt(2);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1, original.GetSignedInt());
}

// Records the map listener's calls.
struct Recorder
{
    std::vector<std::pair<std::string, const QS_PROPERTY_VALUE*>> calls;
    static void On(void* self, const char* key, QS_PROPERTY_VALUE* value)
    {
        static_cast<Recorder*>(self)->calls.emplace_back(key, value);
    }
};

TEST(PropertyMap, AddingAnExistingKeyGoesThroughTheSetter)
{
    QCPropertyMap map;
    map.AddIntProperty("max_draw_cards", 1);
    map.AddStringProperty("max_draw_cards", "3");
    EXPECT_TRUE(map.Has("max_draw_cards"));
    ExpectViews(map.Get("max_draw_cards"), 3, 3u, 3.0f, "3", {0, 0});

    map.AddVector2Property("position", QS_VECTOR2(0, 0));
    map.AddStringProperty("position", "100 250");
    ExpectViews(map.Get("position"), 100, 100u, 100.0f, "100 250", {100, 250});

    map.AddBoolProperty("endless", true);
    map.AddIntProperty("endless", 0);
    EXPECT_FALSE(map.Get("endless").GetBool());
}

TEST(PropertyMap, MissingKeyReadsTheSharedReadOnlyEmptyValue)
{
    QCPropertyMap map;
    map.AddIntProperty("present", 4);
    static_assert(std::is_const<std::remove_reference_t<decltype(map.Get("missing"))>>::value,
                  "a missing key must not be writable");
    const QS_PROPERTY_VALUE& missing = map.Get("missing");
    ExpectViews(missing, 0, 0u, 0.0f, "_EMPTY_", {0, 0});
    EXPECT_FALSE(map.Has("missing"));
    EXPECT_EQ(&missing, &QCPropertyMap().Get("another"));
    EXPECT_FALSE(map.Has(""));
    EXPECT_TRUE(map.Has("present"));
}

TEST(PropertyMap, NotifiesListenerForEverySetterButBool)
{
    struct Case
    {
        const char* name;
        std::function<void(QCPropertyMap&)> change;
        bool notified;
    };
    const Case cases[] = {
        {"int", [](QCPropertyMap& m) { m.AddIntProperty("b", 9); }, true},
        {"text", [](QCPropertyMap& m) { m.AddStringProperty("b", "x"); }, true},
        {"vector", [](QCPropertyMap& m) { m.AddVector2Property("b", QS_VECTOR2(1, 2)); }, true},
        {"bool", [](QCPropertyMap& m) { m.AddBoolProperty("b", true); }, false},
        {"new key", [](QCPropertyMap& m) { m.AddIntProperty("new", 1); }, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QCPropertyMap map;
        Recorder recorder;
        map.AddIntProperty("a", 1);
        map.AddIntProperty("b", 2);
        map.AddIntProperty("c", 3);
        map.SetChangeListener(&recorder, &Recorder::On);
        test.change(map);
        if (test.notified)
        {
            ASSERT_EQ(1u, recorder.calls.size());
            EXPECT_EQ("b", recorder.calls[0].first);
            EXPECT_EQ(&map.Get("b"), recorder.calls[0].second);
        }
        else
        {
            EXPECT_TRUE(recorder.calls.empty());
        }
    }
}

TEST(PropertyMap, CopiesReportToTheCopy)
{
    Recorder originalListener;
    Recorder copyListener;
    QCPropertyMap original;
    original.SetChangeListener(&originalListener, &Recorder::On);
    original.AddIntProperty("score", 1);

    QCPropertyMap copy(original);
    // The copied listener is kept, and the copy's values point at the copy.
    copy.AddIntProperty("score", 2);
    ASSERT_EQ(1u, originalListener.calls.size());
    EXPECT_EQ(&copy.Get("score"), originalListener.calls[0].second);

    copy.SetChangeListener(&copyListener, &Recorder::On);
    copy.AddIntProperty("score", 3);
    EXPECT_EQ(1u, originalListener.calls.size());
    ASSERT_EQ(1u, copyListener.calls.size());
    EXPECT_EQ("score", copyListener.calls[0].first);
    EXPECT_EQ(1, original.Get("score").GetSignedInt());
    EXPECT_EQ(3, copy.Get("score").GetSignedInt());

    QCPropertyMap assigned;
    Recorder assignedListener;
    assigned = copy;
    assigned.SetChangeListener(&assignedListener, &Recorder::On);
    assigned.AddStringProperty("score", "4");
    EXPECT_EQ(1u, copyListener.calls.size());
    ASSERT_EQ(1u, assignedListener.calls.size());
    EXPECT_EQ(&assigned.Get("score"), assignedListener.calls[0].second);

    // Clearing keeps the listener.
    assigned.Clear();
    EXPECT_FALSE(assigned.Has("score"));
    assigned.AddIntProperty("score", 5);
    assigned.AddIntProperty("score", 6);
    EXPECT_EQ(2u, assignedListener.calls.size());
}

TEST(PropertyMap, LoadsKeyValueChildrenOverDefaults)
{
    const char* xml = "<params>"
                      "<p key='flag' value='true'/>"
                      "<p key='off' value='false'/>"
                      "<any key='upper' value='TRUE'/>"
                      "stray text"
                      "<p key='position' value='100 250'/>"
                      "<p value='no key'/>"
                      "<p key='no_value'/>"
                      "<p key='max_draw_cards' value='3'/>"
                      "</params>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));

    QCPropertyMap map;
    map.AddIntProperty("max_draw_cards", 1);
    Recorder recorder;
    map.SetChangeListener(&recorder, &Recorder::On);
    map.Load(doc.child("params"));

    EXPECT_TRUE(map.Get("flag").GetBool());
    ExpectViews(map.Get("flag"), 1, 1u, 1.0f, "1", {0, 0});
    ExpectViews(map.Get("off"), 0, 0u, 0.0f, "0", {0, 0});
    EXPECT_EQ("TRUE", map.Get("upper").GetString());
    EXPECT_FALSE(map.Get("upper").GetBool());
    ExpectViews(map.Get("position"), 100, 100u, 100.0f, "100 250", {100, 250});
    EXPECT_TRUE(map.Has(""));
    EXPECT_EQ("no key", map.Get("").GetString());
    EXPECT_TRUE(map.Has("no_value"));
    EXPECT_EQ("", map.Get("no_value").GetString());
    EXPECT_EQ(3, map.Get("max_draw_cards").GetSignedInt());
    // Only the overwritten default was a change.
    ASSERT_EQ(1u, recorder.calls.size());
    EXPECT_EQ("max_draw_cards", recorder.calls[0].first);
}
} // namespace
