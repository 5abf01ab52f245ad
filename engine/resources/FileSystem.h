// The program's folders, directory work and the reading of one resource's bytes from a folder or ZIP group.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class QCResource;

class QCFileSystem
{
public:
    enum PathType
    {
        PathMissing = 0,
        PathFile = 1,
        PathDirectory = 2,
    };
    static constexpr int32_t kZipSignature = 0x00034B50;

    // Built on first use: fixes the base and "Resources" folders and makes the latter the working directory.
    static QCFileSystem& Instance();

    const std::string& GetBaseFolder() const { return m_baseFolder; }
    const std::string& GetResourcesFolder() const { return m_resourcesFolder; }
    // The working directory without a trailing "/"; also kept as the current directory.
    std::string GetCurrentDirectory();
    // $XDG_DATA_HOME when it is absolute, else $HOME/.local/share; null when neither gives a folder.
    const char* GetAppDataFolder();

    static int GetPathType(const std::string& path);
    static bool MakeDirectories(const std::string& path);
    // kZipSignature for a ZIP file, 0 for any other file, -1 when it cannot be opened.
    static int32_t GetArchiveSignature(const std::string& path);
    static void ListArchiveEntries(const std::string& path, std::deque<std::string>& names);
    // Names in a folder, sorted; directories only, or files only. Extension "*" takes every name.
    static void ListDirectory(const std::string& path, std::deque<std::string>& names, bool directories,
                              const std::string& extension);

    // 1 done, -1 missing, -108 cannot open, -109 read failure.
    int LoadResourceData(QCResource* resource);
    static void FreeResourceData(QCResource* resource);

private:
    QCFileSystem();

    std::string m_baseFolder;
    std::string m_resourcesFolder;
    std::string m_currentDirectory;
    std::string m_appDataFolder;
    std::mutex m_mutex;
};

// The last error text of the file system and the repository; they invoke QCApplication::ErrorCallback after
// setting it.
void SetLastErrorText(const std::string& text);
std::string GetLastErrorText();

// The archive password of this installation: $QEN_ARCHIVE_PASSWORD when set, else the first line of the
// file "archive.password" in the base folder; empty when neither gives one.
std::string ReadArchivePassword(const std::string& baseFolder);
