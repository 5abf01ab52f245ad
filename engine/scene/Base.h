// The base of every scheduled object: broadcast names, sort key, pass groups and one message entry.
#pragma once

#include <cstdint>
#include <string>

namespace QEN
{
// Four characters as the one word an object id is compared as.
constexpr uint32_t MakeObjectId(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

class QC_BASE
{
public:
    QC_BASE() = default;
    virtual ~QC_BASE() = default;
    QC_BASE(const QC_BASE&) = delete;
    QC_BASE& operator=(const QC_BASE&) = delete;

    // A QCMessageId with its arguments; pointers travel in param. 0 for messages the object ignores.
    virtual int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) = 0;

    std::string name = "nonamed";
    std::string lastName = "nolastname";
    uint32_t id = MakeObjectId("noid");
    // Larger keys come first in a list (and are drawn last).
    float sortKey = 0.0f;
    uint8_t updateGroup = 1;
    uint8_t drawGroup = 1;
};
} // namespace QEN
