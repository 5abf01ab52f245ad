// Property-list loading at the boundary: what callers use to read files, with every plist error turned
// into a failed result.
#pragma once

#include <functional>
#include <string>

class QCPlistDocument;

namespace QEN
{
class gPlist;

struct PlistLoadResult
{
    bool ok = false;
    // Why it failed: the raised error's message, or the reading step that failed.
    std::string message;

    explicit operator bool() const { return ok; }
};

// Runs one load. An error it raises (a plist error, a failed cast) becomes a failed result with the error's
// message, said once on standard error as "<source>: file unreadable: <message>". A load that answers false
// fails with the message "no data" and says nothing: the loader has reported it.
PlistLoadResult GuardPlistLoad(const std::string& source, const std::function<bool()>& load);

// A binary or XML property list from a file on disk (plain or "qenlzo"-compressed) into target.
PlistLoadResult LoadPlistFile(gPlist& target, const std::string& path);

// QCPlistDocument::Load through the guard; a missing resource or entry fails with "no data".
PlistLoadResult LoadPlistDocument(QCPlistDocument& document, const char* resourceName, const char* key);
} // namespace QEN
