// The base folder and the Resources folder of the resources tests; the file helpers of tests/TempFiles.h.
#pragma once

#include "tests/TempFiles.h"

#include "engine/resources/FileSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace testfiles
{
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

} // namespace testfiles
