// Temporary folders and small file helpers shared by the resources tests.
#pragma once

#include "engine/resources/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testfiles
{
using Bytes = std::vector<unsigned char>;

class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        m_path = made ? std::filesystem::path(made) : std::filesystem::path();
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The file system fixes its folders once per process, in the working directory of its first use: a test
// executable registers one of these to run every test under one temporary base folder.
class BaseFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = std::make_unique<TempDir>();
        ASSERT_EQ(chdir(m_dir->Path().c_str()), 0);
        QCFileSystem::Instance();
    }
    void TearDown() override
    {
        if (chdir("/") == 0)
            m_dir.reset();
    }
    // Empty outside SetUp and TearDown.
    std::filesystem::path Path() const { return m_dir ? m_dir->Path() : std::filesystem::path(); }

private:
    std::unique_ptr<TempDir> m_dir;
};

// The "Resources" folder under the base folder, with a trailing slash.
inline std::string Resources()
{
    return QCFileSystem::Instance().GetResourcesFolder();
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    WriteFile(path, Bytes(text.begin(), text.end()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a shell command line; true when it exits with 0.
inline bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
} // namespace testfiles
