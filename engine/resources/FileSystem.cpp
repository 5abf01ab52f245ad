/*
 * Finds resources on disk and brings their bytes into memory. The first Instance() call fixes the
 * base and Resources folders and makes Resources the working directory of the whole process.
 * LoadResourceData then looks at what the group path is: a file is opened as a ZIP archive, a
 * directory is read file by file. Either way the bytes end up owned by the resource until
 * FreeResourceData drops them. The rest lists folders and archives, keeps the last error text and
 * reads the archive password.
 */
#include "engine/resources/FileSystem.h"

#include "engine/platform/Application.h"
#include "engine/platform/Callback.h"
#include "engine/resources/LzoFile.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ZipArchive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const char kPasswordFile[] = "archive.password";

std::mutex gLastErrorMutex;
std::string gLastError;

std::string ForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string WorkingDirectory()
{
    char buffer[4096];
    // A failed call, also for a path too long for the buffer, gives an empty string.
    if (!getcwd(buffer, sizeof(buffer)))
        return std::string();
    return ForwardSlashes(buffer);
}

// The extension comes without its dot and case is ignored: "png" matches "a.PNG". "*" matches
// every name.
bool EndsWithExtension(const std::string& name, const std::string& extension)
{
    if (extension == "*")
        return true;
    // The length test must come first, or the index would wrap below zero for short names.
    if (name.size() <= extension.size() || name[name.size() - extension.size() - 1] != '.')
        return false;
    // tolower is undefined for negative values, which plain char can hold for non-ASCII bytes;
    // hence the casts.
    return std::equal(
        extension.rbegin(), extension.rend(), name.rbegin(),
        [](char a, char b)
        { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

void ReportError()
{
    QCCallback::Invoke(QCApplication::ErrorCallback, 0);
}

// A result of 1 does not promise data: an empty entry name or an entry that cannot be opened also
// gives 1, with data left as it was. -1 means an unreadable archive or a missing entry, -109 a
// failed read.
int LoadFromArchive(const std::string& archivePath, QCResource* resource)
{
    if (resource->entryName.empty())
        return 1;
    QCZipArchive archive;
    if (!archive.Open(archivePath))
    {
        std::fprintf(stderr, "%s: not a readable ZIP archive\n", archivePath.c_str());
        return -1;
    }
    uint32_t size = 0;
    switch (archive.ReadEntry(resource->entryName, resource->password, resource->bytes, size))
    {
    case QCZipArchive::ReadDone:
        resource->size = size;
        resource->contentSize = size;
        // Points into the resource's own vector, so anything that resizes bytes later must set
        // data again.
        resource->data = resource->bytes.data();
        resource->kind = QCResource::KindBytes;
        return 1;
    case QCZipArchive::ReadNotOpened:
        // The entry could not be opened: done, but without data.
        return 1;
    case QCZipArchive::ReadMissing:
        return -1;
    case QCZipArchive::ReadFailed:
        break;
    }
    return -109;
}

int LoadFromFolder(const std::string& path, QCResource* resource)
{
    QCLzoFile file;
    // Open can fail without a system error. Clearing errno keeps an old value from being reported
    // in place of "damaged header".
    errno = 0;
    if (!file.Open(path.c_str()))
    {
        std::fprintf(stderr, "%s: cannot open: %s\n", path.c_str(), errno ? std::strerror(errno) : "damaged header");
        return -108;
    }
    // Read into a local buffer, so a failed read leaves the resource's earlier bytes in place.
    std::vector<unsigned char> bytes(static_cast<size_t>(file.GetSize()) + 1, 0);
    if (!file.Read(bytes.data()))
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), file.IsCompressed() ? "damaged compressed data" : "short read");
        return -109;
    }
    // The zero byte after the data is counted, for the text parsers.
    resource->bytes.swap(bytes);
    // A file of 10 bytes gets contentSize 10 and size 11; code that needs the true length uses
    // contentSize.
    resource->contentSize = file.GetSize();
    resource->size = file.GetSize() + 1;
    resource->data = resource->bytes.data();
    resource->kind = QCResource::KindBytes;
    return 1;
}
} // namespace

void SetLastErrorText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gLastErrorMutex);
    gLastError = text;
}

// Returns a copy made under the lock, so another thread setting a new text cannot change it under
// the caller.
std::string GetLastErrorText()
{
    std::lock_guard<std::mutex> lock(gLastErrorMutex);
    return gLastError;
}

QCFileSystem& QCFileSystem::Instance()
{
    static QCFileSystem instance;
    return instance;
}

QCFileSystem::QCFileSystem()
{
    // Taken before the chdir below; afterwards it would name the Resources folder. From /game the
    // base is /game/ and the resources are in /game/Resources/.
    std::string working = WorkingDirectory();
    m_baseFolder = working + "/";
    m_resourcesFolder = working + "/Resources/";
    if (GetPathType(m_resourcesFolder) == PathMissing)
    {
        MakeDirectories(m_resourcesFolder);
        // Reported even when the folder could be made, since a new folder holds no resources.
        ReportError();
    }
    if (chdir(m_resourcesFolder.c_str()) != 0)
        std::fprintf(stderr, "%s: cannot enter: %s\n", m_resourcesFolder.c_str(), std::strerror(errno));
    m_currentDirectory = WorkingDirectory();
}

