/*
 * Turns property-list loading into a result value, so that callers need not catch exceptions. Both
 * loaders hand their parsing to one guard as a callable, which maps a false answer or a raised
 * error to a failed result. The disk loader reports open and read failures itself, before the
 * guard runs.
 */
#include "engine/data/PlistFile.h"

#include "engine/data/Plist.h"
#include "engine/data/PlistDocument.h"
#include "engine/resources/LzoFile.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace QEN
{
namespace
{
PlistLoadResult Failure(const std::string& source, const std::string& message)
{
    std::fprintf(stderr, "%s: file unreadable: %s\n", source.c_str(), message.c_str());
    return {false, message};
}
} // namespace

PlistLoadResult GuardPlistLoad(const std::string& source, const std::function<bool()>& load)
{
    try
    {
        if (!load())
            return {false, "no data"};
        return {true, std::string()};
    }
    catch (const std::exception& error)
    {
        // Only errors derived from std::exception end here; anything else passes through to the
        // caller.
        return Failure(source, error.what());
    }
}

PlistLoadResult LoadPlistFile(gPlist& target, const std::string& path)
{
    QCLzoFile file;
    if (!file.Open(path.c_str()))
        return Failure(path, "cannot be opened");
    std::vector<unsigned char> bytes(file.GetSize());
    // An empty file skips the read and goes to the parser with size zero.
    if (!bytes.empty() && !file.Read(bytes.data()))
        return Failure(path, "cannot be read");
    file.Close();
    return GuardPlistLoad(path, [&] { return target.LoadFromMemory(bytes.data(), bytes.size()); });
}

PlistLoadResult LoadPlistDocument(QCPlistDocument& document, const char* resourceName, const char* key)
{
    // A null name becomes empty text for the error message, while Load still receives the null and
    // answers false.
    return GuardPlistLoad(resourceName ? resourceName : "", [&] { return document.Load(resourceName, key); });
}
} // namespace QEN