std::string QCFileSystem::GetCurrentDirectory()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Asked anew on each call, because any chdir in the process changes it.
    m_currentDirectory = WorkingDirectory();
    return m_currentDirectory;
}

// The pointer refers to m_appDataFolder, so it holds until a later call rewrites that string; copy
// it to keep it. Relative values in the environment are passed over, and null means neither
// variable gave an absolute path.
const char* QCFileSystem::GetAppDataFolder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/')
        m_appDataFolder = dataHome;
    else if (home && home[0] == '/')
        m_appDataFolder = std::string(home) + "/.local/share";
    else
        return nullptr;
    // "/data//" becomes "/data", while the root "/" is kept.
    while (m_appDataFolder.size() > 1 && m_appDataFolder.back() == '/')
        m_appDataFolder.pop_back();
    return m_appDataFolder.c_str();
}

// stat follows symbolic links, so a link to a folder is a directory. Any failure, a denied search
// permission included, counts as missing, and whatever is not a directory counts as a file.
int QCFileSystem::GetPathType(const std::string& path)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0)
        return PathMissing;
    return S_ISDIR(status.st_mode) ? PathDirectory : PathFile;
}

bool QCFileSystem::MakeDirectories(const std::string& path)
{
    if (GetPathType(path) != PathMissing)
        return true;
    std::string full = ForwardSlashes(path);
    // Makes each missing level from the top, as mkdir needs the parent to exist: "/a/b" tries
    // "/a", then "/a/b". The search starts at 1 so that a leading slash yields no empty prefix.
    for (size_t end = full.find('/', 1);; end = full.find('/', end + 1))
    {
        std::string prefix = full.substr(0, end);
        if (!prefix.empty() && GetPathType(prefix) == PathMissing)
            mkdir(prefix.c_str(), 0755);
        if (end == std::string::npos)
            break;
    }
    return true;
}

// -1 when the file cannot be opened, 0 when it is no ZIP by its first three bytes or is shorter
// than that.
int32_t QCFileSystem::GetArchiveSignature(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    unsigned char start[3] = {};
    size_t got = std::fread(start, 1, sizeof(start), file);
    std::fclose(file);
    bool zip = got == 3 && start[0] == 'P' && start[1] == 'K' && start[2] == 0x03;
    return zip ? kZipSignature : 0;
}

void QCFileSystem::ListArchiveEntries(const std::string& path, std::deque<std::string>& names)
{
    // Files of another kind are passed over silently; the message below is for those that start
    // like a ZIP but cannot be opened.
    if (GetArchiveSignature(path) != kZipSignature)
        return;
    QCZipArchive archive;
    if (archive.Open(path))
        archive.ListEntries(names);
    else
        std::fprintf(stderr, "%s: not a readable ZIP archive\n", path.c_str());
}

// Lists either folders or files, by the flag. The extension filter applies to both, so "*" is the
// usual choice for folders. Names are appended without their path; a folder that cannot be opened
// adds nothing.
void QCFileSystem::ListDirectory(const std::string& path, std::deque<std::string>& names, bool directories,
                                 const std::string& extension)
{
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(folder))
    {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !EndsWithExtension(name, extension))
            continue;
        bool isDirectory = GetPathType(path + "/" + name) == PathDirectory;
        if (isDirectory == directories)
            found.push_back(name);
    }
    closedir(folder);
    // readdir gives no fixed order. Sorting the separate list makes the result repeatable and
    // leaves names already in the caller's list where they were.
    std::sort(found.begin(), found.end());
    names.insert(names.end(), found.begin(), found.end());
}

// The caller does not say which storage is used: replacing a folder by an archive file of the same
// name switches the loader. -1 covers a null resource and a missing group path.
int QCFileSystem::LoadResourceData(QCResource* resource)
{
    if (!resource)
        return -1;
    std::string groupPath = m_resourcesFolder + resource->groupPath;
    switch (GetPathType(groupPath))
    {
    case PathFile:
        return LoadFromArchive(groupPath, resource);
    case PathDirectory:
        return LoadFromFolder(groupPath + "/" + resource->entryName, resource);
    default:
        return -1;
    }
}

// Other kinds are left alone, and a second call does nothing because the kind is reset. The sizes
// keep their old values, so test data or kind, not size, to see whether bytes are loaded.
void QCFileSystem::FreeResourceData(QCResource* resource)
{
    if (!resource || (resource->kind != QCResource::KindBytes && resource->kind != QCResource::KindRawData))
        return;
    std::vector<unsigned char>().swap(resource->bytes);
    resource->data = nullptr;
    resource->kind = QCResource::KindNothing;
}

// The environment variable wins whenever it is set, even to an empty value. Otherwise the first
// line of the password file is used, and an empty string is returned when that file cannot be
// opened.
std::string ReadArchivePassword(const std::string& baseFolder)
{
    if (const char* fromEnvironment = std::getenv("QEN_ARCHIVE_PASSWORD"))
        return fromEnvironment;
    std::string path = baseFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += kPasswordFile;
    std::ifstream file(path);
    if (!file)
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return std::string();
    }
    struct stat status
    {
    };
    // Any group or other permission bit brings the warning; the password is read all the same.
    if (stat(path.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        std::fprintf(stderr, "%s: readable by others; it should be mode 0600\n", path.c_str());
    std::string password;
    std::getline(file, password);
    // getline removes the line feed but leaves the carriage return of a file with CRLF line ends,
    // which would become part of the password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}
